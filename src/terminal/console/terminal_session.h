// Everything the editor changes about the terminal, held in one place so
// that every way out puts it back: locale, curses, terminal modes and the
// signal hooks.
#pragma once

#include <signal.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "terminal/console/screen_renderer.h"

// ncurses' SCREEN, kept out of this header.
struct screen;

namespace dm {

// Thrown on the normal path when a signal that ends the program came (or
// the terminal went away), so that the program unwinds and the session puts
// the terminal back. SIGINT, SIGTERM, SIGHUP and SIGQUIT then end it with
// exitStatus(); any other must be raised again (endBySignal), so that the
// program ends killed by it, as it would have without the editor.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal);
  int signal() const { return signal_; }
  int exitStatus() const { return 128 + signal_; }
  bool mustRaiseAgain() const;

 private:
  int signal_;
};

// Throws Interrupted when a signal that ends the program has come and has not been acted on yet.
void throwIfEndingSignal();

// Ends the process killed by the signal, by its default action: for once
// the terminal is back.
[[noreturn]] void endBySignal(int signal);

class TerminalSession {
 public:
  enum class Wait { kInput, kTimeout, kSignal };

  // Takes over the terminal on stdin/stdout, full-screen; throws
  // std::runtime_error("the editor needs a terminal") when either is none.
  TerminalSession();
  ~TerminalSession() { close(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Leaves full-screen mode and puts the terminal, the signal handlers and
  // the locale back as they were. Safe to call more than once.
  void close();
  bool isOpen() const { return open_; }
  // What close could not put back, for a warning; empty when all went well.
  const std::string& restoreProblem() const { return restoreProblem_; }
  // What clears the screen of a terminal that has no alternate screen, for
  // text written after close; empty where the terminal's own screen comes
  // back by itself.
  const std::string& clearAfterClose() const { return clearAfterClose_; }

  ColourDepth colourDepth() const { return depth_; }
  // Whether the terminal is large enough for the 80x25 screen.
  bool fitsScreen() const;

  // Waits until the keyboard sent something, the timeout passed (none: no
  // limit) or a hooked signal came.
  Wait waitForInput(std::optional<std::chrono::milliseconds> timeout);
  // What the keyboard sent; empty if nothing was there. Throws Interrupted
  // (SIGHUP) when the terminal is gone.
  std::string readInput();

  // Acts on the signals that came: throws Interrupted for those that end the
  // program, stops it for Ctrl+Z, takes a new size. True when the whole
  // screen must be drawn again.
  bool handleSignals();

 private:
  void startCurses();
  void setUpColours();
  void hookSignals();
  // Takes the signal over unless it is someone else's (see leftAlone).
  void hook(int signal, const struct sigaction& action);
  void unhookSignals();
  void suspend();
  void takeSize();

  bool open_ = false;
  std::string restoreProblem_;
  std::string clearAfterClose_;
  std::string oldLocale_;
  termios shellModes_{};
  termios programModes_{};
  bool modesSaved_ = false;
  std::vector<std::pair<int, struct sigaction>> oldActions_;
  sigset_t flagged_{};  // the hooked signals that only leave a flag
  screen* curses_ = nullptr;
  ColourDepth depth_ = ColourDepth::kNone;
};

}  // namespace dm
