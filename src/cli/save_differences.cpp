/*
 * Compares two open files byte by byte and tells their differences as runs, each named by what a
 * save's layout has there. layoutOf() searches the save for its heroes and money field and sorts
 * their places by offset. forEachDifference() looks up each differing byte in that layout and
 * feeds it to a RunMaker, which passes a finished run to the caller's callback. The remaining
 * functions turn one run into table text or JSON, so nothing here has to hold all the differences
 * at once.
 */
#include "cli/save_differences.h"

#include <algorithm>

#include "cli/change_report.h"
#include "cli/hero_report.h"
#include "cli/text_table_output.h"
#include "core/files/little_endian.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/money_locator.h"
#include "core/text/utf8.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// Unknown bytes that differ are told in runs of at most this many.
constexpr std::size_t kUnknownRun = 8;

// Gathers the differing bytes into runs and hands each on once it is whole.
class RunMaker {
 public:
  RunMaker(OpenFile& a, OpenFile& b, const std::function<void(const DifferingRun&)>& each)
      : a_(a), b_(b), each_(each) {}
  // Offsets must come in rising order. A run goes on while the next byte is adjacent and in the
  // same place; unknown bytes also stop at kUnknownRun. If the unknown bytes 100 to 109 all
  // differ, they give a run of 8 at 100 and one of 2 at 108. An equal byte in between ends a run,
  // so a balance whose first and third bytes differ is told twice, each time with its whole
  // values.
  void differ(std::int64_t offset, const NamedPlace* place, std::uint8_t a, std::uint8_t b) {
    const bool joins = !run_.before.empty() && run_.offset + std::ssize(run_.before) == offset &&
                       run_.place == place &&
                       (place != nullptr || run_.before.size() < kUnknownRun);
    if (!joins) flush();
    if (run_.before.empty()) {
      run_.offset = offset;
      run_.place = place;
    }
    run_.before.push_back(a);
    run_.after.push_back(b);
  }
  void flush() {
    // Nothing gathered yet, as at the first differing byte or after two equal files.
    if (run_.before.empty()) return;
    if (run_.place != nullptr) {
      const auto size = static_cast<std::size_t>(run_.place->width);
      // Read from the start of the place, not of the run: a run may begin in the middle of a value
      // or cover only part of it.
      run_.valueBefore = run_.place->value(readPadded(a_, run_.place->offset, size));
      run_.valueAfter = run_.place->value(readPadded(b_, run_.place->offset, size));
    }
    each_(run_);
    // An empty before is what marks that no run is open.
    run_ = {};
  }

 private:
  OpenFile& a_;
  OpenFile& b_;
  // Kept by reference, so the callback must outlive the RunMaker.
  const std::function<void(const DifferingRun&)>& each_;
  DifferingRun run_;
};

}  // namespace

std::string NamedPlace::fieldName() const {
  // A place without a field is the money field.
  return field != nullptr ? snakeName(*field) : "balance";
}

std::string NamedPlace::subject() const {
  return hero == 0 ? fieldName() : heroLabel(hero, name) + " " + fieldName();
}

void NamedPlace::addTo(Json& object) const {
  if (hero != 0) {
    object["hero"] = hero;
    object["name"] = name;
  }
  object["field"] = fieldName();
}

// Takes the bytes of the whole place, from its first one on.
std::int64_t NamedPlace::value(std::span<const std::uint8_t> bytes) const {
  return field != nullptr ? placeValue(*field, bytes) : loadInt32(bytes);
}

// Needed after the last add(), since at() searches by halves.
void SaveLayout::sort() {
  std::sort(places_.begin(), places_.end(),
            [](const NamedPlace& a, const NamedPlace& b) { return a.offset < b.offset; });
}

// The last place that begins at or before offset is the only candidate, which holds as long as
// places do not overlap. With places at 100 (2 bytes) and 104 (4 bytes), 101 gives the first, 102
// gives null and 105 the second. The pointer leads into the layout, which must therefore outlive
// the runs that carry it.
const NamedPlace* SaveLayout::at(std::int64_t offset) const {
  auto after = std::upper_bound(places_.begin(), places_.end(), offset,
                                [](std::int64_t o, const NamedPlace& p) { return o < p.offset; });
  // The layout is empty, or offset lies before its first place.
  if (after == places_.begin()) return nullptr;
  const NamedPlace& place = *--after;
  return offset < place.offset + place.width ? &place : nullptr;
}

SaveLayout layoutOf(FileSystem& files, const std::string& path, const TextTable& table) {
  // The money field where money finds it, in a run of its own.
  MoneyState money;
  SearchState search;
  std::optional<std::int64_t> moneyField;
  if (findMoneyMarkerAsAFreshRun(files, path, table, search, money)) {
    moneyField = money.field.position();
  }
  return layoutOf(files, path, table, moneyField);
}

SaveLayout layoutOf(FileSystem& files, const std::string& path, const TextTable& table,
                    std::optional<std::int64_t> moneyField) {
  SaveLayout layout;
  SaveSearches searches(files, path, table);
  for (const HeroReport& report : searches.listedHeroes()) {
    // The bytes of a hero not found stay unknown.
    if (!report.session) continue;
    for (const HeroBlockPlace& place : heroBlockPlaces()) {
      layout.add(
          {report.base + place.offset, place.width(), report.hero, report.name, place.field});
    }
  }
  // Hero 0 and a null field mark the balance, four bytes wide.
  if (moneyField) layout.add({*moneyField, 4, 0, {}, nullptr});
  layout.sort();
  return layout;
}

// Looks at the first common bytes only; a difference in size is left to the caller.
void forEachDifference(OpenFile& a, OpenFile& b, std::int64_t common, const SaveLayout& layout,
                       const std::function<void(const DifferingRun&)>& each) {
  RunMaker runs(a, b, each);
  // Pieces of 1 MiB: 2,500,000 common bytes are read as two full pieces and one of 402,848.
  std::vector<std::uint8_t> pieceA(std::size_t{1} << 20);
  std::vector<std::uint8_t> pieceB(pieceA.size());
  for (std::int64_t at = 0; at < common;) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(common - at, static_cast<std::int64_t>(pieceA.size())));
    // Only what both reads delivered can be compared.
    const std::size_t got = std::min(a.readAt(at, std::span(pieceA).first(want)),
                                     b.readAt(at, std::span(pieceB).first(want)));
    for (std::size_t k = 0; k < got; ++k) {
      if (pieceA[k] == pieceB[k]) continue;
      const std::int64_t offset = at + static_cast<std::int64_t>(k);
      runs.differ(offset, layout.at(offset), pieceA[k], pieceB[k]);
    }
    if (got < want) break;  // a file grew shorter while it was read
    at += static_cast<std::int64_t>(got);
  }
  // After the loop, not after each piece, so that a run can go on across the border of two pieces.
  runs.flush();
}

std::string runSubject(const DifferingRun& run) {
  return run.place != nullptr ? run.place->subject() : "unknown";
}

std::string runChange(const DifferingRun& run) {
  if (run.place == nullptr) return hex(run.before) + " -> " + hex(run.after);
  return changeText(run.valueBefore, run.valueAfter, run.before, run.after);
}

Json runJson(const DifferingRun& run) {
  Json change = {{"offset", run.offset}};
  if (run.place != nullptr) {
    run.place->addTo(change);
  } else {
    change["field"] = "unknown";
  }
  // These are the differing bytes alone, while the values below are those of the whole place.
  change["old"] = hex(run.before);
  change["new"] = hex(run.after);
  if (run.place != nullptr) {
    change["old_value"] = run.valueBefore;
    change["new_value"] = run.valueAfter;
  }
  return change;
}

void DifferenceTable::add(const DifferingRun& run) {
  // The heading waits for the first difference, so equal files print no table.
  if (count_ == 0) printRow("OFFSET", "WHAT", "CHANGE");
  printRow(std::to_string(run.offset), runSubject(run), runChange(run));
  ++count_;
}

// Streamed, so the columns have widths of their own instead of the widest
// cell's; a change that would pass the width goes on a line of its own
// below.
void DifferenceTable::printRow(const std::string& offset, const std::string& what,
                               const std::string& change) {
  constexpr std::size_t kOffsetWidth = 9;
  constexpr std::size_t kWhatWidth = 32;
  const auto padded = [](const std::string& text, std::size_t width) {
    // Text that fills its column still gets one space, so cells never touch.
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
  };
  const std::string line = padded(offset, kOffsetWidth) + padded(visibleLine(what), kWhatWidth);
  // The line is measured in characters, since a hero's name can take more bytes than it shows.
  if (utf8Length(line) + change.size() <= kTextWidth) {
    out_ << line << change << '\n';
  } else {
    out_ << line << '\n' << std::string(kOffsetWidth, ' ') << change << '\n';
  }
}

}  // namespace dm
