// diff: the bytes two saves differ in, named by the first one's layout.
#include <algorithm>

#include "cli/change_report.h"
#include "cli/commands/commands.h"
#include "cli/hero_report.h"
#include "cli/text_table_output.h"
#include "cli/tool_run.h"
#include "core/files/little_endian.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/money_locator.h"
#include "core/text/utf8.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// What a byte of the first file is, by its layout.
struct NamedPlace {
  std::int64_t offset = 0;
  std::int64_t width = 0;
  int hero = 0;  // 0 for the balance
  std::string name;
  const HeroField* field = nullptr;  // nullptr for the balance

  std::string fieldName() const { return field != nullptr ? snakeName(*field) : "balance"; }
  // The value the place's bytes hold, as the editor shows it.
  std::int64_t value(std::span<const std::uint8_t> bytes) const {
    return field != nullptr ? placeValue(*field, bytes) : loadInt32(bytes);
  }
};

class Layout {
 public:
  void add(NamedPlace place) { places_.push_back(std::move(place)); }
  void sort() {
    std::sort(places_.begin(), places_.end(),
              [](const NamedPlace& a, const NamedPlace& b) { return a.offset < b.offset; });
  }
  const NamedPlace* at(std::int64_t offset) const {
    auto after = std::upper_bound(places_.begin(), places_.end(), offset,
                                  [](std::int64_t o, const NamedPlace& p) { return o < p.offset; });
    if (after == places_.begin()) return nullptr;
    const NamedPlace& place = *--after;
    return offset < place.offset + place.width ? &place : nullptr;
  }

 private:
  std::vector<NamedPlace> places_;
};

// Unknown bytes that differ are told in runs of at most this many.
constexpr std::size_t kUnknownRun = 8;

// Differing bytes as runs, each within one named place or within unknown
// bytes, told one at a time so that memory stays small whatever the size.
// A named place's values are read whole from both files.
class DiffReport {
 public:
  DiffReport(std::ostream& out, bool json, OpenFile& a, OpenFile& b)
      : out_(out), json_(json), a_(a), b_(b) {}
  void differ(std::int64_t offset, const NamedPlace* place, std::uint8_t a, std::uint8_t b) {
    const bool joins = !run_.before.empty() && run_.offset + std::ssize(run_.before) == offset &&
                       place_ == place && (place != nullptr || run_.before.size() < kUnknownRun);
    if (!joins) flush();
    if (run_.before.empty()) {
      run_.offset = offset;
      place_ = place;
    }
    run_.before.push_back(a);
    run_.after.push_back(b);
  }
  void flush() {
    if (run_.before.empty()) return;
    if (json_) {
      out_ << (count_ == 0 ? "\n    " : ",\n    ") << jsonText(changeJson());
    } else {
      if (count_ == 0) printRow("OFFSET", "WHAT", "CHANGE");
      printRow(std::to_string(run_.offset), what(), changeText());
    }
    ++count_;
    run_ = {};
  }
  std::size_t count() const { return count_; }

 private:
  std::pair<std::int64_t, std::int64_t> values() const {
    const auto size = static_cast<std::size_t>(place_->width);
    return {place_->value(readPadded(a_, place_->offset, size)),
            place_->value(readPadded(b_, place_->offset, size))};
  }
  Json changeJson() const {
    Json change = {{"offset", run_.offset}};
    if (place_ != nullptr && place_->hero != 0) {
      change["hero"] = place_->hero;
      change["name"] = place_->name;
    }
    change["field"] = place_ != nullptr ? place_->fieldName() : "unknown";
    change["old"] = hex(run_.before);
    change["new"] = hex(run_.after);
    if (place_ != nullptr) {
      const auto [before, after] = values();
      change["old_value"] = before;
      change["new_value"] = after;
    }
    return change;
  }
  std::string what() const {
    if (place_ == nullptr) return "unknown";
    if (place_->hero == 0) return place_->fieldName();
    return heroLabel(place_->hero, place_->name) + " " + place_->fieldName();
  }
  std::string changeText() const {
    if (place_ == nullptr) return hex(run_.before) + " -> " + hex(run_.after);
    const auto [before, after] = values();
    return dm::changeText(before, after, run_.before, run_.after);
  }
  // Streamed, so the columns have widths of their own instead of the
  // widest cell's; a change that would pass the width goes on a line of
  // its own below.
  void printRow(const std::string& offset, const std::string& what, const std::string& change) {
    const auto padded = [](const std::string& text, std::size_t width) {
      return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
    };
    const std::string line = padded(offset, kOffsetWidth) + padded(visibleLine(what), kWhatWidth);
    if (utf8Length(line) + change.size() <= kTextWidth) {
      out_ << line << change << '\n';
    } else {
      out_ << line << '\n' << std::string(kOffsetWidth, ' ') << change << '\n';
    }
  }
  static constexpr std::size_t kOffsetWidth = 9;
  static constexpr std::size_t kWhatWidth = 32;

  std::ostream& out_;
  bool json_;
  OpenFile& a_;
  OpenFile& b_;
  ByteChange run_;
  const NamedPlace* place_ = nullptr;
  std::size_t count_ = 0;
};

Layout layoutOf(FileSystem& files, const std::string& path, const TextTable& table) {
  Layout layout;
  SaveSearches searches(files, path, table);
  for (const HeroReport& report : searches.listedHeroes()) {
    if (!report.session) continue;
    for (const HeroBlockPlace& place : heroBlockPlaces()) {
      layout.add(
          {report.base + place.offset, place.width(), report.hero, report.name, place.field});
    }
  }
  // The money field where money finds it, in a run of its own.
  MoneyState money;
  SearchState search;
  if (findMoneyMarkerAsAFreshRun(files, path, table, search, money)) {
    layout.add({money.field.position(), 4, 0, {}, nullptr});
  }
  layout.sort();
  return layout;
}

// Reports every byte of the common length in which the files differ.
void compareBytes(OpenFile& a, OpenFile& b, std::int64_t common, const Layout& layout,
                  DiffReport& report) {
  std::vector<std::uint8_t> pieceA(std::size_t{1} << 20);
  std::vector<std::uint8_t> pieceB(pieceA.size());
  for (std::int64_t at = 0; at < common;) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(common - at, static_cast<std::int64_t>(pieceA.size())));
    const std::size_t got = std::min(a.readAt(at, std::span(pieceA).first(want)),
                                     b.readAt(at, std::span(pieceB).first(want)));
    for (std::size_t k = 0; k < got; ++k) {
      if (pieceA[k] == pieceB[k]) continue;
      const std::int64_t offset = at + static_cast<std::int64_t>(k);
      report.differ(offset, layout.at(offset), pieceA[k], pieceB[k]);
    }
    if (got < want) break;  // a file grew shorter while it was read
    at += static_cast<std::int64_t>(got);
  }
  report.flush();
}

}  // namespace

int diffCommand(ToolRun& run) {
  const std::string& pathA = run.operand(0);
  const std::string& pathB = run.operand(1);
  // Both must be readable before anything is told.
  auto a = run.files().open(pathA, Access::kReadOnly);
  auto b = run.files().open(pathB, Access::kReadOnly);
  const Layout layout = layoutOf(run.files(), pathA, run.table());
  const std::int64_t sizeA = a->size();
  const std::int64_t sizeB = b->size();
  std::ostream& out = run.out();
  if (run.json()) {
    out << "{\n  \"file_a\": " << jsonText(pathA) << ",\n  \"file_b\": " << jsonText(pathB)
        << ",\n  \"size_a\": " << sizeA << ",\n  \"size_b\": " << sizeB << ",\n  \"changes\": [";
  }
  DiffReport report(out, run.json(), *a, *b);
  compareBytes(*a, *b, std::min(sizeA, sizeB), layout, report);
  const bool equal = report.count() == 0 && sizeA == sizeB;
  if (run.json()) {
    out << (report.count() == 0 ? "]" : "\n  ]") << ",\n  \"equal\": " << (equal ? "true" : "false")
        << "\n}\n";
  } else if (sizeA != sizeB) {
    out << visibleLine(pathA) << " has " << sizeA << " bytes, " << visibleLine(pathB) << " "
        << sizeB << '\n';
  }
  return equal ? 0 : 1;
}

}  // namespace dm
