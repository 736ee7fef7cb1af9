// A console drawn into the in-memory screen model, with its own queue of
// decoded keys. Backends supply the keys and show the model.
#pragma once

#include <cstdint>
#include <deque>

#include "terminal/console/console.h"
#include "terminal/console/line_input.h"
#include "terminal/console/screen.h"

namespace dm {

class ModelConsole : public Console {
 public:
  ModelConsole();
  // The line input keeps a reference to the screen model inside.
  ModelConsole(const ModelConsole&) = delete;
  ModelConsole& operator=(const ModelConsole&) = delete;

  void setTextColour(Colour colour) override { screen_.setTextColour(colourNumber(colour)); }
  void setBackground(Colour colour) override { screen_.setBackground(colourNumber(colour)); }
  void clearScreen() override { screen_.clear(); }
  void moveCursor(int column, int row) override { screen_.moveCursor(column, row); }
  void write(std::string_view text) override { screen_.write(text); }
  void writeNumber(std::int64_t value) override;
  void writeChar(std::uint8_t ch) override { screen_.writeChar(ch); }
  void endLine() override { screen_.endLine(); }

  std::uint8_t readKey() override;
  void waitForKey() override;
  std::optional<std::int32_t> readNumber(std::int32_t min, std::int32_t max) override {
    return lineInput_.readNumber(min, max);
  }
  void dropRestOfLine() override { lineInput_.dropRest(); }

  bool refreshDue() override { return false; }
  void refresh() override { present(); }

  const Screen& screen() const { return screen_; }

 protected:
  // Blocks until at least one more key is queued.
  virtual void waitForKeys() = 0;
  // Shows the model as it stands.
  virtual void present() = 0;

  void queueKey(std::uint8_t key) { keys_.push_back(key); }

 private:
  Screen screen_;
  std::deque<std::uint8_t> keys_;
  LineInput lineInput_;
};

}  // namespace dm
