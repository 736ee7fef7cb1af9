// Everything one run of the editor remembers, grouped by the part that owns it.
#pragma once

#include <memory>

#include "core/rules/level_rule.h"
#include "core/savefile/chosen_save.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/money_state.h"
#include "core/savefile/search_state.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/language_file.h"
#include "terminal/screens/hero_menu.h"

namespace dm {

struct RunState {
  // Text tables: both as read, and the one chosen on the language screen.
  LanguageFile tables;
  TextTable table;
  // Save file access.
  SlotCatalogue slots;
  SearchState search;
  HeroEdit hero;
  MoneyState money;
  // Game rules.
  LevelState level;
  // Driver: the last key and choice, and the chosen save, held from the
  // slot key on.
  Choice choice;
  std::unique_ptr<ChosenSave> save;
};

}  // namespace dm
