// Finding heroes in a save by their search keys: the lead hero scan that
// runs once after the save is chosen, and the forward search for a hero
// chosen later.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/files/file_system.h"
#include "core/savefile/byte_search.h"
#include "core/savefile/search_progress.h"
#include "core/savefile/search_state.h"
#include "core/text/text_table.h"

namespace dm {

// The lead hero scan starts this many bytes before the end of the save.
inline constexpr std::int64_t kLeadScanMargin = 30;

// A hero found closer than this behind the anchor becomes the anchor.
inline constexpr std::int64_t kAnchorReach = 1500;

// Hero k's (1 to 13) search key: its identifier followed by the hero marker.
std::string heroSearchKey(const TextTable& table, int hero);

// Where the block of hero 1 to 13 begins when its key was found at
// keyPosition: behind the key as the table spells it.
std::int64_t heroBlockBase(const TextTable& table, int hero, std::int64_t keyPosition);

// Searches backwards from 30 bytes before the end of the save for the lead
// hero's key. The last occurrence there becomes hero 1's position, which
// otherwise stays as it was; progress is told the position to be tried next
// after each miss. Returns the position found.
std::optional<std::int64_t> findLeadHero(FileSystem& files, const std::string& savePath,
                                         const TextTable& table, SearchState& search,
                                         SearchProgress& progress,
                                         std::size_t block = kSearchBlock);

// Searches forwards from one byte after the anchor hero's position for the
// hero's key. The hero's position becomes the match or not found; a hero
// found less than 1500 bytes after the anchor becomes the anchor. progress is
// told every position tried. Returns the hero's new position.
HeroPosition findHero(FileSystem& files, const std::string& savePath, const TextTable& table,
                      SearchState& search, int hero, SearchProgress& progress,
                      std::size_t block = kSearchBlock);

// What a forward search that found the hero's key at position records: the
// hero's position and the anchor rule.
void recordHeroFound(SearchState& search, int hero, std::int64_t position);

}  // namespace dm
