// Finding the party's money field: by the money marker, or by the balance
// the user says the party has.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"
#include "files/file_system.h"
#include "savefile/byte_search.h"
#include "savefile/money_state.h"
#include "savefile/search_state.h"
#include "text/language.h"

namespace dm {

// Searches forwards from one byte after the lead hero's position for the
// money marker. Found: the byte 8 before the marker says how far behind the
// marker's start the field lies; s.recad[kMoneyEntry] gets the field's
// position, m.smoney its balance and m.mf 1. Not found: the entry is -1, mf
// 0, and s.sp the last position examined, where the value search starts.
void findmoney(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
               SearchState& s, MoneyState& m, std::size_t block = kSearchBlock);

enum class ValueSearch { kNoStart, kFound, kNotFound };

// Searches backwards from s.sp down to 11000 for the four bytes of m.money.
// kNoStart: s.sp was 10000 or less and nothing was examined. kFound: the
// highest match became the money field (recad, mf, smoney) and s.sp.
ValueSearch valueSearch(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                        SearchState& s, MoneyState& m, std::size_t block = kSearchBlock);

// Writes balance as the four bytes of the money field at position, dropping
// those past the end of the file, and flushes the save to disk.
void writeBalance(FileSystem& files, const std::string& para, std::int32_t position,
                  std::int32_t balance);

}  // namespace dm
