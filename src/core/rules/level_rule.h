// Level, next-level experience and points that follow from the experience.
#pragma once

#include <cstdint>

#include "core/rules/hero_record.h"
#include "core/text/text_table.h"

namespace dm {

struct LevelOutcome {
  std::int16_t level = 0;
  // The experience at which the next level begins.
  std::int32_t nextLevelAt = 0;
  std::int16_t pointsGained = 0;  // what the level change brings
  std::int16_t skillPoints = 0;   // the points read, with those gained
};

// What the rule gives hero 1 to 13 of the table for an experience. Level k + 1
// runs from threshold k up to threshold k + 1, the last interval that holds
// the experience winning; an experience in none keeps the level and the
// next-level experience it had before (before.level, before.nextLevelAt).
// Points always count from the values read, in 16-bit arithmetic that wraps.
LevelOutcome applyLevelRule(const TextTable& table, int hero, const HeroRecord& read,
                            std::int32_t experience, const LevelOutcome& before);

}  // namespace dm
