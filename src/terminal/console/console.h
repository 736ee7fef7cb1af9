// The operations every screen uses to draw and to read the keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dm {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kBackspace = 8;

// The 16 colours of the PC text screen, by their numbers there.
enum class Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

constexpr int colourNumber(Colour colour) { return static_cast<int>(colour); }

// A cell of the 80x25 screen, both counted from 1.
struct ScreenPosition {
  int column;
  int row;
};

// PC scan codes, delivered after a 0 by read key.
namespace scan {
constexpr std::uint8_t kBackTab = 15;  // Shift+Tab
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

  virtual void setTextColour(Colour colour) = 0;
  // Keeps only the three low bits: white gives light grey.
  virtual void setBackground(Colour colour) = 0;
  virtual void clearScreen() = 0;
  // A position outside the screen is ignored.
  virtual void moveCursor(int column, int row) = 0;
  void moveCursor(ScreenPosition at) { moveCursor(at.column, at.row); }
  virtual void write(std::string_view text) = 0;
  virtual void writeNumber(std::int64_t value) = 0;
  virtual void writeChar(std::uint8_t ch) = 0;
  virtual void endLine() = 0;

  // Waits for a key; a key without a character gives 0, then its scan code.
  virtual std::uint8_t readKey() = 0;
  // Waits until a key waits, without taking it.
  virtual void waitForKey() = 0;
  // Reads a number typed with echo; words that are no number of the accepted
  // syntax, or lie outside [min, max], are refused and a new line is read.
  // Empty when the prompt was left: Esc on an empty line.
  virtual std::optional<std::int32_t> readNumber(std::int32_t min, std::int32_t max) = 0;
  // Forgets what is left of the line that read number took its last number
  // from, so that the next read number waits for a line of its own.
  virtual void dropRestOfLine() = 0;

  // Long work asks this now and then; when it says yes the work brings what
  // it shows up to date and calls refresh.
  virtual bool refreshDue() = 0;
  virtual void refresh() = 0;
};

}  // namespace dm
