// The page in Debian's chromium, headless, against the Linux editor in tmux:
// the same keys on the demo saves give the same screens (each cell's glyph
// and colours) and write the same bytes, through the demo's downloads and
// through a folder opened with the folder picker; the page loads nothing but
// its own files, is small, and shows its first screen quickly.
//
// node --test tests/web/browser_test.mjs, after the default and the web
// builds (DM_LINUX_BUILD and DM_WEB_BUILD name others).
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {accessSync, constants, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {delimiter, join} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

const top = fileURLToPath(new URL('../..', import.meta.url));
const linuxBuild = process.env.DM_LINUX_BUILD || join(top, 'build/default');
const webBuild = process.env.DM_WEB_BUILD || join(top, 'build/web');
const site = join(webBuild, 'site');
const {chromium} = createRequire(join(top, 'web/package.json'))('playwright-core');

// What each step types: the same keys for tmux and for the browser. From
// the language screen to the farewell: a key without a character, English,
// the first slot by its key in the Russian layout, the first hero, its life
// typed with a slip rubbed out, the write, the money by its Russian key and
// a new balance, and Esc.
const kSteps = [
  {tmux: ['F1'], page: ['F1']},
  {tmux: ['1'], page: ['1']},
  {tmux: ['-l', 'ф'], page: ['ф']},
  {tmux: ['1'], page: ['1']},
  {tmux: ['1'], page: ['1']},
  {tmux: ['2'], page: ['2']},
  {tmux: ['0'], page: ['0']},
  {tmux: ['9'], page: ['9']},
  {tmux: ['BSpace'], page: ['Backspace']},
  {tmux: ['Left'], page: ['ArrowLeft']},
  {tmux: ['0', '0'], page: ['0', '0']},
  {tmux: ['Enter'], page: ['Enter']},
  {tmux: ['Enter'], page: ['Enter']},
  {tmux: ['-l', 'ь'], page: ['ь']},
  {tmux: ['4', '3', '2', '1'], page: ['4', '3', '2', '1']},
  {tmux: ['Enter'], page: ['Enter']},
  {tmux: ['Escape'], page: ['Escape']},
];
const kWrittenSave = 'save0.sav';

function findOnPath(name) {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    try {
      accessSync(join(folder, name), constants.X_OK);
      return join(folder, name);
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${name} is not on PATH`);
}

function freshDemoFolder() {
  const folder = mkdtempSync(join(tmpdir(), 'dm-web-test-'));
  cpSync(join(linuxBuild, 'demo'), folder, {recursive: true});
  return folder;
}

// A cell as the eye sees it: the glyph, and its colours as numbers of the
// 16-colour palette (blanks keep only their background).
function cell(glyph, fg, bg) {
  return glyph === ' ' ? ` /${bg}` : `${glyph}/${fg}/${bg}`;
}
const blankRow = () => Array.from({length: 80}, () => cell(' ', 7, 0));

// The Linux editor in a tmux of 80x25 cells, read with its colours. On a
// terminal that erases in the background colour (bce) curses clears with
// it, and tmux captures no cell of a cleared row: screen-256color has no
// bce, so every cell is written and shows in the capture.
class LinuxEditor {
  constructor(folder) {
    this.socket = `dm-web-${process.pid}-${Date.now()}`;
    this.folder = folder;
    const editor = join(linuxBuild, 'src/programs/dunmarrow-ce');
    this.tmux('-f', '/dev/null', 'new-session', '-d', '-s', 'main', '-x', '80', '-y', '25', '-c', folder,
              `env -i PATH=/usr/bin:/bin HOME=/nowhere XDG_DATA_HOME=/nowhere XDG_DATA_DIRS=/nowhere ` +
              `TERM=screen-256color LANG=C.UTF-8 sh -c '${editor}; echo $? > editor.status; sleep 600'`);
    this.tmux('set-option', '-g', 'status', 'off');
  }
  tmux(...args) { return execFileSync('tmux', ['-L', this.socket, ...args], {encoding: 'utf8'}); }
  press(keys) { this.tmux('send-keys', '-t', 'main', ...keys); }
  screen() { return parseCapture(this.tmux('capture-pane', '-t', 'main', '-p', '-e', '-N')); }
  // The lines the terminal shows once the editor has ended.
  lines() { return this.tmux('capture-pane', '-t', 'main', '-p', '-J').split('\n').map((l) => l.trimEnd()); }
  close() {
    try {
      this.tmux('kill-server');
    } catch {
      // gone already
    }
  }
}

// tmux's capture with escapes: each character a cell, SGR sequences for
// its colours (a change only where it happens, running on across rows).
function parseCapture(text) {
  const rows = [];
  let fg = 7;
  let bg = 0;
  for (const line of text.split('\n').slice(0, 25)) {
    const row = [];
    for (let at = 0; at < line.length;) {
      if (line.startsWith('\x1b[', at)) {
        const end = line.indexOf('m', at);
        for (const code of line.slice(at + 2, end).split(';').map(Number)) {
          if (code === 0) [fg, bg] = [7, 0];
          else if (code >= 30 && code <= 37) fg = code - 30;
          else if (code >= 90 && code <= 97) fg = code - 90 + 8;
          else if (code === 39) fg = 7;
          else if (code >= 40 && code <= 47) bg = code - 40;
          else if (code === 49) bg = 0;
        }
        at = end + 1;
        continue;
      }
      const glyph = String.fromCodePoint(line.codePointAt(at));
      row.push(cell(glyph, fg, bg));
      at += glyph.length;
    }
    rows.push(row.concat(blankRow()).slice(0, 80));
  }
  while (rows.length < 25) rows.push(blankRow());
  return rows.map((row) => row.join(''));
}

// The page's terminal as the DOM renderer shows it: each row's spans,
// their text and their colour classes.
function pageScreen(page) {
  return page.$$eval('.xterm-rows > div', (divs) => divs.map((div) => {
    const cells = [];
    const colour = (element, kind, otherwise) => {
      const found = Array.from(element.classList).find((c) => c.startsWith(`xterm-${kind}-`));
      return found ? Number(found.slice(kind.length + 7)) : otherwise;
    };
    for (const node of div.childNodes) {
      const element = node.nodeType === 1 ? node : null;
      const fg = element ? colour(element, 'fg', 7) : 7;
      const bg = element ? colour(element, 'bg', 0) : 0;
      for (const ch of node.textContent.replace(/\u00a0/g, ' ')) {
        cells.push(ch === ' ' ? ` /${bg}` : `${ch}/${fg}/${bg}`);
      }
    }
    while (cells.length < 80) cells.push(' /0');
    return cells.slice(0, 80).join('');
  }));
}

// What stands once nothing changes for a while.
async function settled(read) {
  let last = await read();
  let since = Date.now();
  const until = Date.now() + 10000;
  while (Date.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, 40));
    const now = await read();
    if (JSON.stringify(now) !== JSON.stringify(last)) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= 250) {
      return last;
    }
  }
  return last;
}

function showScreens(expected, actual) {
  const lines = [];
  for (let row = 0; row < 25; ++row) {
    if (expected[row] !== actual[row]) lines.push(`row ${row + 1}:\n  linux ${expected[row]}\n  page  ${actual[row]}`);
  }
  return lines.slice(0, 4).join('\n');
}

// A letter of another layout comes as the text a keyboard of it types.
async function pressOnPage(page, keys) {
  for (const key of keys) {
    if (/^[^\x00-\x7f]$/u.test(key)) await page.keyboard.type(key);
    else await page.keyboard.press(key);
  }
}

// The same steps on both; every screen compared. Returns the Linux folder.
async function compareRun(page) {
  const folder = freshDemoFolder();
  const linux = new LinuxEditor(folder);
  try {
    const readLinux = () => linux.screen();
    const readPage = () => pageScreen(page);
    const compare = async (what) => {
      const expected = await settled(readLinux);
      const actual = await settled(readPage);
      assert.ok(expected.join('') === actual.join(''), `${what}:\n${showScreens(expected, actual)}`);
    };
    await compare('the first screen');
    for (const [k, step] of kSteps.entries()) {
      linux.press(step.tmux);
      await pressOnPage(page, step.page);
      if (k + 1 < kSteps.length) await compare(`after step ${k + 1} (${step.page.join(' ')})`);
    }
    // The farewell: the Linux editor leaves its text above the lines of
    // what it wrote as it ends; the page keeps the screen, in light grey on
    // black, and shows those lines below it.
    await page.waitForSelector('body[data-run="ended"]');
    for (let k = 0; k < 100 && !readdirSync(folder).includes('editor.status'); ++k) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.equal(readFileSync(join(folder, 'editor.status'), 'utf8').trim(), '0');
    const shown = linux.lines();
    const firstLog = shown.findIndex((line) => line.startsWith('dunmarrow-ce: '));
    const linuxLog = shown.slice(firstLog).filter((line) => line.startsWith('dunmarrow-ce: '));
    const linuxFarewell = shown.slice(0, firstLog).filter((line) => line !== '');
    const farewell = await pageScreen(page);
    const farewellText = (await page.$$eval('.xterm-rows > div', (divs) => divs.map(
        (div) => div.textContent.replace(/\u00a0/g, ' ').trimEnd()))).filter((line) => line !== '');
    assert.deepEqual(farewellText, linuxFarewell);
    assert.ok(farewell.every((row) => /^((?:[^/]\/7\/0)|(?: \/0))*$/u.test(row)), farewell.join('\n'));
    assert.ok(linuxLog.length >= 3, shown.join('\n'));
    assert.deepEqual((await page.textContent('#write-log')).split('\n'), linuxLog);
    assert.equal(await page.getAttribute('body', 'data-status'), '0');
  } finally {
    linux.close();
  }
  return folder;
}

let server;
let address;
let context;
let profile;
const requests = [];

before(async () => {
  server = spawn(process.execPath, [join(top, 'web/serve.mjs'), site, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  address = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(String(data).trim()));
    server.once('exit', () => reject(new Error('the server did not start')));
  });
  profile = mkdtempSync(join(tmpdir(), 'dm-web-profile-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: findOnPath('chromium'),
    headless: true,
    // Chromium's sandbox cannot start as root.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: {width: 1024, height: 768},
    acceptDownloads: true,
  });
  context.on('request', (request) => requests.push(request.url()));
});

after(async () => {
  await context?.close();
  server?.kill();
  if (profile) rmSync(profile, {recursive: true, force: true});
});

test('the wasm and the scripts of the page are at most 250 KB gzipped', () => {
  const files = readdirSync(site).filter((name) => /\.(wasm|js)$/.test(name));
  const sizes = files.map((name) => gzipSync(readFileSync(join(site, name)), {level: 9}).length);
  const total = sizes.reduce((a, b) => a + b, 0);
  console.log(`gzipped: ${files.map((f, k) => `${f} ${sizes[k]}`).join(', ')}; ${total} bytes in all`);
  assert.ok(files.includes('dunmarrow-ce.wasm') && files.includes('xterm.js'), files.join(' '));
  assert.ok(total <= 250000, `${total} bytes`);
});

test('?demo shows the terminal editor\'s screens for the same keys and writes the same bytes', async () => {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${address}?demo`);
  await page.waitForFunction(() => performance.getEntriesByName('dunmarrow-first-screen').length > 0);
  const firstScreen = await page.evaluate(() => performance.getEntriesByName('dunmarrow-first-screen')[0].startTime);
  console.log(`first screen ${Math.round(firstScreen)} ms after the page was asked for`);
  assert.ok(firstScreen <= 1000, `${firstScreen} ms`);
  const folder = await compareRun(page);
  await expectDownloadsOf(page, folder);
  assert.deepEqual(errors, []);
  rmSync(folder, {recursive: true, force: true});
  await page.close();
});

// Files held in the page come back as downloads: the written save and its
// backup, as the Linux editor left them.
async function expectDownloadsOf(page, folder) {
  const links = await page.$$eval('#download-list a', (as) => as.map((a) => a.download));
  assert.deepEqual(links.sort(), [kWrittenSave, `${kWrittenSave}.bak`]);
  for (const name of links) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(`a[download="${name}"]`)]);
    const bytes = readFileSync(await download.path());
    assert.ok(bytes.equals(readFileSync(join(folder, name))), `${name} differs from the Linux editor's`);
  }
}

test('without the folder picker the chosen files are edited and given back to download', async () => {
  const page = await context.newPage();
  await page.addInitScript(() => { delete window.showDirectoryPicker; });
  await page.goto(address);
  assert.ok(await page.isVisible('#choose-files'));
  assert.ok(!(await page.isVisible('#open-folder')));
  const demo = join(linuxBuild, 'demo');
  await page.setInputFiles('#files', readdirSync(demo).map((name) => join(demo, name)));
  await page.waitForSelector('body[data-run="running"]');
  const folder = await compareRun(page);
  await expectDownloadsOf(page, folder);
  assert.ok(await page.isVisible('#put-back'));
  rmSync(folder, {recursive: true, force: true});
  await page.close();
});

test('an error that ends the terminal editor is its error report on the page', async () => {
  const folder = freshDemoFolder();
  const broken = readFileSync(join(folder, 'language.dat')).subarray(0, 100);
  const files = demoFiles().map(([name, bytes]) => [name, name === 'language.dat' ? broken : bytes]);
  writeFileSync(join(folder, 'language.dat'), broken);
  let linux;
  try {
    execFileSync(join(linuxBuild, 'src/programs/dunmarrow-ce'), [], {cwd: folder, stdio: 'pipe',
      env: {PATH: '/usr/bin:/bin', HOME: '/nowhere', XDG_DATA_HOME: '/nowhere', XDG_DATA_DIRS: '/nowhere'}});
  } catch (error) {
    linux = {status: error.status, err: String(error.stderr).trimEnd()};
  }
  assert.equal(linux?.status, 1);
  const page = await pageWithPickedFolder(files);
  await page.waitForSelector('body[data-run="ended"]');
  assert.equal(await page.textContent('#error-report'), linux.err);
  assert.equal(await page.getAttribute('body', 'data-status'), '1');
  rmSync(folder, {recursive: true, force: true});
  await page.close();
});

// The folder picker, given the browser's own private folder (which the same
// API serves) in place of the dialog that a test cannot answer.
async function pageWithPickedFolder(files) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.showDirectoryPicker = async () => {
      window.pickedFolder = await navigator.storage.getDirectory();
      return window.pickedFolder;
    };
  });
  await page.goto(address);
  await page.evaluate(async (entries) => {
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, {recursive: true});
    for (const [name, bytes] of entries) {
      const writable = await (await root.getFileHandle(name, {create: true})).createWritable();
      await writable.write(new Uint8Array(bytes));
      await writable.close();
    }
  }, files.map(([name, bytes]) => [name, Array.from(bytes)]));
  await page.click('#open-folder');
  await page.waitForSelector('body[data-run]');
  return page;
}

async function folderOfPage(page) {
  return page.evaluate(async () => {
    const files = {};
    for await (const [name, handle] of window.pickedFolder.entries()) {
      files[name] = Array.from(new Uint8Array(await (await handle.getFile()).arrayBuffer()));
    }
    return files;
  });
}

function demoFiles() {
  const demo = join(linuxBuild, 'demo');
  return readdirSync(demo).map((name) => [name, readFileSync(join(demo, name))]);
}

test('a write through the folder picker changes the bytes the terminal editor changes, after the backup', async () => {
  const page = await pageWithPickedFolder(demoFiles());
  const folder = await compareRun(page);
  const written = await folderOfPage(page);
  const expected = readdirSync(folder).filter((name) => !name.startsWith('editor.'));
  assert.deepEqual(Object.keys(written).sort(), expected.sort());
  for (const name of expected) {
    assert.ok(Buffer.from(written[name]).equals(readFileSync(join(folder, name))), `${name} differs`);
  }
  assert.ok(!(await page.isVisible('#downloads')));
  rmSync(folder, {recursive: true, force: true});
  await page.close();
});

test('a save that changed since it was read is not written over', async () => {
  const page = await pageWithPickedFolder(demoFiles());
  await settled(() => pageScreen(page));
  for (const key of ['1', 'A', '1', '1', '7', 'Enter']) await page.keyboard.press(key);
  await settled(() => pageScreen(page));
  // Another program writes the save, as the game would.
  await page.evaluate(async (name) => {
    const writable = await (await window.pickedFolder.getFileHandle(name)).createWritable({keepExistingData: true});
    await writable.write({type: 'write', position: 0, data: new Uint8Array([1])});
    await writable.close();
  }, kWrittenSave);
  const changed = (await folderOfPage(page))[kWrittenSave];
  await page.keyboard.press('Enter');
  await page.waitForSelector('body[data-run="ended"]');
  assert.equal(await page.textContent('#error-report'),
               `dunmarrow-ce: ${kWrittenSave} changed on disk since it was read; nothing was written`);
  const after = await folderOfPage(page);
  assert.deepEqual(after[kWrittenSave], changed);
  assert.ok(!(`${kWrittenSave}.bak` in after));
  await page.close();
});

test('the page asks for nothing but its own files', () => {
  assert.ok(requests.length > 0);
  const outside = requests.filter((url) => !url.startsWith(address));
  assert.deepEqual(outside, []);
  const names = new Set(readdirSync(site).concat(readdirSync(join(site, 'demo')).map((n) => `demo/${n}`)));
  for (const url of requests) {
    const path = decodeURIComponent(new URL(url).pathname).slice(1);
    assert.ok(path === '' || names.has(path), `${url} is none of the page's files`);
  }
  assert.ok(statSync(join(site, 'index.html')).isFile());
});
