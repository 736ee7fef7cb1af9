#include "core/rules/level_rule.h"

namespace dm {

void applyLevelRule(const TextTable& table, int hero, HeroEdit& edit, LevelState& level) {
  HeroRecord& edited = edit.edited;
  const auto& thresholds = table.levelThresholds;
  // Level k + 1 runs from threshold k to threshold k + 1; the last match wins.
  for (std::size_t k = 1; k < thresholds.size(); ++k) {
    if (thresholds[k - 1] <= edited.experience && edited.experience < thresholds[k]) {
      level.nextLevelAt = thresholds[k];
      edited.level = static_cast<std::int16_t>(k + 1);
    }
  }
  // 16-bit arithmetic as the save's tool had it: results wrap.
  const auto gained = static_cast<std::int16_t>(edited.level - edit.read.level);
  const auto perLevel = table.pointsPerLevel[static_cast<std::size_t>(hero - 1)];
  level.pointsGained = static_cast<std::int16_t>(gained * perLevel);
  edited.skillPoints = static_cast<std::int16_t>(edit.read.skillPoints + level.pointsGained);
}

}  // namespace dm
