// The console on a real terminal: the screen model drawn with curses, keys
// read and decoded from the raw bytes the terminal sends.
#pragma once

#include <array>
#include <chrono>

#include "terminal/console/key_decoder.h"
#include "terminal/console/model_console.h"
#include "terminal/console/screen_renderer.h"
#include "terminal/console/terminal_session.h"

namespace dm {

class TerminalConsole final : public ModelConsole {
 public:
  // Most frames a second during long work.
  static constexpr std::chrono::milliseconds kFrame{33};

  // Takes over the terminal (see TerminalSession); throws
  // std::runtime_error("the editor needs a terminal") without one.
  TerminalConsole();

  // Yes at most once a frame. Also where long work notices signals: throws
  // Interrupted, stops for Ctrl+Z.
  bool refreshDue() override;

  // Ends full-screen mode, then prints the rows from the one above the
  // first text to the row above the cursor, so the farewell lines stay
  // above the shell prompt.
  void closeShowingText();
  // Puts the terminal back, e.g. before an error report; the destructor
  // does the same. Nothing is drawn or read afterwards.
  void close() { session_.close(); }
  // What closing could not put back of the terminal; empty when all went well.
  const std::string& restoreProblem() const { return session_.restoreProblem(); }

 protected:
  void waitForKeys() override;
  void present() override;

 private:
  // Queues what has arrived, without blocking.
  void pollKeys();
  bool queue(const KeyDecoder::Keys& keys);
  void checkSignals();
  void drawNotice();

  TerminalSession session_;
  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  std::array<wchar_t, 256> glyphs_{};
  std::chrono::steady_clock::time_point lastFrame_{};
  std::uint8_t marginBackground_ = 0xFF;  // none drawn yet
};

}  // namespace dm
