/*
 * Collects rows of cells and prints them as aligned columns. Cells are made visible when added, so
 * the widths measured later count what is shown. The heading is simply the first row, and widths
 * are measured anew for each call of width or print.
 */
#include "cli/text_table_output.h"

#include <algorithm>

#include "core/text/utf8.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

bool isNumber(const std::string& text) {
  // A lone "-" and an empty cell are no numbers, "-12" is one, "1.5" is not.
  const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > digits &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void Columns::add(std::vector<std::string> row) {
  for (std::string& cell : row) cell = visibleLine(cell);
  rows_.push_back(std::move(row));
}

std::vector<std::size_t> Columns::columnWidths() const {
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    // Rows may differ in length; the longest decides how many columns there are.
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t k = 0; k < row.size(); ++k) {
      widths[k] = std::max(widths[k], utf8Length(row[k]));
    }
  }
  return widths;
}

std::size_t Columns::width() const {
  const std::vector<std::size_t> widths = columnWidths();
  std::size_t total = 0;
  for (const std::size_t width : widths) total += width;
  // The empty case is apart because size() - 1 would wrap around.
  return total + (widths.empty() ? 0 : gap_ * (widths.size() - 1));
}

void Columns::print(std::ostream& out) const {
  std::vector<std::size_t> widths = columnWidths();
  std::size_t before = 0;  // what the columns before the last take
  for (std::size_t k = 0; k + 1 < widths.size(); ++k) before += widths[k] + gap_;
  // Widths 4, 3, 9 and 7 with gaps of 2 take 31, leaving 49 for the last column. The floor of 1
  // leaves space for the "…".
  const std::size_t room = before < kTextWidth ? kTextWidth - before : 1;
  if (fitLast_ && !widths.empty()) widths.back() = std::min(widths.back(), room);
  for (const auto& row : rows_) {
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k) {
      std::string cell = row[k];
      if (utf8Length(cell) > widths[k])
        cell = std::string(utf8Prefix(cell, widths[k] - 1)) + "\u2026";
      const std::string fill(widths[k] - utf8Length(cell), ' ');
      const bool right = numbersRight_ && isNumber(cell);
      line += right ? fill + cell : cell + fill;
      if (k + 1 < row.size()) line += std::string(gap_, ' ');
    }
    // For an all-blank line the search gives npos, and npos + 1 is 0, so the whole line goes.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

}  // namespace dm
