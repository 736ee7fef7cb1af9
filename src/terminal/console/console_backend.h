// What a platform's terminal does for the editor's console (ScreenConsole,
// which holds what every platform shares): take the terminal over and put
// it back, tell its size, wait for keys and signals, and show cells. The
// curses backend of the POSIX systems is in terminal_console.cpp, the
// Windows console's in windows_console.cpp (docs/platforms.md).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal/console/screen.h"

namespace dm {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

class ConsoleBackend {
 public:
  using Time = std::chrono::milliseconds;  // a monotonic clock, in ms
  using Keys = std::vector<std::uint8_t>;
  enum class Wait { kInput, kTimeout, kSignal };

  virtual ~ConsoleBackend() = default;

  // The contract of every backend: it takes the terminal over when made,
  // and close() (which the destructor calls too) puts back all it changed,
  // on every way out; safe to call more than once.
  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  // What close could not put back, for a warning; empty when all went well.
  virtual const std::string& restoreProblem() const = 0;
  // What clears a terminal whose own screen does not come back by itself,
  // for the text written after close; empty for the others.
  virtual const std::string& clearAfterClose() const = 0;

  virtual TerminalSize size() const = 0;
  // Acts on the signals that came: throws Interrupted for those that end
  // the program. True when the whole screen must be drawn again (a new
  // size, a return from Ctrl+Z).
  virtual bool handleSignals() = 0;

  // Waits until the keyboard sent something, the timeout passed (none: no
  // limit) or a signal came.
  virtual Wait waitForInput(std::optional<std::chrono::milliseconds> timeout) = 0;
  // The PC keys (console.h) that what arrived completes, at now; empty when
  // nothing was there to read.
  virtual std::optional<Keys> readKeys(Time now) = 0;
  // The keys that the time passed completes (an Esc alone), and when that
  // is due; none where keys come whole.
  virtual Keys expireKeys(Time now) = 0;
  virtual std::optional<Time> keyDeadline() const = 0;

  // Drawing, in cells of the terminal counted from 0, shown by flush():
  // every cell blank in the screen's background, one cell, the cursor.
  virtual void clearAll(std::uint8_t background) = 0;
  virtual void drawCell(int x, int y, const Cell& cell) = 0;
  virtual void placeCursor(int x, int y) = 0;
  virtual void flush() = 0;
  // The lines (UTF-8) from the top left, light grey on black, on an
  // otherwise empty terminal, shown at once.
  virtual void showNotice(const std::vector<std::string>& lines) = 0;
};

}  // namespace dm
