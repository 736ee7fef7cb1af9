#include "terminal/console/line_input.h"

#include <algorithm>

#include "core/text/number_word.h"
#include "terminal/console/console.h"

namespace dm {
namespace {

constexpr std::uint8_t kCtrlA = 1;
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kCtrlF = 6;
constexpr std::uint8_t kCtrlS = 19;

bool isBlank(char c) { return static_cast<std::uint8_t>(c) <= 32; }

}  // namespace

std::optional<std::int32_t> LineInput::readNumber(std::int32_t min, std::int32_t max) {
  for (;;) {
    if (atEnd() && !readLine()) return std::nullopt;
    while (!atEnd() && isBlank(buffer_[next_])) ++next_;
    if (atEnd()) continue;
    const std::size_t begin = next_;
    while (!atEnd() && !isBlank(buffer_[next_]) && next_ - begin < kMaxWord) ++next_;
    const auto value = parseNumberWord(std::string_view(buffer_).substr(begin, next_ - begin));
    if (value && *value >= min && *value <= max) {
      // What is left of the line now belongs to an answer already given.
      fromTypedLine_ = false;
      return *value;
    }
    // Refused: the word and the rest of its line are dropped; an echo that is
    // still on screen is taken away so the user can type the number again.
    buffer_.clear();
    next_ = 0;
    if (fromTypedLine_) {
      blankEcho(0, typing_.size());
      fromTypedLine_ = false;
    }
  }
}

void LineInput::dropRest() {
  buffer_.clear();
  next_ = 0;
  fromTypedLine_ = false;
}

bool LineInput::readLine() {
  typing_.clear();
  start_ = LineStart{screen_.column(), screen_.row(), screen_.scrolls()};
  for (;;) {
    const std::uint8_t key = nextKey_();
    if (key == kEnter) {
      if (!std::all_of(typing_.begin(), typing_.end(), isBlank)) break;
      // A line with no word is not taken: its line end would only move the
      // cursor down, and on the last row scroll the screen away.
      clearTyping();
      continue;
    }
    if (key == 0) {
      const std::uint8_t code = nextKey_();
      if (code == scan::kLeft) removeLast();
      if (code == scan::kRight) recallFromPrevious(1);
      continue;
    }
    if (key == kBackspace || key == kCtrlS) {
      removeLast();
    } else if (key == kEsc && typing_.empty()) {
      return false;
    } else if (key == kEsc || key == kCtrlA) {
      clearTyping();
    } else if (key == kCtrlD) {
      recallFromPrevious(1);
    } else if (key == kCtrlF) {
      recallFromPrevious(kMaxLine);
    } else if (key >= 32 && key != 127) {
      append(key);
    }
  }
  screen_.endLine();
  previous_ = typing_;
  buffer_ = typing_ + '\r';
  next_ = 0;
  fromTypedLine_ = true;
  return true;
}

void LineInput::clearTyping() {
  blankEcho(0, typing_.size());
  typing_.clear();
}

void LineInput::append(std::uint8_t ch) {
  if (typing_.size() >= kMaxLine) return;
  typing_.push_back(static_cast<char>(ch));
  screen_.writeChar(ch);
}

void LineInput::removeLast() {
  if (typing_.empty()) return;
  blankEcho(typing_.size() - 1, typing_.size());
  typing_.pop_back();
}

void LineInput::recallFromPrevious(std::size_t count) {
  while (count-- > 0 && typing_.size() < previous_.size() && typing_.size() < kMaxLine) {
    append(static_cast<std::uint8_t>(previous_[typing_.size()]));
  }
}

// Cell index of the k-th echoed character, following the screen's scrolls.
int LineInput::echoIndex(std::size_t k) const {
  const long rowsUp = screen_.scrolls() - start_.scrolls;
  const long index =
      (start_.row - 1 - rowsUp) * kColumns + (start_.column - 1) + static_cast<long>(k);
  return static_cast<int>(std::max(index, 0L));
}

// Blanks the echo of characters [from, to) and puts the cursor at the first.
void LineInput::blankEcho(std::size_t from, std::size_t to) {
  const int index = echoIndex(from);
  const int column = index % kColumns + 1;
  const int row = std::min(index / kColumns + 1, kRows);
  screen_.fill(column, row, echoIndex(to) - index, ' ');
  screen_.moveCursor(column, row);
}

}  // namespace dm
