// The 80x25 text screen as the PC shows it: cells of a code page 866 byte and
// a colour attribute, a cursor, current colours, and the PC's wrap and scroll.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dm {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  void setTextColour(int colour) { fg_ = static_cast<std::uint8_t>(colour & 15); }
  void setBackground(int colour) { bg_ = static_cast<std::uint8_t>(colour & 7); }
  int textColour() const { return fg_; }
  int background() const { return bg_; }

  // Blanks every cell in the current colours; the cursor goes home.
  void clear();
  // Positions outside the screen are ignored.
  void moveCursor(int column, int row);
  void write(std::string_view bytes);
  void writeChar(std::uint8_t ch);
  void endLine();
  // Sets count cells from (column, row) on to ch in the current colours,
  // without moving the cursor; stops at the end of the screen.
  void fill(int column, int row, int count, std::uint8_t ch);
  // How many times the screen has scrolled so far: lets a caller follow
  // text it wrote as it moves up.
  long scrolls() const { return scrolls_; }

  int column() const { return column_; }
  int row() const { return row_; }
  // Throws std::out_of_range for a cell off the screen.
  const Cell& at(int column, int row) const;
  // The bytes of one row, columns 1 to 80, for tests and diagnostics.
  std::string rowText(int row) const;

  bool operator==(const Screen&) const = default;

 private:
  static int index(int column, int row) { return (row - 1) * kColumns + (column - 1); }
  void nextRow();
  void scrollUp();

  std::array<Cell, kColumns * kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t fg_ = 7;
  std::uint8_t bg_ = 0;
  long scrolls_ = 0;
};

}  // namespace dm
