#include "core/savefile/money_locator.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/files/little_endian.h"
#include "core/savefile/hero_locator.h"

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

// The money field the marker at match points to, with the balance it
// holds; returns the position of the marker's offset byte, the last the
// marker scan examines.
std::int64_t recordMarkerAt(SearchedSave& save, std::int64_t match, MoneyState& money) {
  const std::int64_t offsetAt = match - kOffsetByteBack;
  const std::int64_t field = match + readPadded(*save.file, offsetAt, 1)[0];
  money.field = MoneyField::foundAt(field);
  money.storedBalance = loadInt32(readPadded(*save.file, field, 4));
  return offsetAt;
}

// Where the marker scan, from the lead hero's position, finds the marker,
// and what it records.
void recordMarkerScan(SearchedSave& save, std::int64_t markerLength,
                      std::optional<std::int64_t> match, SearchState& search, MoneyState& money) {
  const std::int64_t first = search.hero(1).origin() + 1;
  search.lastPositionTried = std::max(first, save.size - markerLength);
  money.field = MoneyField::notFound();
  if (match) search.lastPositionTried = recordMarkerAt(save, *match, money);
}

// The pass down: block by block, the last lead hero key that the lead scan
// may take, and below it... the lowest marker with its offset byte inside
// the file, which is the first the marker scan meets above the key.
class LeadThenMarker {
 public:
  LeadThenMarker(SearchedSave& save, ByteView leadKey, ByteView marker, std::size_t block)
      : save_(save),
        leadKey_(leadKey),
        marker_(marker),
        step_(std::max<std::int64_t>(static_cast<std::int64_t>(block), 1)) {}

  // The lead hero's key and the marker the marker scan finds above it.
  std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> run() {
    const auto reader = save_.file->scanReader(save_.size, ScanDirection::kBackward);
    const std::int64_t leadTop = save_.size - kLeadScanMargin;
    const std::int64_t markerTop = save_.size - std::ssize(marker_);
    const std::int64_t tail = std::max(std::ssize(leadKey_), std::ssize(marker_));
    std::optional<std::int64_t> lowestMarker;
    for (std::int64_t hi = std::max(leadTop, markerTop); hi >= 0;) {
      const std::int64_t lo = std::max<std::int64_t>(0, hi - step_ + 1);
      const ByteView bytes = reader->bytes(lo, static_cast<std::size_t>(hi - lo + tail));
      const auto lead = lastIn(bytes, lo, leadKey_, lo, std::min(hi, leadTop));
      const std::int64_t markersFrom = std::max({lo, kOffsetByteBack, lead ? *lead + 1 : 0});
      const auto marker = firstIn(bytes, lo, marker_, markersFrom, std::min(hi, markerTop));
      if (marker) lowestMarker = marker;
      if (lead) return {lead, lowestMarker};
      hi = lo - 1;
    }
    return {std::nullopt, lowestMarker};
  }

 private:
  // The last (first) position from `from` to `to` at which needle lies in
  // bytes, which start at position base.
  static std::optional<std::int64_t> lastIn(ByteView bytes, std::int64_t base, ByteView needle,
                                            std::int64_t from, std::int64_t to) {
    if (to < from) return std::nullopt;
    const auto stretch = bytes.subspan(static_cast<std::size_t>(from - base),
                                       static_cast<std::size_t>(to - from) + needle.size());
    const std::size_t at = findLast(stretch, needle);
    if (at == kNoMatch) return std::nullopt;
    return from + static_cast<std::int64_t>(at);
  }
  static std::optional<std::int64_t> firstIn(ByteView bytes, std::int64_t base, ByteView needle,
                                             std::int64_t from, std::int64_t to) {
    if (to < from) return std::nullopt;
    const auto stretch = bytes.subspan(static_cast<std::size_t>(from - base),
                                       static_cast<std::size_t>(to - from) + needle.size());
    const std::size_t at = findFirst(stretch, needle);
    if (at == kNoMatch) return std::nullopt;
    return from + static_cast<std::int64_t>(at);
  }

  SearchedSave& save_;
  ByteView leadKey_;
  ByteView marker_;
  std::int64_t step_;
};

}  // namespace

bool findLeadHeroThenMoneyMarker(FileSystem& files, const std::string& savePath,
                                 const TextTable& table, SearchState& search, MoneyState& money,
                                 std::size_t block) {
  const std::string leadKey = heroSearchKey(table, 1);
  const std::string& marker = table.moneyMarker;
  search = SearchState{};
  SearchedSave save = openForSearch(files, savePath);
  // A lead key that reaches the margin is tried at one position, an empty
  // marker matches at once: the two searches cost little one after the
  // other.
  if (std::ssize(leadKey) >= kLeadScanMargin || marker.empty() || save.size < kLeadScanMargin) {
    save.file->close();
    NoProgress quiet;
    findLeadHero(files, savePath, table, search, quiet, block);
    return findMoneyMarker(files, savePath, table, search, money, quiet, block);
  }
  const auto [lead, match] = LeadThenMarker(save, bytesOf(leadKey), bytesOf(marker), block).run();
  if (lead) search.hero(1) = HeroPosition::foundAt(*lead);
  recordMarkerScan(save, std::ssize(marker), match, search, money);
  save.file->close();
  return money.field.found();
}

std::array<std::uint8_t, 4> encodeBalance(std::int32_t balance) {
  // The cast keeps the bit pattern: 1000 gives E8 03 00 00, and -1 gives four FF bytes.
  std::array<std::uint8_t, 4> bytes{};
  storeLittleEndian(bytes, static_cast<std::uint32_t>(balance));
  return bytes;
}

bool findMoneyMarker(FileSystem& files, const std::string& savePath, const TextTable& table,
                     SearchState& search, MoneyState& money, SearchProgress& progress,
                     std::size_t block) {
  const std::int64_t leadHero = search.hero(1).origin();
  std::int64_t lastTried = leadHero;
  const std::string& marker = table.moneyMarker;
  money.field = MoneyField::notFound();
  SearchedSave save = openForSearch(files, savePath);
  if (save.size > 0) {
    // The last position examined is the one whose bytes reach the end.
    const std::int64_t first = leadHero + 1;
    const std::int64_t last = std::max(first, save.size - std::ssize(marker));
    const auto match = firstMarker(save, bytesOf(marker), first, last, progress, block);
    lastTried = last;
    if (match) {
      lastTried = recordMarkerAt(save, *match, money);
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

BalancePlaces findEveryBalance(FileSystem& files, const std::string& savePath,
                               const SearchState& search, std::int32_t balance, std::size_t most,
                               std::size_t block) {
  SearchedSave save = openForSearch(files, savePath);
  BalancePlaces places;
  const std::int64_t first = search.lastPositionTried;
  if (first > kNoValueSearch) {
    const std::int64_t last = std::min(first, kValueSearchFloor);
    const auto needle = encodeBalance(balance);
    const auto width = static_cast<std::int64_t>(needle.size());
    const auto reader = save.file->scanReader(save.size, ScanDirection::kBackward);
    for (std::int64_t top = first; top >= last;) {
      const std::int64_t bottom =
          std::max(last, top - static_cast<std::int64_t>(std::max<std::size_t>(block, 1)) + 1);
      // The windows that start at bottom to top, the bytes past the end of
      // the file read as 0, as the value search reads them.
      const ByteView bytes = reader->bytes(bottom, static_cast<std::size_t>(top - bottom + width));
      for (std::size_t end = bytes.size();;) {
        const std::size_t at = findLast(bytes.first(end), needle);
        if (at == kNoMatch) break;
        if (places.positions.size() < most) {
          places.positions.push_back(bottom + static_cast<std::int64_t>(at));
        }
        ++places.count;
        // Windows that overlap this one count too.
        end = at + needle.size() - 1;
      }
      top = bottom - 1;
    }
  }
  save.file->close();
  return places;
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
