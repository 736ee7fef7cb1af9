// The console on a real terminal, whatever the platform: the screen model
// shown through the platform's backend (console_backend.h), centred on a
// larger terminal, a notice on one too small; frames paced during long
// work; keys taken as they come, and dropped while the notice hides the
// screen; and the text of the last screen left above the prompt.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "terminal/console/console_backend.h"
#include "terminal/console/model_console.h"
#include "terminal/console/screen_renderer.h"

namespace dm {

class ScreenConsole : public ModelConsole {
 public:
  // Most frames a second during long work.
  static constexpr std::chrono::milliseconds kFrame{33};

  // Draws the first frame on the backend, which holds the terminal.
  explicit ScreenConsole(std::unique_ptr<ConsoleBackend> backend);

  // Yes at most once a frame. Also where long work notices signals: throws
  // Interrupted, stops for Ctrl+Z.
  bool refreshDue() override;

  // Ends full-screen mode, then prints the rows from the one above the
  // first text to the row above the cursor, so the farewell lines stay
  // above the shell prompt.
  void closeShowingText();
  // Puts the terminal back, e.g. before an error report; the destructor
  // does the same. Nothing is drawn or read afterwards.
  void close() { backend_->close(); }
  // What closing could not put back of the terminal; empty when all went well.
  const std::string& restoreProblem() const { return backend_->restoreProblem(); }

 protected:
  void waitForKeys() override;
  void present() final;

 private:
  bool fitsScreen() const;
  // Queues what has arrived, without blocking.
  void pollKeys();
  bool queue(const ConsoleBackend::Keys& keys);
  void checkSignals();
  void drawNotice();

  std::unique_ptr<ConsoleBackend> backend_;
  ScreenRenderer renderer_;
  std::chrono::steady_clock::time_point lastFrame_{};
  std::uint8_t marginBackground_ = 0xFF;  // none drawn yet
};

// What stands on a terminal too small for the screen, in lines of its width.
std::vector<std::string> tooSmallNotice(TerminalSize size);

}  // namespace dm
