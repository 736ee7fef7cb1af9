// What dunmarrow-save tells of heroes and saves, built from the core's
// searches in the order the editor makes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/file_system.h"
#include "core/rules/level_rule.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/search_state.h"
#include "core/text/text_table.h"

namespace dm {

struct HeroReport {
  int hero = 0;
  std::string name;  // UTF-8
  HeroPosition position;
  std::int64_t base = 0;  // of the block; found heroes only
  HeroEdit edit;          // read, and as the editor's first pass derives it
  LevelState level;
};

// The searches of a fresh run of the editor on one save: the lead hero scan
// first (when the searches are first needed), then a hero search for each
// hero chosen.
class SaveSearches {
 public:
  SaveSearches(FileSystem& files, std::string path, const TextTable& table);

  // Finds the hero as the editor does when it is chosen next, and reads it
  // when it is found: its values, and the level, next level and points the
  // editor shows when it opens the hero.
  HeroReport hero(int hero);

  // hero() for every hero the menu lists, chosen one after the other in
  // menu order; on a fresh run one pass over the save finds them all.
  std::vector<HeroReport> listedHeroes();

  SearchState& search();

 private:
  HeroReport reportOf(int hero);

  FileSystem& files_;
  std::string path_;
  const TextTable& table_;
  SearchState search_;
  bool leadScanned_ = false;
};

}  // namespace dm
