// The real terminal on the POSIX systems: the curses backend of the console.
#include "terminal/console/terminal_console.h"
#include "terminal/driver/console_terminal.h"
#include "terminal/driver/editor_program.h"

namespace dm {

std::unique_ptr<EditorTerminal> openRealTerminal() {
  return std::make_unique<ConsoleTerminal>(std::make_unique<TerminalConsole>());
}

}  // namespace dm
