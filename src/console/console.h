// The operations every screen uses to draw and to read the keyboard.
#pragma once

#include <cstdint>
#include <string_view>

namespace dm {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kBackspace = 8;

// PC scan codes, delivered after a 0 by read key.
namespace scan {
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;
}  // namespace scan

class Console {
 public:
  virtual ~Console() = default;

  virtual void setTextColour(int colour) = 0;
  // Keeps only the three low bits: 15 gives light grey.
  virtual void setBackground(int colour) = 0;
  virtual void clearScreen() = 0;
  // A position outside the screen is ignored.
  virtual void moveCursor(int column, int row) = 0;
  virtual void write(std::string_view text) = 0;
  virtual void writeNumber(std::int64_t value) = 0;
  virtual void writeChar(std::uint8_t ch) = 0;
  virtual void endLine() = 0;

  // Waits for a key; a key without a character gives 0, then its scan code.
  virtual std::uint8_t readKey() = 0;
  // Whether a key waits; it is not taken.
  virtual bool keyWaiting() = 0;
  // Waits until a key waits, without taking it.
  virtual void waitForKey() = 0;
  // Reads a number typed with echo; words that are no number of the accepted
  // syntax, or lie outside [min, max], are refused and a new line is read.
  virtual std::int32_t readNumber(std::int32_t min, std::int32_t max) = 0;

  // Long work asks this now and then; when it says yes the work brings what
  // it shows up to date and calls refresh.
  virtual bool refreshDue() = 0;
  virtual void refresh() = 0;
};

}  // namespace dm
