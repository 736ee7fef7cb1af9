// Everything the editor changes about a POSIX terminal, held in one place
// so that every way out puts it back: locale, curses, terminal modes and
// the signal hooks. The curses backend of the console (terminal_console.h)
// sits on it.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "terminal/console/interrupted.h"
#include "terminal/console/posix_terminal_signals.h"
#include "terminal/console/screen_renderer.h"

// ncurses' SCREEN, kept out of this header.
struct screen;

namespace dm {

class TerminalSession {
 public:
  using Wait = TerminalSignals::Wait;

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
  void suspend();
  void takeSize();

  bool open_ = false;
  std::string restoreProblem_;
  std::string clearAfterClose_;
  std::string oldLocale_;
  termios shellModes_{};
  termios programModes_{};
  bool modesSaved_ = false;
  TerminalSignals signals_;
  screen* curses_ = nullptr;
  ColourDepth depth_ = ColourDepth::kNone;
};

}  // namespace dm
