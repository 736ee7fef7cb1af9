// Plain aligned columns for the text output.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace dm {

// The width every text output keeps within.
inline constexpr std::size_t kTextWidth = 80;

class Columns {
 public:
  // gap: the blanks between two columns.
  explicit Columns(std::vector<std::string> heading, std::size_t gap = 2) : gap_(gap) {
    add(std::move(heading));
  }
  // A cell that holds a line end or a control shows it as an escape, and
  // is as wide as it shows.
  void add(std::vector<std::string> row);
  // The columns of a number are right-aligned.
  void alignNumbersRight() { numbersRight_ = true; }
  // A cell of the last column longer than the rest of its line is cut to
  // fit kTextWidth, with "…" for what is left out (a save's title).
  void fitLastColumn() { fitLast_ = true; }
  // Each column as wide as its widest cell (counted in characters of UTF-8),
  // trailing blanks cut.
  void print(std::ostream& out) const;
  // The characters of the widest line print gives.
  std::size_t width() const;

 private:
  std::vector<std::size_t> columnWidths() const;

  std::size_t gap_;
  bool numbersRight_ = false;
  bool fitLast_ = false;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace dm
