// The keyboard line buffer behind read number: lines typed with echo, words
// taken from them one at a time, the rest of a line kept for the next number.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "terminal/console/screen.h"

namespace dm {

class LineInput {
 public:
  using KeySource = std::function<std::uint8_t()>;

  static constexpr std::size_t kMaxLine = 126;
  static constexpr std::size_t kMaxWord = 32;

  LineInput(Screen& screen, KeySource nextKey) : screen_(screen), nextKey_(std::move(nextKey)) {}

  // Empty when the prompt was left: Esc on an empty line being typed.
  std::optional<std::int32_t> readNumber(std::int32_t min, std::int32_t max);
  // Forgets the rest of the last line; the next number needs a new one.
  void dropRest();

 private:
  // Where a typed line began, so its echo can be found after scrolling.
  struct LineStart {
    int column = 1;
    int row = 1;
    long scrolls = 0;
  };

  // False when the line was left with Esc before anything was typed.
  bool readLine();
  void clearTyping();
  void append(std::uint8_t ch);
  void removeLast();
  void recallFromPrevious(std::size_t count);
  int echoIndex(std::size_t k) const;
  void blankEcho(std::size_t from, std::size_t to);
  bool atEnd() const { return next_ >= buffer_.size(); }

  Screen& screen_;
  KeySource nextKey_;
  std::string buffer_;  // the last line with its line end
  std::size_t next_ = 0;
  std::string typing_;    // the line being typed
  std::string previous_;  // the last line that Enter took
  LineStart start_;
  bool fromTypedLine_ = false;
};

}  // namespace dm
