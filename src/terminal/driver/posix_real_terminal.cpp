// The real terminal on the POSIX systems: the curses backend of the console.
#include "terminal/console/terminal_console.h"
#include "terminal/driver/editor_program.h"

namespace dm {
namespace {

class RealTerminal final : public EditorTerminal {
 public:
  Console& console() override { return console_; }
  void closeShowingText() override { console_.closeShowingText(); }
  void close() override { console_.close(); }
  std::string restoreProblem() const override { return console_.restoreProblem(); }

 private:
  TerminalConsole console_;
};

}  // namespace

std::unique_ptr<EditorTerminal> openRealTerminal() { return std::make_unique<RealTerminal>(); }

}  // namespace dm
