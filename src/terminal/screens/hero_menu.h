// The choice of a hero or of the party's money.
#pragma once

#include <cstdint>

#include "core/savefile/search_state.h"
#include "core/text/text_table.h"
#include "terminal/console/console.h"

namespace dm {

// What the menu chose: nothing yet, a hero 1 to 13, or the money.
constexpr int kNoChoice = 0;
constexpr int kMoneyChoice = 14;

struct Choice {
  std::uint8_t lastKey = 0;  // the last key read
  int entry = kNoChoice;
};

// Draws the menu below the header and reads keys until a hero key, "M" or
// Esc. Every hero key is taken, whatever the list shows.
void heroMenu(Console& con, const TextTable& table, const SearchState& search, Choice& choice);

}  // namespace dm
