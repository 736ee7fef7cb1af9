// What the editor needs of a text table, checked: the consistency that the
// data must give and the editor itself never tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text_table.h"

namespace dm {

// One line per breach of what the editor needs of a table: raw length bytes
// over capacity, hn outside 0..13, thresholds out of order, slot names that
// are not save0.sav..save7.sav. prefix names the table ("en", "ru").
std::vector<std::string> rawTableBreaches(std::span<const std::uint8_t, kTextTableSize> bytes,
                                          std::string_view prefix);
std::vector<std::string> tableBreaches(const TextTable& table, std::string_view prefix);

// One line per text that runs out of the room its screen gives it (into the
// text behind it, or past the end of its row): warnings, for the editor
// still works.
std::vector<std::string> roomWarnings(const TextTable& table, std::string_view prefix);

}  // namespace dm
