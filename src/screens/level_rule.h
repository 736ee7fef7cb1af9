// Level, next-level experience and points that follow from the experience.
#pragma once

#include <cstdint>

#include "savefile/hero_block.h"
#include "text/language.h"

namespace dm {

struct LevelState {
  std::int32_t ne = 0;   // experience at which the next level begins; kept across heroes
  std::int16_t pts = 0;  // points the level change brings
};

// Derives ne, newcrecord.lev and newcrecord.pts for hero i (1 to 13) from
// newcrecord.exp. No matching interval keeps the previous level and ne.
void levelrule(const Ls& lang, int i, HeroBlock& block, LevelState& level);

}  // namespace dm
