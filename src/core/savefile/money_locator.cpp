/*
 * Locates the balance in a save and changes it. findMoneyMarker goes forwards from the lead hero;
 * findBalance goes backwards from the lastPositionTried that the marker search leaves in
 * SearchState, so it needs that search to have run first. Both put what they find into MoneyState.
 * The two change functions take a plain position instead and compare stored with wanted bytes
 * before a write.
 */
#include "core/savefile/money_locator.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/files/little_endian.h"

namespace dm {
namespace {

// A value search never starts at or below this position.
constexpr std::int64_t kNoValueSearch = 10000;

// The first marker from first to last that has its offset byte inside the
// file. A marker nearer the start has none and passes as a miss.
std::optional<std::int64_t> firstMarker(SearchedSave& save, ByteView marker, std::int64_t first,
                                        std::int64_t last, SearchProgress& progress,
                                        std::size_t block) {
  // A match at 5 has no byte 8 places before it, so the search resumes at 6, one past the match
  // rather than past the whole marker.
  while (first <= last) {
    const auto match = searchForward(*save.file, save.size, marker, first, last, progress, block);
    if (!match || *match >= kOffsetByteBack) return match;
    progress.reached(*match);
    first = *match + 1;
  }
  return std::nullopt;
}

}  // namespace

std::array<std::uint8_t, 4> encodeBalance(std::int32_t balance) {
  // The cast keeps the bit pattern: 1000 gives E8 03 00 00, and -1 gives four FF bytes.
  std::array<std::uint8_t, 4> bytes{};
  storeLittleEndian(bytes, static_cast<std::uint32_t>(balance));
  return bytes;
}

bool findMoneyMarker(FileSystem& files, const std::string& savePath, const TextTable& table,
                     SearchState& search, MoneyState& money, SearchProgress& progress,
                     std::size_t block) {
  // origin() is -1 after a failed hero search, so the scan then starts at 0; for a hero found at
  // 500 it starts at 501.
  const std::int64_t leadHero = search.hero(1).origin();
  std::int64_t lastTried = leadHero;
  const std::string& marker = table.moneyMarker;
  // Reset first, so a field found earlier does not outlive a miss. storedBalance keeps its old
  // value then.
  money.field = MoneyField::notFound();
  SearchedSave save = openForSearch(files, savePath);
  if (save.size > 0) {
    // The last position examined is the one whose bytes reach the end.
    const std::int64_t first = leadHero + 1;
    // With 100 bytes and a marker of 10, last is 90. The max leaves one position to examine when
    // the hero lies closer to the end than that.
    const std::int64_t last = std::max(first, save.size - std::ssize(marker));
    const auto match = firstMarker(save, bytesOf(marker), first, last, progress, block);
    lastTried = last;
    if (match) {
      // For a match at 600 the offset byte is at 592; if it holds 40, the field is at 640. Being
      // one unsigned byte, it can only point 0 to 255 bytes onwards.
      lastTried = *match - kOffsetByteBack;
      const std::uint8_t offset = readPadded(*save.file, lastTried, 1)[0];
      const std::int64_t field = *match + offset;
      money.field = MoneyField::foundAt(field);
      money.storedBalance = loadInt32(readPadded(*save.file, field, 4));
      progress.reached(lastTried);
    }
  }
  search.lastPositionTried = lastTried;
  save.file->close();
  return money.field.found();
}

BalanceSearch findBalance(FileSystem& files, const std::string& savePath, SearchState& search,
                          MoneyState& money, SearchProgress& progress, std::size_t block) {
  SearchedSave save = openForSearch(files, savePath);
  // A start from 10001 to 10999 is already below the floor, so last equals first and only that
  // position is searched.
  const std::int64_t first = search.lastPositionTried;
  if (first <= kNoValueSearch) {
    save.file->close();
    return BalanceSearch::kNoStart;
  }
  // Each position shows before it is compared.
  const std::int64_t last = std::min(first, kValueSearchFloor);
  const auto needle = encodeBalance(money.typedBalance);
  const auto match = searchBackward(*save.file, save.size, needle, first, last, progress, block);
  BalanceSearch result = BalanceSearch::kNotFound;
  if (match) {
    progress.reached(*match);
    search.lastPositionTried = *match;
    money.field = MoneyField::foundAt(*match);
    // The match was made on these very four bytes, so the typed balance is the stored one and
    // needs no read.
    money.storedBalance = money.typedBalance;
    result = BalanceSearch::kFound;
  } else {
    // The next call goes on below this range: after a miss down to 11000 it tries 10999 alone.
    // money.field is left as it was.
    search.lastPositionTried = last - 1;
  }
  save.file->close();
  return result;
}

ChangeList balanceChanges(OpenFile& file, std::int64_t position, std::int32_t balance) {
  // In a file of 102 bytes, position 100 leaves 2 bytes inside. A negative position would clamp to
  // 4, hence its own test below.
  const std::int64_t inside = std::clamp<std::int64_t>(file.size() - position, 0, 4);
  if (position < 0 || inside == 0) return {};
  const auto count = static_cast<std::size_t>(inside);
  const auto wanted = encodeBalance(balance);
  const std::vector<std::uint8_t> now = readPadded(file, position, 4);
  ByteChange change{position,
                    "balance",
                    {now.begin(), now.begin() + static_cast<std::ptrdiff_t>(count)},
                    {wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(count)},
                    loadInt32(now),
                    balance};
  // Equal bytes give an empty list, so a balance that is already there counts as no change.
  if (change.before == change.after) return {};
  return {change};
}

ChangeList writeBalance(HeldSave& save, std::int64_t position, std::int32_t balance) {
  ChangeList changes = balanceChanges(save.heldFile(), position, balance);
  save.write(changes);
  return changes;
}

}  // namespace dm
