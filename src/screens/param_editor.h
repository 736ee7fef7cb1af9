// The screen on which one hero's values are changed.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "savefile/hero_block.h"
#include "screens/level_rule.h"
#include "text/language.h"

namespace dm {

// Edits block.newcrecord of hero i (1 to 13) until Enter or Esc, which it
// returns. Key 9 sets crecord.per for the rest of the run.
std::uint8_t paramenu(Console& con, const Ls& lang, int i, HeroBlock& block, LevelState& level);

}  // namespace dm
