// Everything one run of the editor remembers, grouped by the part that owns it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/rules/hero_edit_session.h"
#include "core/savefile/held_save.h"
#include "core/savefile/money_state.h"
#include "core/savefile/search_state.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/language_file.h"
#include "terminal/screens/hero_menu.h"

namespace dm {

// One write of the run, for the lines after the farewell.
struct WriteRecord {
  std::string what;  // "hero 3 Rowan written", "balance written at 24223" (UTF-8)
  std::size_t bytesChanged = 0;
};

struct RunState {
  // Text tables: both as read, and the one chosen on the language screen.
  LanguageFile tables;
  TextTable table;
  // Save file access.
  SlotCatalogue slots;
  SearchState search;
  MoneyState money;
  // Game rules: what one hero's edit leaves for the next (the talent, the
  // next level's experience).
  EditCarry heroEdits;
  // Driver: the folder of the saves and whether a backup is kept (the
  // program's options), the last key and choice, the chosen save held from
  // the slot key on, and what the run wrote.
  std::string saveFolder = ".";
  bool keepBackup = true;
  Choice choice;
  std::unique_ptr<HeldSave> save;
  std::vector<WriteRecord> writes;
};

}  // namespace dm
