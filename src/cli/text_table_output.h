// Plain aligned columns for the text output.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dm {

class Columns {
 public:
  explicit Columns(std::vector<std::string> heading) { rows_.push_back(std::move(heading)); }
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  // Each column as wide as its widest cell (counted in characters of UTF-8),
  // two blanks apart, trailing blanks cut.
  void print(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace dm
