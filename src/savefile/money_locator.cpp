#include "savefile/money_locator.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "files/little_endian.h"
#include "screens/progress_line.h"

namespace dm {
namespace {

// The offset byte stands this many bytes before the marker.
constexpr std::int64_t kOffsetByteBack = 8;
// A value search never starts at or below kNoValueSearch and examines no
// window below kValueSearchFloor.
constexpr std::int64_t kNoValueSearch = 10000;
constexpr std::int64_t kValueSearchFloor = 11000;

std::int32_t decodeBalance(const std::vector<std::uint8_t>& bytes) {
  return static_cast<std::int32_t>(loadLittleEndian(bytes));
}

std::array<std::uint8_t, 4> encodeBalance(std::int32_t balance) {
  std::array<std::uint8_t, 4> bytes{};
  storeLittleEndian(bytes, static_cast<std::uint32_t>(balance));
  return bytes;
}

// The first marker from first to last that has its offset byte inside the
// file. A marker nearer the start has none and passes as a miss.
std::optional<std::int64_t> findMarker(OpenSave& save, ByteView marker, std::int64_t first,
                                       std::int64_t last, ProgressLine& progress,
                                       std::size_t block) {
  const auto missed = [&](std::int64_t from, std::int64_t to) { progress.run(from, to); };
  while (first <= last) {
    const auto match = searchForward(*save.file, save.size, marker, first, last, missed, block);
    if (!match || *match >= kOffsetByteBack) return match;
    progress.show(*match);
    first = *match + 1;
  }
  return std::nullopt;
}

}  // namespace

void findmoney(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
               SearchState& s, MoneyState& m, std::size_t block) {
  std::int64_t sp = s.recad[1];
  con.clearScreen();
  const std::string& marker = lang.marker[1];
  auto& field = s.recad[kMoneyEntry];
  field = -1;
  OpenSave save = openSave(files, para);
  con.setTextColour(1);
  if (save.size > 0) {
    ProgressLine progress(con, lang.searchforacc);
    // The last position examined is the one whose bytes reach the end.
    const std::int64_t first = sp + 1;
    const std::int64_t last = std::max(first, save.size - std::ssize(marker));
    const auto match = findMarker(save, bytesOf(marker), first, last, progress, block);
    sp = last;
    if (match) {
      sp = *match - kOffsetByteBack;
      const std::uint8_t offset = readPadded(*save.file, sp, 1)[0];
      field = static_cast<std::int32_t>(*match + offset);
      m.smoney = decodeBalance(readPadded(*save.file, field, 4));
      progress.show(sp);
    }
  }
  s.sp = static_cast<std::int32_t>(sp);
  if (field > 0) m.mf = 1;
  if (field < 0) m.mf = 0;
  save.file->close();
}

void writeBalance(FileSystem& files, const std::string& para, std::int32_t position,
                  std::int32_t balance) {
  auto file = files.open(para, Access::kReadWrite);
  writeInside(*file, position, encodeBalance(balance));
  file->sync();
  file->close();
}

ValueSearch valueSearch(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                        SearchState& s, MoneyState& m, std::size_t block) {
  OpenSave save = openSave(files, para);
  const std::int64_t first = s.sp;
  if (first <= kNoValueSearch) {
    save.file->close();
    return ValueSearch::kNoStart;
  }
  // Each position shows before it is compared.
  ProgressLine progress(con, lang.searchforacc);
  const std::int64_t last = std::min(first, kValueSearchFloor);
  const auto needle = encodeBalance(m.money);
  const auto match = searchBackward(
      *save.file, save.size, needle, first, last,
      [&](std::int64_t from, std::int64_t to) { progress.run(from, to); }, block);
  ValueSearch result = ValueSearch::kNotFound;
  if (match) {
    progress.show(*match);
    s.sp = static_cast<std::int32_t>(*match);
    s.recad[kMoneyEntry] = s.sp;
    m.mf = 1;
    m.smoney = m.money;
    result = ValueSearch::kFound;
  } else {
    s.sp = static_cast<std::int32_t>(last - 1);
  }
  save.file->close();
  return result;
}

}  // namespace dm
