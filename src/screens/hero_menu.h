// The choice of a hero or of the party's money.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "savefile/search_state.h"
#include "text/language.h"

namespace dm {

struct Choice {
  std::uint8_t kp = 0;  // the last key read
  std::int16_t i = 0;   // 0 none, 1 to 13 a hero, 14 the money
};

// Draws the menu below the header and reads keys until a hero key, "M" or
// Esc. Every hero key is taken, whatever the list shows.
void heromenu(Console& con, const Ls& lang, const SearchState& search, Choice& choice);

// The upper-case form of an ASCII letter; other bytes stay as they are.
std::uint8_t upper(std::uint8_t key);

}  // namespace dm
