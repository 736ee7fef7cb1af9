// What the editor needs of a text table, checked: the consistency that the
// data must give and the editor itself never tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text_table.h"

namespace dm {

// How the checks name an element of a table, and the language tool the
// places of its source: "en.name[3]" (element counted from 1), or "en.ver"
// with element 0, for a field of one element.
std::string tableElementName(std::string_view prefix, std::string_view key,
                             std::size_t element = 0);

// One line per breach of the consistency that the editor needs of a table:
// raw length bytes over capacity, thresholds out of order, slot names that
// are not save0.sav..save7.sav. prefix names the table ("en", "ru").
std::vector<std::string> rawTableBreaches(std::span<const std::uint8_t, kTextTableSize> bytes,
                                          std::string_view prefix);
std::vector<std::string> tableBreaches(const TextTable& table, std::string_view prefix);

// The room a screen gives a text: how many characters fit before the text
// behind it or the end of its row, and where it stands.
struct TextRoom {
  std::size_t characters = 0;
  std::string where;
};

// The room of element `element` (from 1) of a table's text field ("param",
// 3), the same in every table; none for a text that no row bounds.
std::optional<TextRoom> textRoom(std::string_view field, std::size_t element);

// One line per text that runs out of its room (into the text behind it, or
// past the end of its row): warnings, for the editor still works.
std::vector<std::string> roomWarnings(const TextTable& table, std::string_view prefix);

// How much a finding matters. An error makes the table unfit for the saves:
// the searches look for bytes the table does not show, the level rule writes
// wrong levels, or the save menu lists one file and the editor opens another.
// A warning leaves the saves safe: a text shown cut or running into another,
// a hero count that the menu keeps within 0 to 13.
enum class Severity { kError, kWarning };

struct TableFinding {
  Severity severity;
  std::string text;  // "en.lcap[5]: 0 does not ascend from 3000"
};

// Everything found in one table's bytes: its breaches as errors, then the
// warnings, each kind in field order.
std::vector<TableFinding> checkTable(std::span<const std::uint8_t, kTextTableSize> bytes,
                                     std::string_view prefix);

}  // namespace dm
