// The keys of the menus: one key as the menus compare it.
#pragma once

#include <cstdint>

#include "terminal/console/console.h"

namespace dm {

// Reads one key of a menu: ASCII letters come in upper case, and a Cyrillic
// letter as the Latin letter on the same key of the Russian layout (so that
// a player with that layout on can choose). A key without a character (a
// function or cursor key, an Alt key) arrives as 0 and a scan code; both are
// taken and it gives kNoCharacter, which no menu lists.
std::uint8_t readMenuKey(Console& con);

// What readMenuKey makes of the character of a key.
std::uint8_t menuCharacter(std::uint8_t key);

inline constexpr std::uint8_t kNoCharacter = 0;

}  // namespace dm
