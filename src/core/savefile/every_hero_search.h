// Finding every hero of the table at once: what a fresh run of the editor
// finds when the heroes are chosen one after the other in menu order, in one
// pass over the save wherever the searches allow it.
#pragma once

#include <cstddef>
#include <string>

#include "core/files/file_system.h"
#include "core/savefile/byte_search.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/search_state.h"
#include "core/text/text_table.h"

namespace dm {

// How much the search reads at a time and keeps; the tests make both small.
struct EveryHeroSearchSizes {
  std::size_t block = kSearchBlock;  // marker positions looked at per read
  // Every occurrence of a key this far above its lowest one is kept, and
  // the next: the anchor, which moves less than 1500 bytes at a time for
  // each hero, never leaves that stretch, so that one pass is enough.
  std::size_t noteReach = static_cast<std::size_t>(kHeroes * kAnchorReach);
};

// The lead hero scan, then the forward search for each listed hero (1 to
// listedHeroCount) that is not found yet, in menu order, anchor rule
// included. Every hero's position and the anchor hero come out as those
// searches leave them; lastPositionTried need not (the money marker scan,
// the one search that may follow and read it, sets it anew).
//
// One pass goes down from the end of the save through every occurrence of
// the hero marker that may end a key (one of the identifiers' last bytes in
// front of it) and notes, for every key, the first occurrences above the
// lead hero's key (which ends the pass). The forward searches take their
// matches from those notes; only when the anchor moves past all the notes of
// a key (which the notes' reach rules out unless a test makes it small) does
// a second pass go forwards from the new start. A marker shorter than two
// bytes leaves nothing to scan for: then the searches run one after the
// other.
SearchState findEveryHero(FileSystem& files, const std::string& savePath, const TextTable& table,
                          const EveryHeroSearchSizes& sizes = {});

}  // namespace dm
