// Finding heroes in a save by their search keys: the lead hero scan that
// runs once after the save is chosen, and the forward search for a hero
// chosen in the hero menu.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"
#include "files/file_system.h"
#include "savefile/byte_search.h"
#include "savefile/search_state.h"
#include "text/language.h"

namespace dm {

// Hero k's (1 to 13) search key: its identifier followed by the hero marker.
std::string searchKey(const Ls& lang, int hero);

// Searches backwards from 30 bytes before the end of the save for the lead
// hero's key; the last occurrence there becomes s.recad[1], which otherwise
// stays as it was. Shows each position passed on the progress line.
void leadHeroScan(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                  SearchState& s, std::size_t block = kSearchBlock);

// Searches forwards from one byte after the anchor hero's position for hero
// b's key: s.recad[b] becomes its position or -1, a hero found less than 1500
// bytes after the anchor becomes the anchor, s.sp is the last position tried.
void findperson(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                SearchState& s, int b, std::size_t block = kSearchBlock);

}  // namespace dm
