// Level, next-level experience and points that follow from the experience.
#pragma once

#include <cstdint>

#include "core/savefile/hero_block.h"
#include "core/text/text_table.h"

namespace dm {

struct LevelState {
  // The experience at which the next level begins; kept across heroes, as
  // no interval that matches leaves it as it was.
  std::int32_t nextLevelAt = 0;
  std::int16_t pointsGained = 0;  // what the level change brings
};

// Derives level.nextLevelAt, edit.edited.level and edit.edited.skillPoints
// for hero 1 to 13 from edit.edited.experience. An experience in no interval
// of the thresholds keeps the previous level and next-level experience.
void applyLevelRule(const TextTable& table, int hero, HeroEdit& edit, LevelState& level);

}  // namespace dm
