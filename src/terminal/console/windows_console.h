// The console on Windows: the screen model in a screen buffer of its own,
// keys read as console key events; the Windows backend of ScreenConsole
// (windows_console.cpp).
#pragma once

#include "terminal/console/screen_console.h"

namespace dm {

class WindowsConsole final : public ScreenConsole {
 public:
  // Takes over the console; throws std::runtime_error("the editor needs a
  // terminal") when standard input or output is none.
  WindowsConsole();
};

}  // namespace dm
