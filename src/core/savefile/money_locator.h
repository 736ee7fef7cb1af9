// Finding the party's money field: by the money marker, or by the balance
// the player says the party has; and writing a new balance there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/file_system.h"
#include "core/savefile/byte_search.h"
#include "core/savefile/held_save.h"
#include "core/savefile/money_state.h"
#include "core/savefile/search_progress.h"
#include "core/savefile/search_state.h"
#include "core/text/text_table.h"

namespace dm {

// Searches forwards from one byte after the lead hero's position for the
// money marker. Found: the byte 8 before the marker says how far behind the
// marker's start the field lies; money.field and money.storedBalance are set
// and the last position tried is the offset byte's. Not found: the field is
// not found, and the last position tried, where the value search starts, is
// the last one examined. Returns whether the field was found.
bool findMoneyMarker(FileSystem& files, const std::string& savePath, const TextTable& table,
                     SearchState& search, MoneyState& money, SearchProgress& progress,
                     std::size_t block = kSearchBlock);

// The lead hero scan of a fresh run and then findMoneyMarker, as the two
// leave search and money, in one pass down from the end of the save: the
// markers are noted on the way down to the lead hero's key. Returns whether
// the field was found.
bool findLeadHeroThenMoneyMarker(FileSystem& files, const std::string& savePath,
                                 const TextTable& table, SearchState& search, MoneyState& money,
                                 std::size_t block = kSearchBlock);

// The byte that says how far behind the marker's start the balance lies
// stands this many bytes before the marker.
constexpr std::int64_t kOffsetByteBack = 8;

enum class BalanceSearch { kNoStart, kFound, kNotFound };

// The value search examines no window below this position.
constexpr std::int64_t kValueSearchFloor = 11000;

// Searches backwards from the last position tried down to 11000 for the four
// bytes of money.typedBalance. kNoStart: that position was 10000 or less and
// nothing was examined. kFound: the highest match became the money field,
// its stored balance and the last position tried.
BalanceSearch findBalance(FileSystem& files, const std::string& savePath, SearchState& search,
                          MoneyState& money, SearchProgress& progress,
                          std::size_t block = kSearchBlock);

// Every position that the value search tries and finds holding the balance:
// from the last position tried down to 11000, in that order, so that the
// first is the one findBalance takes. At most `most` of them are kept;
// count tells how many there are in all. None where no value search starts.
struct BalancePlaces {
  std::vector<std::int64_t> positions;
  std::size_t count = 0;
};
BalancePlaces findEveryBalance(FileSystem& files, const std::string& savePath,
                               const SearchState& search, std::int32_t balance, std::size_t most,
                               std::size_t block = kSearchBlock);

// The bytes of the money field at position that balance changes, as far as
// they lie inside the file.
ChangeList balanceChanges(OpenFile& file, std::int64_t position, std::int32_t balance);

// Writes balance as the four bytes of the money field at position, dropping
// those past the end of the file. Returns what changed.
ChangeList writeBalance(HeldSave& save, std::int64_t position, std::int32_t balance);

// The balance as the save stores it: four bytes, little-endian.
std::array<std::uint8_t, 4> encodeBalance(std::int32_t balance);

}  // namespace dm
