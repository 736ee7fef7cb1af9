// The real terminal of a run, on any platform: the platform's console
// (a ScreenConsole) behind EditorTerminal, for openRealTerminal().
#pragma once

#include <memory>
#include <string>

#include "terminal/console/screen_console.h"
#include "terminal/driver/editor_program.h"

namespace dm {

class ConsoleTerminal final : public EditorTerminal {
 public:
  explicit ConsoleTerminal(std::unique_ptr<ScreenConsole> console) : console_(std::move(console)) {}
  Console& console() override { return *console_; }
  void closeShowingText() override { console_->closeShowingText(); }
  void close() override { console_->close(); }
  std::string restoreProblem() const override { return console_->restoreProblem(); }

 private:
  std::unique_ptr<ScreenConsole> console_;
};

}  // namespace dm
