// The page's side of the web console (web_console.cpp), linked into the
// editor as a JavaScript library: the page's host (Module.dmHost) draws the
// text into its terminal, hands over what the terminal sent, and lets the
// page take its turn.
mergeInto(LibraryManager.library, {
  dm_host_draw: function(text) { Module['dmHost'].draw(UTF8ToString(text)); },

  dm_host_next_keys__deps: ['$dmHostAnswer'],
  dm_host_next_keys: function(timeout, arrived, data, capacity) {
    return dmHostAnswer(function(host) { return host.nextKeys(timeout, capacity); },
                        function(chunk) {
                          if (!chunk) return 0;
                          HEAPF64[arrived >> 3] = chunk.time;
                          HEAPU8.set(chunk.bytes, data);
                          return chunk.bytes.length;
                        });
  },

  dm_host_yield__deps: ['$dmHostAnswer', '$dmHostDone'],
  dm_host_yield: function() {
    dmHostAnswer(function(host) { return host.yieldToPage(); }, dmHostDone);
  },
});
