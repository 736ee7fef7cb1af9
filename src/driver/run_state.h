// Everything one run of the editor remembers, grouped by the part that owns it.
#pragma once

#include <string>

#include "savefile/hero_block.h"
#include "savefile/money_state.h"
#include "savefile/search_state.h"
#include "savefile/slot_catalogue.h"
#include "screens/hero_menu.h"
#include "screens/level_rule.h"
#include "text/language.h"

namespace dm {

struct RunState {
  // Text tables: both as read, and the current one.
  Langdat langd;
  Ls lang;
  // Save file access.
  SlotCatalogue slots;
  SearchState search;
  HeroBlock hero;
  MoneyState money;
  // Screens.
  LevelState level;
  // Driver: the last key and choice, and the chosen save's file name.
  Choice choice;
  std::string para;
};

}  // namespace dm
