// The host of the web platform's programs under node (core/files/web_host.h):
// the tools and the tests read and write the machine's files with node's
// own calls, which answer at once, and see the environment node was given.
// Put before the program's code (--pre-js).

// The loader of emscripten 3.1.6 fetches the program's wasm when it finds a
// fetch, which node 20 has but cannot use on a file's path: hidden from the
// loader, it reads the file instead.
var fetch;  // eslint-disable-line no-unused-vars

// The programs' own getenv sees node's environment too, as a program's sees
// the one it was started with.
Module['preRun'] = [function() {
  if (typeof ENV === 'object') Object.assign(ENV, process.env);
}];
if (typeof process === 'object' && process.versions && process.versions.node) {
  Module['dmHost'] = (function() {
    var fs = require('fs');
    var nodePath = require('path');
    var constants = fs.constants;
    var files = new Map();
    var nextFile = 1;
    // The locks this process holds, by file: node has no flock, so two
    // processes do not see each other's, but two openings in one do.
    var locks = new Map();

    function fail(code, message) {
      var error = new Error(message || code);
      error.code = code;
      return error;
    }
    function fd(file) {
      var open = files.get(file);
      if (!open) throw fail('EBADF');
      return open.fd;
    }
    function keep(fdNumber, path, owned) {
      var file = nextFile++;
      files.set(file, {fd: fdNumber, path: path, owned: owned});
      return file;
    }
    function bigNumbers(st) {
      var second = BigInt(1000000000);
      return [st.dev, st.ino, st.size, st.mtimeNs / second, st.mtimeNs % second,
              st.ctimeNs / second, st.ctimeNs % second];
    }
    function readFully(fdNumber, position, length) {
      var bytes = Buffer.alloc(length);
      var done = 0;
      while (done < length) {
        var got = fs.readSync(fdNumber, bytes, done, length - done, position + done);
        if (got === 0) break;
        done += got;
      }
      return bytes.subarray(0, done);
    }
    function writeFully(fdNumber, position, bytes) {
      var done = 0;
      while (done < bytes.length) {
        done += fs.writeSync(fdNumber, bytes, done, bytes.length - done, position + done);
      }
    }
    // A short pause for standard input that has nothing yet (a pipe that
    // node set to not wait).
    function pause() {
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
    }

    return {
      stat: function(path, follow) {
        try {
          var st = follow ? fs.statSync(path) : fs.lstatSync(path);
          return st.isFile() ? 'file' : st.isDirectory() ? 'folder' : 'other';
        } catch (error) {
          if (error.code === 'ENOENT') return null;
          throw error;
        }
      },
      open: function(path, write) {
        // Without O_NONBLOCK, opening a named pipe would wait for a writer.
        var flags = (write ? constants.O_RDWR : constants.O_RDONLY) | constants.O_NONBLOCK |
                    constants.O_NOCTTY;
        var fdNumber = fs.openSync(path, flags);
        var st = fs.fstatSync(fdNumber);
        if (!st.isFile()) {
          fs.closeSync(fdNumber);
          throw fail(st.isDirectory() ? 'EISDIR' : 'ENOTREG');
        }
        return keep(fdNumber, path, true);
      },
      identity: function(file) { return bigNumbers(fs.fstatSync(fd(file), {bigint: true})); },
      read: function(file, position, length) { return readFully(fd(file), position, length); },
      write: function(file, position, bytes) { writeFully(fd(file), position, bytes); },
      // Node has no call that takes the room: writing the bytes that are
      // there takes it as well and changes nothing.
      reserve: function(file, position, length) {
        writeFully(fd(file), position, readFully(fd(file), position, length));
      },
      lock: function(file, exclusive) {
        var st = fs.fstatSync(fd(file), {bigint: true});
        var key = st.dev + ':' + st.ino;
        var holders = locks.get(key) || {exclusive: null, shared: new Set()};
        var others = Array.from(holders.shared).filter(function(f) { return f !== file; });
        var free = holders.exclusive === null || holders.exclusive === file;
        if (!free || (exclusive && others.length > 0)) return false;
        holders.shared.delete(file);
        if (exclusive) {
          holders.exclusive = file;
        } else {
          if (holders.exclusive === file) holders.exclusive = null;
          holders.shared.add(file);
        }
        locks.set(key, holders);
        files.get(file).lockKey = key;
        return true;
      },
      ownership: function(file) {
        var st = fs.fstatSync(fd(file));
        return [st.uid, st.gid, st.mode & 511];
      },
      // The owner and group where the process may, else the group alone;
      // the group's bits only when the group is the one given.
      setOwnership: function(file, owner, group, permissions) {
        var fdNumber = fd(file);
        var changed = [[owner, group], [-1, group]].some(function(ids) {
          try {
            fs.fchownSync(fdNumber, ids[0], ids[1]);
            return true;
          } catch (error) {
            if (error.code === 'EPERM') return false;
            throw error;
          }
        });
        fs.fchmodSync(fdNumber, changed ? permissions : permissions & ~56);
      },
      sync: function(file) { fs.fsyncSync(fd(file)); },
      close: function(file) {
        var open = files.get(file);
        files.delete(file);
        var holders = open && open.lockKey && locks.get(open.lockKey);
        if (holders) {
          holders.shared.delete(file);
          if (holders.exclusive === file) holders.exclusive = null;
        }
        if (open && open.owned) fs.closeSync(open.fd);
      },
      createBeside: function(prefix) {
        var letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
        for (;;) {
          var chosen = '';
          for (var k = 0; k < 6; ++k) chosen += letters[Math.floor(Math.random() * letters.length)];
          var path = typeof prefix === 'string' ? prefix + chosen :
                                                  Buffer.concat([prefix, Buffer.from(chosen)]);
          try {
            var fdNumber = fs.openSync(path, constants.O_RDWR | constants.O_CREAT | constants.O_EXCL,
                                       384);
            return keep(fdNumber, path, true);
          } catch (error) {
            if (error.code !== 'EEXIST') throw error;
          }
        }
      },
      pathOf: function(file) { return files.get(file).path; },
      // The names as the folder holds them, UTF-8 or not.
      list: function(folder) { return fs.readdirSync(folder, {encoding: 'buffer'}); },
      rename: function(from, to) { fs.renameSync(from, to); },
      remove: function(path) { fs.unlinkSync(path); },
      syncFolder: function(folder) {
        var fdNumber = fs.openSync(folder, constants.O_RDONLY | constants.O_DIRECTORY);
        try {
          fs.fsyncSync(fdNumber);
        } finally {
          fs.closeSync(fdNumber);
        }
      },
      openInput: function(path) {
        if (path === '-') return keep(0, path, false);
        return keep(fs.openSync(path, 'r'), path, true);
      },
      readSome: function(file, length) {
        var bytes = Buffer.alloc(length);
        for (;;) {
          try {
            return bytes.subarray(0, fs.readSync(fd(file), bytes, 0, length, null));
          } catch (error) {
            if (error.code === 'EOF') return bytes.subarray(0, 0);
            if (error.code !== 'EAGAIN') throw error;
            pause();
          }
        }
      },
      writeWhole: function(path, bytes) { fs.writeFileSync(path, bytes, {mode: 420}); },
      environment: function(name) { return process.env[name]; },
      // The file node was started on, as the system names the program's.
      programFolder: function() {
        try {
          return nodePath.dirname(fs.realpathSync(process.argv[1]));
        } catch (error) {
          return '';
        }
      },
      defaultDataFolders: function() { return '/usr/local/share:/usr/share'; },
    };
  })();
}
