// Ways to read the screen model in tests of the terminal library.
#pragma once

#include <string>
#include <string_view>

#include "terminal/console/console.h"
#include "terminal/console/screen.h"

namespace dm::test {

// count cells of a row from column on, as text.
inline std::string textAt(const Screen& screen, int column, int row, int count) {
  return screen.rowText(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(count));
}

// Whether the row holds text at column, in the colour.
inline bool shows(const Screen& screen, int column, int row, std::string_view text, Colour colour) {
  if (textAt(screen, column, row, static_cast<int>(text.size())) != text) return false;
  for (int k = 0; k < static_cast<int>(text.size()); ++k) {
    if (screen.at(column + k, row).fg != colourNumber(colour)) return false;
  }
  return true;
}

// The row from column on, with trailing blanks cut.
inline std::string trimmedRow(const Screen& screen, int row, int column = 1) {
  std::string text = screen.rowText(row).substr(static_cast<std::size_t>(column - 1));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Whether the screen holds nothing but blanks.
inline bool screenBlank(const Screen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    if (!trimmedRow(screen, row).empty()) return false;
  }
  return true;
}

// Whether the progress line at (3, 2) shows text and its four blanks in blue,
// and nothing else stands in its row.
inline bool progressShows(const Screen& screen, const std::string& text) {
  return shows(screen, 3, 2, text + "    ", Colour::kBlue) && trimmedRow(screen, 2) == "  " + text;
}

}  // namespace dm::test
