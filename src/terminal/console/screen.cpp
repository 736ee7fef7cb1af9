/*
 * Text goes through writeChar(), which stamps a cell with the current colours and advances the
 * cursor; passing column 80 or ending a line leads to nextRow(), which scrolls on row 25. Columns
 * and rows count from 1, and the cursor stays on the screen, so writeChar() indexes without a
 * check.
 */
#include "terminal/console/screen.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace dm {

Screen::Screen() { clear(); }

void Screen::clear() {
  cells_.fill(Cell{' ', fg_, bg_});
  column_ = 1;
  row_ = 1;
}

void Screen::moveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void Screen::write(std::string_view bytes) {
  for (char c : bytes) writeChar(static_cast<std::uint8_t>(c));
}

void Screen::writeChar(std::uint8_t ch) {
  cells_[static_cast<std::size_t>(index(column_, row_))] = Cell{ch, fg_, bg_};
  // The PC moves on at once: a character in column 80 puts the cursor on the
  // next row, and on the last row that scrolls the screen straight away.
  if (++column_ > kColumns) nextRow();
}

void Screen::endLine() { nextRow(); }

void Screen::nextRow() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
  } else {
    scrollUp();
  }
}

void Screen::fill(int column, int row, int count, std::uint8_t ch) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  const int first = index(column, row);
  // A negative count fills nothing, and a run past a row's end goes on in the next row: 10 cells
  // from (76, 1) cover columns 76 to 80, then 1 to 5 of row 2.
  const int last = std::min(first + std::max(count, 0), kColumns * kRows);
  for (int k = first; k < last; ++k) cells_[static_cast<std::size_t>(k)] = Cell{ch, fg_, bg_};
}

void Screen::scrollUp() {
  ++scrolls_;
  // The ranges overlap, but a forward copy is sound because the destination begins before the
  // source.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', fg_, bg_});
}

const Cell& Screen::at(int column, int row) const {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) {
    throw std::out_of_range("no cell at (" + std::to_string(column) + ", " + std::to_string(row) +
                            ")");
  }
  return cells_[static_cast<std::size_t>(index(column, row))];
}

std::string Screen::rowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) {
    text.push_back(static_cast<char>(at(column, row).ch));
  }
  return text;
}

}  // namespace dm
