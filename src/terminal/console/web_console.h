// The console in a web page: the screen model drawn into the page's
// terminal (xterm.js) as the escape sequences a terminal takes, the keys
// read from the bytes that terminal sends and decoded as a real terminal's
// are. Every wait for a key, and the pause that long work makes now and
// then so that the page can draw, hands the program back to the browser.
#pragma once

#include <chrono>
#include <string>

#include "terminal/console/key_decoder.h"
#include "terminal/console/model_console.h"
#include "terminal/console/screen_renderer.h"

namespace dm {

class WebConsole final : public ModelConsole {
 public:
  // Most frames a second during long work, as in a terminal.
  static constexpr std::chrono::milliseconds kFrame{33};

  // Yes at most once a frame; takes the keys typed meanwhile, and throws
  // Interrupted for Ctrl+C.
  bool refreshDue() override;
  // Draws, then lets the page show it.
  void refresh() override;

  // Draws the screen as it stands, which the page keeps; nothing is drawn
  // or read afterwards.
  void close();

 protected:
  void waitForKeys() override;
  void present() override;

 private:
  // Decodes what the page's terminal sent at that time; true when keys came.
  bool take(std::string bytes, KeyDecoder::Time arrived);
  bool queue(const KeyDecoder::Keys& keys);

  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  std::chrono::steady_clock::time_point lastFrame_{};
  bool open_ = true;
};

}  // namespace dm
