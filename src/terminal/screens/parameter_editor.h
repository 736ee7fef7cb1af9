// The screen on which one hero's values are changed.
#pragma once

#include <cstdint>

#include "core/rules/level_rule.h"
#include "core/savefile/hero_block.h"
#include "core/text/text_table.h"
#include "terminal/console/console.h"

namespace dm {

// Edits edit.edited of hero 1 to 13 until Enter or Esc, which it returns.
// Key 9 grants the talent in edit.read for the rest of the run.
std::uint8_t parameterEditor(Console& con, const TextTable& table, int hero, HeroEdit& edit,
                             LevelState& level);

}  // namespace dm
