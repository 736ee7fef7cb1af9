// The signals that end a command-line program (SIGINT, SIGTERM, SIGHUP and
// SIGQUIT), held off while a save is written: outside a write they end the
// program at once with status 128 + n; during one, the write is finished
// first and the program ends after it, so that a save is never left half
// written by them.
#pragma once

namespace dm {

class HeldSignals {
 public:
  // Puts the handlers in place, once, in the program's main. A signal that
  // was ignored (nohup) stays ignored. SIGPIPE and SIGXFSZ are ignored, so
  // that output into a pipe whose reader has gone, or a file written past
  // the limit of its size, fails with its reason (EPIPE, EFBIG).
  static void hook();

  // A write is under way while one of these lives.
  class DuringWrite {
   public:
    DuringWrite();
    ~DuringWrite();
    DuringWrite(const DuringWrite&) = delete;
    DuringWrite& operator=(const DuringWrite&) = delete;
  };

  // The signal that came while a write was under way; 0 for none. The
  // program should write nothing more and end with 128 + it.
  static int came();
};

}  // namespace dm
