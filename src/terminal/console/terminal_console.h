// The console on a POSIX terminal: the screen model drawn with curses, keys
// read and decoded from the raw bytes the terminal sends; the curses
// backend of ScreenConsole, on a TerminalSession.
#pragma once

#include "terminal/console/screen_console.h"

namespace dm {

class TerminalConsole final : public ScreenConsole {
 public:
  // Takes over the terminal (see TerminalSession); throws
  // std::runtime_error("the editor needs a terminal") without one.
  TerminalConsole();
};

}  // namespace dm
