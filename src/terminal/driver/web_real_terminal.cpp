// The real terminal on the web platform: the page's terminal, through the
// web console. What the run ends on stays on the page, the farewell
// included; the page shows the lines after it and the error reports.
#include "terminal/console/web_console.h"
#include "terminal/driver/editor_program.h"

namespace dm {
namespace {

class RealTerminal final : public EditorTerminal {
 public:
  Console& console() override { return console_; }
  void closeShowingText() override { console_.close(); }
  void close() override { console_.close(); }
  std::string restoreProblem() const override { return {}; }

 private:
  WebConsole console_;
};

}  // namespace

std::unique_ptr<EditorTerminal> openRealTerminal() { return std::make_unique<RealTerminal>(); }

}  // namespace dm
