// The page of the editor: the terminal it draws into, the folder it edits
// (the player's own through the File System Access API, files chosen one by
// one, or the demo saves), and the host that the editor's files and console
// call (Module.dmHost: src/core/files/web_host.h, web_console.cpp).
'use strict';

(function() {
  // The PC's 16 colours, in the order of the terminal's palette (ANSI: red
  // is 1, blue 4), as the editor's terminal shows them.
  const kPalette = {
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  };
  // Where the run looks for the bundled table: the data folder the host
  // names, whose dunmarrow-ce/language.dat is the page's own.
  const kBundledFolder = '/page';
  const kBundledTable = kBundledFolder + '/dunmarrow-ce/language.dat';
  // The keys with Ctrl that the editor takes (clearing, recalling and
  // rubbing out in the number prompts, and Ctrl+C and Ctrl+\, which end it
  // as in a terminal); the browser keeps the others. Ctrl+C copies instead
  // while text of the terminal is selected.
  const kEditorCtrlKeys = new Set(['a', 'c', 'd', 'f', 's', '\\']);
  // The function keys the browser keeps: reload, full screen, its tools.
  const kBrowserKeys = new Set(['F5', 'F11', 'F12']);

  const $ = (id) => document.getElementById(id);

  // A failure as the editor's file calls report it: the system's code
  // (web_host.h) and, for an unknown one, the words.
  function failure(code, message) {
    const error = new Error(message || code);
    error.code = code;
    return error;
  }
  // The browser's failures in the system's terms.
  function asSystemFailure(error) {
    if (error && typeof error.code === 'string' && /^E[A-Z]+$/.test(error.code)) return error;
    const codes = {
      NotFoundError: 'ENOENT', TypeMismatchError: 'EISDIR', NotAllowedError: 'EACCES',
      SecurityError: 'EACCES', QuotaExceededError: 'ENOSPC', NoModificationAllowedError: 'EBUSY',
    };
    const code = error && codes[error.name];
    if (code) return failure(code);
    return failure('EIO', error && error.message ? error.message : String(error));
  }

  // A file of a folder held in memory: the files chosen one by one, the
  // demo saves, the temporary files of a backup before they take their
  // place.
  class MemoryFolder {
    constructor(entries) {
      this.files = new Map();
      for (const [name, bytes, lastModified] of entries || []) {
        this.files.set(name, {bytes: bytes, lastModified: lastModified || Date.now(), written: false});
      }
    }
    has(name) { return this.files.has(name); }
    kind(name) { return this.files.has(name) ? 'file' : null; }
    entry(name) {
      const entry = this.files.get(name);
      if (!entry) throw failure('ENOENT');
      return entry;
    }
    open(name) {
      const entry = this.entry(name);
      return {
        identity: () => stamp(entry.bytes.length, entry.lastModified),
        read: (position, length) => entry.bytes.slice(position, position + length),
        write: (position, bytes) => {
          const end = position + bytes.length;
          if (end > entry.bytes.length) {
            const longer = new Uint8Array(end);
            longer.set(entry.bytes);
            entry.bytes = longer;
          }
          entry.bytes.set(bytes, position);
          // A clock that shows the write, as a file's would.
          entry.lastModified = Math.max(Date.now(), entry.lastModified + 1);
          entry.written = true;
        },
        close: () => {},
      };
    }
    create(name) {
      if (this.files.has(name)) throw failure('EEXIST');
      this.files.set(name, {bytes: new Uint8Array(0), lastModified: Date.now(), written: false});
    }
    list() { return Array.from(this.files.keys()); }
    take(name) {
      const entry = this.entry(name);
      this.files.delete(name);
      return entry;
    }
    put(name, bytes) {
      const entry = {bytes: bytes, lastModified: Date.now(), written: true};
      this.files.set(name, entry);
    }
    remove(name) { this.take(name); }
    rename(from, to) {
      const entry = this.take(from);
      entry.written = true;
      this.files.set(to, entry);
    }
    // What the run wrote, to be downloaded.
    written() {
      return Array.from(this.files.entries()).filter(([, e]) => e.written).map(([n, e]) => [n, e.bytes]);
    }
  }

  // The identity of a file as the browser tells it: its size and the time
  // it was last written, which also stands for the time it last changed.
  function stamp(size, lastModified) {
    const seconds = Math.floor(lastModified / 1000);
    const nanoseconds = (lastModified - seconds * 1000) * 1000000;
    return [0, 0, size, seconds, nanoseconds, seconds, nanoseconds];
  }

  // The player's own folder, through the File System Access API. A write
  // goes through a writable of the file, which the browser puts in place of
  // the file whole when it is closed, and only onto the file as it was
  // read: its size and last change are checked first.
  class DirectoryFolder {
    constructor(handle) {
      this.handle = handle;
      this.temporaries = new MemoryFolder();
    }
    async kind(name) {
      if (this.temporaries.has(name)) return 'file';
      try {
        await this.handle.getFileHandle(name);
        return 'file';
      } catch (error) {
        if (error.name !== 'TypeMismatchError') {
          if (error.name === 'NotFoundError') return null;
          throw asSystemFailure(error);
        }
      }
      await this.handle.getDirectoryHandle(name);
      return 'folder';
    }
    async open(name) {
      if (this.temporaries.has(name)) return this.temporaries.open(name);
      const file = await this.handle.getFileHandle(name);
      let known = await file.getFile();
      const current = async () => {
        known = await file.getFile();
        return known;
      };
      return {
        identity: async () => {
          const now = await current();
          return stamp(now.size, now.lastModified);
        },
        read: async (position, length) =>
          new Uint8Array(await (await current()).slice(position, position + length).arrayBuffer()),
        write: async (position, bytes) => {
          const now = await file.getFile();
          if (now.size !== known.size || now.lastModified !== known.lastModified) {
            throw failure('EIO', 'it changed since it was read');
          }
          const writable = await file.createWritable({keepExistingData: true});
          try {
            await writable.write({type: 'write', position: position, data: bytes});
          } catch (error) {
            await writable.abort();
            throw error;
          }
          await writable.close();
          known = await file.getFile();
        },
        close: () => {},
      };
    }
    create(name) { this.temporaries.create(name); }
    async list() {
      const names = [];
      for await (const name of this.handle.keys()) names.push(name);
      return names.concat(this.temporaries.list());
    }
    async writeWhole(name, bytes) {
      const file = await this.handle.getFileHandle(name, {create: true});
      const writable = await file.createWritable();
      await writable.write(bytes);
      await writable.close();
    }
    // A temporary (the backup's) takes its place in the folder in one step,
    // as the browser puts a closed writable in place of its file.
    async rename(from, to) {
      if (this.temporaries.has(from)) {
        await this.writeWhole(to, this.temporaries.entry(from).bytes);
        this.temporaries.remove(from);
        return;
      }
      const bytes = new Uint8Array(await (await (await this.handle.getFileHandle(from)).getFile()).arrayBuffer());
      await this.writeWhole(to, bytes);
      await this.handle.removeEntry(from);
    }
    async remove(name) {
      if (this.temporaries.has(name)) {
        this.temporaries.remove(name);
        return;
      }
      await this.handle.removeEntry(name);
    }
    written() { return []; }
  }

  // The page's own files: the bundled table, fetched when the run looks
  // for it.
  class BundledFolder {
    constructor() { this.table = null; }
    async load() {
      if (!this.table) {
        const response = await fetch('language.dat');
        if (!response.ok) throw failure('ENOENT');
        this.table = new MemoryFolder([['language.dat', new Uint8Array(await response.arrayBuffer())]]);
      }
      return this.table;
    }
  }

  // The host of one run over one folder: the file calls of
  // core/files/web_host.h, the page's terminal, and the environment, which
  // has no variables and the bundled table as its data folder.
  function makeHost(folder, bundled, terminal) {
    const open = new Map();
    let nextFile = 1;
    const keys = [];
    let keyWaiter = null;

    // Which folder holds a path of the run, and the name in it: the run's
    // folder is ".", the bundled table lies under kBundledFolder.
    async function place(path) {
      if (path === kBundledTable) return {folder: await bundled.load(), name: 'language.dat'};
      if (path === '.' || path === '') return {folder: null, name: '.'};
      if (path.startsWith(kBundledFolder + '/') || path === kBundledFolder) return {folder: null, name: path};
      const name = path.startsWith('./') ? path.slice(2) : path;
      if (name.includes('/')) return {folder: null, name: path};
      return {folder: folder, name: name};
    }
    function file(id) {
      const handle = open.get(id);
      if (!handle) throw failure('EBADF');
      return handle;
    }
    const systemCall = (work) => async (...args) => {
      try {
        return await work(...args);
      } catch (error) {
        throw asSystemFailure(error);
      }
    };
    async function openAt(path) {
      const at = await place(path);
      if (!at.folder) throw failure(at.name === '.' ? 'EISDIR' : 'ENOENT');
      const kind = await at.folder.kind(at.name);
      if (kind === null) throw failure('ENOENT');
      if (kind !== 'file') throw failure('EISDIR');
      const handle = await at.folder.open(at.name);
      handle.path = path;
      handle.offset = 0;
      const id = nextFile++;
      open.set(id, handle);
      return id;
    }

    return {
      stat: systemCall(async (path) => {
        const at = await place(path);
        if (at.name === '.') return 'folder';
        if (!at.folder) return at.name === kBundledFolder ? 'folder' : null;
        return at.folder.kind(at.name);
      }),
      open: systemCall(async (path) => openAt(path)),
      identity: systemCall(async (id) => file(id).identity()),
      read: systemCall(async (id, position, length) => file(id).read(position, length)),
      write: systemCall(async (id, position, bytes) => file(id).write(position, bytes)),
      // A write replaces the file whole when it is closed, or leaves it as
      // it was: there is no room to take first.
      reserve: () => {},
      // No other editor of the page shares the folder.
      lock: () => true,
      ownership: () => [0, 0, 0o644],
      setOwnership: () => {},
      // Each write is on the disk once its writable is closed.
      sync: () => {},
      close: (id) => { open.delete(id); },
      // A new file beside the others, named by the prefix and six letters or
      // digits: kept in memory until it takes its place.
      createBeside: systemCall(async (prefix) => {
        const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
        const start = prefix.startsWith('./') ? prefix.slice(2) : prefix;
        if (start.includes('/')) throw failure('EACCES');
        for (;;) {
          let name = start;
          for (let k = 0; k < 6; ++k) name += letters[Math.floor(Math.random() * letters.length)];
          if ((await folder.kind(name)) !== null) continue;
          folder.create(name);
          return openAt(name);
        }
      }),
      pathOf: (id) => file(id).path,
      list: systemCall(async (path) => {
        const at = await place(path);
        if (at.name !== '.') throw failure('ENOENT');
        return folder.list();
      }),
      rename: systemCall(async (from, to) => {
        const source = await place(from);
        const target = await place(to);
        if (source.folder !== folder || target.folder !== folder) throw failure('EACCES');
        await folder.rename(source.name, target.name);
      }),
      remove: systemCall(async (path) => {
        const at = await place(path);
        if (at.folder !== folder) throw failure('EACCES');
        await folder.remove(at.name);
      }),
      syncFolder: () => {},
      openInput: systemCall(async (path) => openAt(path)),
      readSome: systemCall(async (id, length) => {
        const handle = file(id);
        const bytes = await handle.read(handle.offset, length);
        handle.offset += bytes.length;
        return bytes;
      }),
      writeWhole: systemCall(async (path, bytes) => {
        const at = await place(path);
        if (at.folder !== folder) throw failure('EACCES');
        if (folder.writeWhole) return folder.writeWhole(at.name, bytes);
        folder.put(at.name, bytes);
      }),
      environment: () => undefined,
      programFolder: () => '',
      defaultDataFolders: () => kBundledFolder,

      draw: (text) => terminal.write(text, firstScreenShown),
      keysArrived: (bytes) => {
        keys.push({bytes: bytes, time: performance.now()});
        if (keyWaiter) keyWaiter();
      },
      // The oldest bytes the terminal sent, up to capacity of them; null
      // when none came within the timeout (none: a negative one).
      nextKeys: (timeout, capacity) => {
        const take = () => {
          const chunk = keys[0];
          if (chunk.bytes.length <= capacity) return keys.shift();
          keys[0] = {bytes: chunk.bytes.subarray(capacity), time: chunk.time};
          return {bytes: chunk.bytes.subarray(0, capacity), time: chunk.time};
        };
        if (keys.length > 0) return take();
        if (timeout === 0) return null;
        return new Promise((resolve) => {
          let timer = null;
          keyWaiter = () => {
            keyWaiter = null;
            clearTimeout(timer);
            resolve(take());
          };
          if (timeout > 0) {
            timer = setTimeout(() => {
              keyWaiter = null;
              resolve(null);
            }, timeout);
          }
        });
      },
      // A task of its own, which lets the browser draw and take its events
      // (a timer would wait a second in a tab in the background).
      yieldToPage: () => new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      }),
    };
  }

  // Marks when the first screen stands on the page (once the terminal
  // has taken it and the browser has drawn it), for the measure of how
  // fast the page starts.
  function firstScreenShown() {
    if (page.firstScreenMarked) return;
    page.firstScreenMarked = true;
    requestAnimationFrame(() => performance.mark('dunmarrow-first-screen'));
  }

  // The page itself.
  const page = {
    firstScreenMarked: false,
    editor: null,
    terminal: null,
    host: null,
    running: false,
    bundled: new BundledFolder(),
    printed: [],
    reported: [],
    downloads: [],
  };
  const encoder = new TextEncoder();

  function createTerminal() {
    const terminal = new Terminal({
      cols: 80,
      rows: 25,
      scrollback: 0,
      theme: kPalette,
      fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
      fontSize: 16,
      cursorBlink: true,
      drawBoldTextInBrightColors: false,
      minimumContrastRatio: 1,
      allowTransparency: false,
    });
    terminal.open($('terminal'));
    terminal.attachCustomKeyEventHandler((event) => editorTakes(event, terminal));
    terminal.onData((text) => {
      if (page.running && page.host) page.host.keysArrived(encoder.encode(text));
    });
    terminal.textarea.addEventListener('blur', () => {
      if (page.running) setTimeout(() => terminal.focus(), 0);
    });
    return terminal;
  }

  // Whether a key goes to the editor (the terminal sends it) or stays the
  // browser's.
  function editorTakes(event, terminal) {
    if (event.metaKey) return false;
    if (kBrowserKeys.has(event.key)) return false;
    if (event.altKey && !event.getModifierState('AltGraph')) return false;
    if (event.ctrlKey && !event.getModifierState('AltGraph')) {
      const key = event.key.toLowerCase();
      if (!kEditorCtrlKeys.has(key)) return false;
      if (key === 'c' && terminal.hasSelection()) return false;
    }
    return true;
  }

  // The 80x25 cells as large as the window lets them be.
  function fitTerminal() {
    const terminal = page.terminal;
    const screen = document.querySelector('#terminal .xterm-screen');
    if (!screen) return;
    const trial = 16;
    terminal.options.fontSize = trial;
    const width = screen.offsetWidth;
    const height = screen.offsetHeight;
    const top = $('terminal').getBoundingClientRect().top + window.scrollY;
    const roomWidth = document.documentElement.clientWidth - 32;
    const roomHeight = window.innerHeight - top - 16;
    if (width <= 0 || height <= 0) return;
    const scale = Math.min(roomWidth / width, roomHeight / height);
    terminal.options.fontSize = Math.max(8, Math.floor(trial * scale * 2) / 2);
  }

  function show(id, shown) { $(id).hidden = !shown; }

  function showChoices() {
    show('start', true);
    const canPickFolder = typeof window.showDirectoryPicker === 'function';
    show('open-folder', canPickFolder);
    show('choose-files', !canPickFolder);
    show('choose-files-help', !canPickFolder);
  }

  async function readFileList(fileList) {
    const entries = [];
    for (const file of Array.from(fileList)) {
      entries.push([file.name, new Uint8Array(await file.arrayBuffer()), file.lastModified]);
    }
    return entries;
  }

  async function demoFolder() {
    const names = await (await fetch('demo/files.json')).json();
    const entries = [];
    for (const name of names) {
      const response = await fetch('demo/' + encodeURIComponent(name));
      if (!response.ok) throw new Error('demo/' + name + ' is missing');
      entries.push([name, new Uint8Array(await response.arrayBuffer())]);
    }
    return new MemoryFolder(entries);
  }

  async function pickFolder() {
    const handle = await window.showDirectoryPicker({id: 'dunmarrow-saves', mode: 'readwrite'});
    const wanted = {mode: 'readwrite'};
    if ((await handle.queryPermission(wanted)) !== 'granted' &&
        (await handle.requestPermission(wanted)) !== 'granted') {
      throw new Error('The page may not write into that folder, so it cannot edit its saves.');
    }
    return new DirectoryFolder(handle);
  }

  function clearAfterRun() {
    for (const url of page.downloads) URL.revokeObjectURL(url);
    page.downloads = [];
    page.printed = [];
    page.reported = [];
    $('write-log').textContent = '';
    $('error-report').textContent = '';
    $('download-list').textContent = '';
    show('error-report', false);
    show('downloads', false);
    show('after-run', false);
  }

  // From the language screen to the farewell, on the folder; then what it
  // wrote, its error report and the files to download.
  async function startRun(folder, what) {
    if (page.running) return;
    clearAfterRun();
    show('start', false);
    page.running = true;
    document.body.dataset.run = 'running';
    document.body.dataset.folder = what;
    const terminal = page.terminal;
    terminal.reset();
    fitTerminal();
    terminal.focus();
    page.host = makeHost(folder, page.bundled, terminal);
    page.editor.dmHost = page.host;
    let status = 1;
    try {
      status = await page.editor.ccall('dm_web_run_editor', 'number', [], [], {async: true});
    } catch (error) {
      page.reported.push('dunmarrow-ce: ' + (error && error.message ? error.message : String(error)));
    }
    page.running = false;
    showAfterRun(folder, status);
  }

  function showAfterRun(folder, status) {
    $('write-log').textContent = page.printed.length > 0 ? page.printed.join('\n') : 'Nothing was written.';
    if (page.reported.length > 0) {
      $('error-report').textContent = page.reported.join('\n');
      show('error-report', true);
    }
    const written = folder.written();
    for (const [name, bytes] of written) {
      const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      page.downloads.push(url);
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.textContent = 'Download ' + name;
      const item = document.createElement('li');
      item.appendChild(link);
      $('download-list').appendChild(item);
    }
    show('downloads', written.length > 0);
    show('after-run', true);
    document.body.dataset.run = 'ended';
    document.body.dataset.status = String(status);
    $('new-run').focus();
  }

  function reportProblem(error) {
    clearAfterRun();
    if (error && error.name === 'AbortError') return;  // the player closed the picker
    page.reported.push(error && error.message ? error.message : String(error));
    $('error-report').textContent = page.reported.join('\n');
    $('write-log').textContent = '';
    show('error-report', true);
    show('after-run', true);
  }

  function wireButtons() {
    $('open-folder').addEventListener('click', () => {
      pickFolder().then((folder) => startRun(folder, 'folder'), reportProblem);
    });
    $('files').addEventListener('change', (event) => {
      const chosen = event.target.files;
      readFileList(chosen).then((entries) => {
        event.target.value = '';
        return startRun(new MemoryFolder(entries), 'files');
      }).catch(reportProblem);
    });
    $('try-demo').addEventListener('click', () => {
      demoFolder().then((folder) => startRun(folder, 'demo'), reportProblem);
    });
    $('new-run').addEventListener('click', () => {
      clearAfterRun();
      page.terminal.reset();
      showChoices();
    });
    $('terminal').addEventListener('mousedown', () => {
      if (page.running) setTimeout(() => page.terminal.focus(), 0);
    });
    window.addEventListener('resize', fitTerminal);
  }

  async function start() {
    page.terminal = createTerminal();
    fitTerminal();
    wireButtons();
    page.editor = await createDunmarrowEditor({
      print: (line) => page.printed.push(line),
      printErr: (line) => page.reported.push(line),
      dmHost: null,
    });
    show('loading', false);
    if (new URLSearchParams(window.location.search).has('demo')) {
      demoFolder().then((folder) => startRun(folder, 'demo'), reportProblem);
    } else {
      showChoices();
    }
  }

  start().catch((error) => {
    $('loading').textContent = 'The editor could not be loaded: ' + (error && error.message ? error.message : error);
  });
})();
