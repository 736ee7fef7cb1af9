// The bytes in which two files differ, named by the first one's layout: a
// hero's field where the editor's searches of it find the hero, the balance
// where money finds it, else unknown. diff reports them; restore writes the
// backup's back into the save.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/tool_run.h"
#include "core/files/file_system.h"
#include "core/rules/hero_fields.h"
#include "core/text/text_table.h"

namespace dm {

// What a byte of the first file is.
struct NamedPlace {
  std::int64_t offset = 0;
  std::int64_t width = 0;
  int hero = 0;  // 0 for the balance
  std::string name;
  const HeroField* field = nullptr;  // nullptr for the balance

  std::string fieldName() const;
  // "hero 1 Rowan life", "balance": the place as the reports name it.
  std::string subject() const;
  // Puts the place into a JSON object: "hero" and "name" where it is a
  // hero's, then "field".
  void addTo(Json& object) const;
  // The value the place's bytes hold, as the editor shows it.
  std::int64_t value(std::span<const std::uint8_t> bytes) const;
};

class SaveLayout {
 public:
  void add(NamedPlace place) { places_.push_back(std::move(place)); }
  void sort();
  // The place that holds the byte at offset; nullptr for none.
  const NamedPlace* at(std::int64_t offset) const;

 private:
  std::vector<NamedPlace> places_;
};

// The layout of the save at path, searched as a fresh run of the editor
// finds its heroes, and its money field as money finds it.
SaveLayout layoutOf(FileSystem& files, const std::string& path, const TextTable& table);
// The same with the money field's position given (none: no money field),
// for a run that has looked for it already.
SaveLayout layoutOf(FileSystem& files, const std::string& path, const TextTable& table,
                    std::optional<std::int64_t> moneyField);

// Differing bytes that lie together: within one named place (its values
// read whole from both files), or unknown bytes, at most eight of them.
struct DifferingRun {
  std::int64_t offset = 0;
  const NamedPlace* place = nullptr;
  std::vector<std::uint8_t> before;  // of the first file
  std::vector<std::uint8_t> after;   // of the second
  std::int64_t valueBefore = 0;      // for a named place
  std::int64_t valueAfter = 0;
};

// Calls each run of the first common bytes of a and b in which they differ,
// in file order, one at a time so that memory stays small whatever their
// size.
void forEachDifference(OpenFile& a, OpenFile& b, std::int64_t common, const SaveLayout& layout,
                       const std::function<void(const DifferingRun&)>& each);

// "hero 1 Rowan life", "balance", "unknown": what a run is, as the reports
// name it.
std::string runSubject(const DifferingRun& run);
// "56 -> 200 (38 -> c8)", or the bytes alone for unknown ones.
std::string runChange(const DifferingRun& run);
// {"offset": .., "hero": .., "name": .., "field": .., "old": .., "new": ..,
// "old_value": .., "new_value": ..}, the hero and values where named.
Json runJson(const DifferingRun& run);

// The runs as a table in text, streamed: OFFSET, WHAT and CHANGE in columns
// of their own widths, the heading above the first.
class DifferenceTable {
 public:
  explicit DifferenceTable(std::ostream& out) : out_(out) {}
  void add(const DifferingRun& run);
  std::size_t count() const { return count_; }

 private:
  void printRow(const std::string& offset, const std::string& what, const std::string& change);

  std::ostream& out_;
  std::size_t count_ = 0;
};

}  // namespace dm
