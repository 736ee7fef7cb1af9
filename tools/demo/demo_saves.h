// Demo saves for trying the editor: made-up save files laid out the way the
// game lays them out, for the game data of a text table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/language_file.h"

namespace dm {

struct DemoSave {
  std::string file;         // save0.sav .. save7.sav
  std::string title;        // UTF-8; stored in code page 1251
  std::vector<int> heroes;  // heroes present, in the order they are stored
  bool moneyMarker = false;
  std::int32_t balance = 0;
  std::size_t balanceAt = 0;  // position of the 32-bit balance
  std::vector<std::uint8_t> bytes;
};

// The saves of the demo folder, made from the identifiers, markers and
// thresholds of table. The same bytes on every run. Throws
// std::invalid_argument when the table's data cannot make them (an empty
// identifier or marker, keys that occur by chance elsewhere).
std::vector<DemoSave> makeDemoSaves(const TextTable& table);

// The slot files that the demo leaves absent, as empty slots.
std::vector<std::string> emptyDemoSlots();

// Lines naming what the two tables differ in among the game data (hn, spts,
// id, marker, saves, lcap); the demo saves need both to agree.
std::vector<std::string> gameDataDifferences(const LanguageFile& tables);

// Code page 1251 bytes of a UTF-8 text of ASCII and Russian letters.
std::string utf8ToCp1251(std::string_view utf8);

}  // namespace dm
