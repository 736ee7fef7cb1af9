#include "screens/level_rule.h"

namespace dm {

void levelrule(const Ls& lang, int i, HeroBlock& block, LevelState& level) {
  Crec& edited = block.newcrecord;
  for (int k = 1; k <= 12; ++k) {
    if (lang.lcap[k - 1] <= edited.exp && edited.exp < lang.lcap[k]) {
      level.ne = lang.lcap[k];
      edited.lev = static_cast<std::int16_t>(k + 1);
    }
  }
  // 16-bit arithmetic as the save's tool had it: results wrap.
  const auto gained = static_cast<std::int16_t>(edited.lev - block.crecord.lev);
  level.pts = static_cast<std::int16_t>(gained * lang.spts[i - 1]);
  edited.pts = static_cast<std::int16_t>(block.crecord.pts + level.pts);
}

}  // namespace dm
