// The real terminal on Windows: the console window.
#include "terminal/console/windows_console.h"
#include "terminal/driver/console_terminal.h"
#include "terminal/driver/editor_program.h"

namespace dm {

std::unique_ptr<EditorTerminal> openRealTerminal() {
  return std::make_unique<ConsoleTerminal>(std::make_unique<WindowsConsole>());
}

}  // namespace dm
