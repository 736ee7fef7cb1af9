#include "cli/text_table_output.h"

#include <algorithm>

#include "core/text/utf8.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

bool isNumber(const std::string& text) {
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
  return total + (widths.empty() ? 0 : gap_ * (widths.size() - 1));
}

void Columns::print(std::ostream& out) const {
  const std::vector<std::size_t> widths = columnWidths();
  for (const auto& row : rows_) {
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k) {
      const std::string fill(widths[k] - utf8Length(row[k]), ' ');
      const bool right = numbersRight_ && isNumber(row[k]);
      line += right ? fill + row[k] : row[k] + fill;
      if (k + 1 < row.size()) line += std::string(gap_, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

}  // namespace dm
