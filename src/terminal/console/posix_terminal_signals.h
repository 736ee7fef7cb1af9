// The editor's signals on the POSIX systems. Every signal that ends the
// program, Ctrl+Z, the continue after it and a new size of the terminal
// leave a flag, which the session acts on between two steps of the
// program; a crash puts the terminal back before the signal goes on.
#pragma once

#include <signal.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dm {

class TerminalSignals {
 public:
  enum class Wait { kInput, kTimeout, kSignal };

  TerminalSignals() = default;
  ~TerminalSignals() { unhook(); }
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // One session at a time has the signals: throws std::logic_error when
  // another has claimed them.
  static void claim();
  static void release();

  // Takes the signals over, but those that are someone else's (ignored on
  // purpose, or handled already); throws std::system_error.
  void hook();
  // Puts back what was there; safe to call more than once.
  void unhook();

  // Whether a flag is up.
  static bool came();
  // Takes the flag of Ctrl+Z, of a continue, of a new size of the terminal.
  static bool takeStop();
  static bool takeResumed();
  static bool takeResized();
  // Whether a signal that ends the program has come and is not acted on yet.
  static bool endPending();

  // Waits until fd has input, the timeout passed (none: no limit) or a
  // hooked signal came; a signal can never slip in unnoticed between the
  // look at the flags and the wait.
  Wait waitForInput(int fd, std::optional<std::chrono::milliseconds> timeout);

  // Stops the program as Ctrl+Z does without the editor; returns once the
  // shell has continued it.
  static void stopProgram();

  // What a crash puts back: the shell's terminal modes, and the text that
  // ends full-screen mode (dropped when too long to keep).
  static void keepForCrashes(const termios& shellModes);
  static void keepResetForCrashes(const std::string& reset);
  static void forgetCrashState();

 private:
  void hook(int signal, const struct sigaction& action);
  std::vector<std::pair<int, struct sigaction>> oldActions_;
  sigset_t flagged_{};  // the hooked signals that only leave a flag
};

// Whether the program is a background job, where every change of the
// terminal would stop it (SIGTTOU). Without a controlling terminal (setsid,
// su -c) the terminal is the program's to put back.
bool inBackground();

}  // namespace dm
