// The party's money: found by its marker or by its value, then overwritten.
#pragma once

#include <string>

#include "console/console.h"
#include "files/file_system.h"
#include "savefile/money_state.h"
#include "savefile/search_state.h"
#include "text/language.h"

namespace dm {

// The whole visit of the money editor; it always ends back at the hero menu.
void moneyEditor(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                 SearchState& search, MoneyState& money);

}  // namespace dm
