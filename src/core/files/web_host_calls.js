// The web platform's calls to its host (core/files/web_host.h), linked into
// every program of the platform as a JavaScript library. Each hands its
// arguments to Module.dmHost and gives the answer back to the program: at
// once when the host answers at once (node), after the wait when it answers
// with a promise (the browser's file calls), which only a program built
// with Asyncify can make.
mergeInto(LibraryManager.library, {
  $dmHostAnswer: function(ask, give) {
    var fail = function(error) {
      Module['dmHostError'] = error;
      return -1;
    };
    var settle = function(value) {
      try {
        return give(value);
      } catch (error) {
        return fail(error);
      }
    };
    // Asked once: when the program comes back from a wait, the answer
    // stands ready and the host is not asked again.
    var run = function(wakeUp) {
      var answer;
      try {
        answer = ask(Module['dmHost']);
      } catch (error) {
        wakeUp(fail(error));
        return;
      }
      if (answer && typeof answer.then === 'function') {
        answer.then(function(value) { wakeUp(settle(value)); },
                    function(error) { wakeUp(fail(error)); });
      } else {
        wakeUp(settle(answer));
      }
    };
#if ASYNCIFY
    return Asyncify.handleSleep(run);
#else
    var result = null;
    run(function(value) { result = value; });
    if (result === null) {
      return fail({code: 'EIO', message: 'the host answered later, and this program cannot wait'});
    }
    return result;
#endif
  },

  // A path as the host takes it: text when its bytes are UTF-8, else the
  // bytes themselves where the host can take them (node's Buffer), so that
  // a name that is no UTF-8 still names its file.
  $dmHostPath: function(path) {
    var end = path;
    while (HEAPU8[end]) ++end;
    var bytes = HEAPU8.slice(path, end);
    try {
      return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    } catch (error) {
      return typeof Buffer === 'function' ? Buffer.from(bytes) : UTF8ToString(path);
    }
  },

  // The bytes of a name the host gives, text or bytes, ended by a zero.
  $dmHostNameBytes: function(name) {
    if (typeof name !== 'string' && name && name.length !== undefined) {
      var bytes = Array.from(name);
      bytes.push(0);
      return bytes;
    }
    return intArrayFromString(String(name));
  },

  $dmHostBytes: function(data, length) {
    return HEAPU8.slice(data, data + length);
  },

  $dmHostPutBytes: function(bytes, data) {
    HEAPU8.set(bytes, data);
    return bytes.length;
  },

  $dmHostPutNumbers: function(numbers, out) {
    for (var k = 0; k < numbers.length; ++k) HEAPF64[(out >> 3) + k] = Number(numbers[k]);
    return 0;
  },

  $dmHostDone: function() { return 0; },

  $dmHostText__deps: ['malloc', '$dmHostNameBytes'],
  $dmHostText: function(text) {
    if (text === undefined || text === null) return 0;
    var bytes = dmHostNameBytes(text);
    var copy = _malloc(bytes.length);
    HEAPU8.set(bytes, copy);
    return copy;
  },

  dm_host_stat__deps: ['$dmHostAnswer', '$dmHostPath'],
  dm_host_stat: function(path, follow) {
    var name = dmHostPath(path);
    return dmHostAnswer(function(host) { return host.stat(name, follow !== 0); },
                        function(kind) {
                          return {file: 1, folder: 2, other: 3}[kind] || 0;
                        });
  },

  dm_host_open__deps: ['$dmHostAnswer', '$dmHostPath'],
  dm_host_open: function(path, write) {
    var name = dmHostPath(path);
    return dmHostAnswer(function(host) { return host.open(name, write !== 0); },
                        function(file) { return file; });
  },

  dm_host_identity__deps: ['$dmHostAnswer', '$dmHostPutNumbers'],
  dm_host_identity: function(file, numbers) {
    return dmHostAnswer(function(host) { return host.identity(file); },
                        function(values) { return dmHostPutNumbers(values, numbers); });
  },

  dm_host_read__deps: ['$dmHostAnswer', '$dmHostPutBytes'],
  dm_host_read: function(file, position, data, length) {
    return dmHostAnswer(function(host) { return host.read(file, position, length); },
                        function(bytes) { return dmHostPutBytes(bytes, data); });
  },

  dm_host_write__deps: ['$dmHostAnswer', '$dmHostBytes', '$dmHostDone'],
  dm_host_write: function(file, position, data, length) {
    var bytes = dmHostBytes(data, length);
    return dmHostAnswer(function(host) { return host.write(file, position, bytes); }, dmHostDone);
  },

  dm_host_reserve__deps: ['$dmHostAnswer', '$dmHostDone'],
  dm_host_reserve: function(file, position, length) {
    return dmHostAnswer(function(host) { return host.reserve(file, position, length); },
                        dmHostDone);
  },

  dm_host_lock__deps: ['$dmHostAnswer'],
  dm_host_lock: function(file, exclusive) {
    return dmHostAnswer(function(host) { return host.lock(file, exclusive !== 0); },
                        function(taken) { return taken ? 1 : 0; });
  },

  dm_host_ownership__deps: ['$dmHostAnswer', '$dmHostPutNumbers'],
  dm_host_ownership: function(file, numbers) {
    return dmHostAnswer(function(host) { return host.ownership(file); },
                        function(values) { return dmHostPutNumbers(values, numbers); });
  },

  dm_host_set_ownership__deps: ['$dmHostAnswer', '$dmHostDone'],
  dm_host_set_ownership: function(file, owner, group, permissions) {
    return dmHostAnswer(function(host) {
      return host.setOwnership(file, owner, group, permissions);
    }, dmHostDone);
  },

  dm_host_sync__deps: ['$dmHostAnswer', '$dmHostDone'],
  dm_host_sync: function(file) {
    return dmHostAnswer(function(host) { return host.sync(file); }, dmHostDone);
  },

  dm_host_close__deps: ['$dmHostAnswer', '$dmHostDone'],
  dm_host_close: function(file) {
    return dmHostAnswer(function(host) { return host.close(file); }, dmHostDone);
  },

  dm_host_create_beside__deps: ['$dmHostAnswer', '$dmHostPath'],
  dm_host_create_beside: function(prefix) {
    var start = dmHostPath(prefix);
    return dmHostAnswer(function(host) { return host.createBeside(start); },
                        function(file) { return file; });
  },

  dm_host_path_of__deps: ['$dmHostText'],
  dm_host_path_of: function(file) { return dmHostText(Module['dmHost'].pathOf(file)); },

  // The names, each ended by a zero byte.
  dm_host_list__deps: ['$dmHostAnswer', '$dmHostPath', '$dmHostNameBytes', 'malloc'],
  dm_host_list: function(folder, count) {
    var name = dmHostPath(folder);
    // The answer is where the names lie: it is what the program gets back
    // after a wait.
    var list = dmHostAnswer(function(host) { return host.list(name); }, function(names) {
      var bytes = names.map(dmHostNameBytes);
      var size = bytes.reduce(function(sum, b) { return sum + b.length; }, 1);
      var start = _malloc(size);
      var at = start;
      bytes.forEach(function(b) {
        HEAPU8.set(b, at);
        at += b.length;
      });
      HEAPU8[at] = 0;
      HEAP32[count >> 2] = names.length;
      return start;
    });
    return list < 0 ? 0 : list;
  },

  dm_host_rename__deps: ['$dmHostAnswer', '$dmHostDone', '$dmHostPath'],
  dm_host_rename: function(from, to) {
    var source = dmHostPath(from);
    var target = dmHostPath(to);
    return dmHostAnswer(function(host) { return host.rename(source, target); }, dmHostDone);
  },

  dm_host_remove__deps: ['$dmHostAnswer', '$dmHostDone', '$dmHostPath'],
  dm_host_remove: function(path) {
    var name = dmHostPath(path);
    return dmHostAnswer(function(host) { return host.remove(name); }, dmHostDone);
  },

  dm_host_sync_folder__deps: ['$dmHostAnswer', '$dmHostDone', '$dmHostPath'],
  dm_host_sync_folder: function(folder) {
    var name = dmHostPath(folder);
    return dmHostAnswer(function(host) { return host.syncFolder(name); }, dmHostDone);
  },

  dm_host_open_input__deps: ['$dmHostAnswer', '$dmHostPath'],
  dm_host_open_input: function(path) {
    var name = dmHostPath(path);
    return dmHostAnswer(function(host) { return host.openInput(name); },
                        function(file) { return file; });
  },

  dm_host_read_some__deps: ['$dmHostAnswer', '$dmHostPutBytes'],
  dm_host_read_some: function(file, data, length) {
    return dmHostAnswer(function(host) { return host.readSome(file, length); },
                        function(bytes) { return dmHostPutBytes(bytes, data); });
  },

  dm_host_write_whole__deps: ['$dmHostAnswer', '$dmHostBytes', '$dmHostDone', '$dmHostPath'],
  dm_host_write_whole: function(path, data, length) {
    var name = dmHostPath(path);
    var bytes = dmHostBytes(data, length);
    return dmHostAnswer(function(host) { return host.writeWhole(name, bytes); }, dmHostDone);
  },

  dm_host_environment__deps: ['$dmHostText'],
  dm_host_environment: function(name) {
    return dmHostText(Module['dmHost'].environment(UTF8ToString(name)));
  },

  dm_host_program_folder__deps: ['$dmHostText'],
  dm_host_program_folder: function() { return dmHostText(Module['dmHost'].programFolder()); },

  dm_host_default_data_folders__deps: ['$dmHostText'],
  dm_host_default_data_folders: function() {
    return dmHostText(Module['dmHost'].defaultDataFolders());
  },

  dm_host_error_code__deps: ['$dmHostText'],
  dm_host_error_code: function() {
    var error = Module['dmHostError'] || {};
    return dmHostText(error.code || '');
  },

  dm_host_error_message__deps: ['$dmHostText'],
  dm_host_error_message: function() {
    var error = Module['dmHostError'] || {};
    return dmHostText(error.message || String(error));
  },
});
