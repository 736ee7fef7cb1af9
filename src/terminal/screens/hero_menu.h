// The choice of a hero or of the party's money.
#pragma once

#include <cstdint>

#include "core/savefile/search_state.h"
#include "core/text/text_table.h"
#include "terminal/console/console.h"

namespace dm {

// What the menu chose: nothing yet, a hero, or the party's money.
enum class MenuEntry { kNothing, kHero, kMoney };

struct Choice {
  std::uint8_t lastKey = 0;  // the last key read
  MenuEntry entry = MenuEntry::kNothing;
  int hero = 0;  // 1 to 13 when entry is kHero
};

// The key that picks hero 1 to 13: 1 to 9, then A to D.
std::uint8_t heroMenuKey(int hero);

// The key of the party's money.
inline constexpr std::uint8_t kMoneyKey = 'M';

// Draws the menu below the header and reads keys until a hero key, the
// money's or Esc. Every hero key is taken, whatever the list shows.
void heroMenu(Console& con, const TextTable& table, const SearchState& search, Choice& choice);

}  // namespace dm
