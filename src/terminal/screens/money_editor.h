// The party's money: found by its marker or by its value, then overwritten.
#pragma once

#include <string>

#include "core/savefile/held_save.h"
#include "core/savefile/money_state.h"
#include "core/savefile/search_state.h"
#include "core/text/text_table.h"
#include "terminal/console/console.h"

namespace dm {

// The whole visit of the money editor; it always ends back at the hero menu.
// Returns what the new balance changed in the save, if one was written.
ChangeList moneyEditor(Console& con, HeldSave& save, const TextTable& table, SearchState& search,
                       MoneyState& money);

}  // namespace dm
