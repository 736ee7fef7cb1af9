#include "core/rules/level_rule.h"

namespace dm {

LevelOutcome applyLevelRule(const TextTable& table, int hero, const HeroRecord& read,
                            std::int32_t experience, const LevelOutcome& before) {
  LevelOutcome outcome = before;
  const auto& thresholds = table.levelThresholds;
  for (std::size_t k = 1; k < thresholds.size(); ++k) {
    if (thresholds[k - 1] <= experience && experience < thresholds[k]) {
      outcome.nextLevelAt = thresholds[k];
      outcome.level = static_cast<std::int16_t>(k + 1);
    }
  }
  // The save keeps the points in one byte; the rule's arithmetic is the
  // 16 bits of the record, and it wraps rather than fails.
  const auto levelsGained = static_cast<std::int16_t>(outcome.level - read.level);
  const auto perLevel = table.pointsPerLevel[static_cast<std::size_t>(hero - 1)];
  outcome.pointsGained = static_cast<std::int16_t>(levelsGained * perLevel);
  outcome.skillPoints = static_cast<std::int16_t>(read.skillPoints + outcome.pointsGained);
  return outcome;
}

}  // namespace dm
