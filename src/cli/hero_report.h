// What dunmarrow-save tells of heroes, built from the core's searches in the
// order the editor makes them and from the edit session the editor opens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/tool_run.h"
#include "core/files/file_system.h"
#include "core/rules/hero_edit_session.h"
#include "core/savefile/money_state.h"
#include "core/savefile/search_state.h"
#include "core/text/text_table.h"

namespace dm {

struct HeroReport {
  int hero = 0;
  std::string name;  // UTF-8
  HeroPosition position;
  std::int64_t base = 0;  // of the block; found heroes only
  // The hero as the editor opens it: the values read and what the level
  // rule derives from them. Found heroes only.
  std::optional<HeroEditSession> session;
  // What the save holds at the talent's places, which the editor never
  // reads: kTalentGranted at each once the talent is granted.
  std::vector<std::int64_t> talent;
};

// The field the editor's key 9 grants.
const HeroField& talentField();
// Whether every place of the talent holds value.
bool talentHolds(const std::vector<std::int64_t>& talent, std::int64_t value);
// "granted", "not granted", or the values themselves where the places hold
// neither.
std::string talentText(const std::vector<std::int64_t>& talent);

// The searches of a fresh run of the editor on one save: the lead hero scan
// first (when the searches are first needed), then a hero search for each
// hero chosen.
class SaveSearches {
 public:
  SaveSearches(FileSystem& files, std::string path, const TextTable& table);

  // Finds the hero as the editor does when it is chosen next, and reads it
  // when it is found.
  HeroReport hero(int hero);
  // The same for a hero that must be there: one the save does not hold is a
  // usage error.
  HeroReport foundHero(int hero);

  // hero() for every hero the menu lists, chosen one after the other in
  // menu order; on a fresh run one pass over the save finds them all.
  std::vector<HeroReport> listedHeroes();

  SearchState& search();
  const std::string& path() const { return path_; }

 private:
  HeroReport reportOf(int hero);

  FileSystem& files_;
  std::string path_;
  const TextTable& table_;
  SearchState search_;
  bool leadScanned_ = false;
};

// The money marker scan of a fresh run of the editor that chooses the money
// first: the lead hero scan, then the scan for the marker, in one pass.
// search holds what they leave (the value search starts where the scan
// ended).
bool findMoneyMarkerAsAFreshRun(FileSystem& files, const std::string& path, const TextTable& table,
                                SearchState& search, MoneyState& money);

// Values given for a hero's fields, as set and apply take them.
using FieldValue = std::pair<const HeroField*, std::int64_t>;
// Adds one; a field given twice, in any of its names, is a usage error that
// begins with about ("hero 2: ", or nothing).
void addFieldValue(std::vector<FieldValue>& values, const HeroField& field, std::int64_t value,
                   const std::string& about = {});

// The values every output lists for a found hero, by their fields: those
// the player sets as read, then the derived ones.
std::vector<const HeroField*> reportedFields();
std::int64_t reportedValue(const HeroEditSession& session, const HeroField& field);

// "hero 1 Rowan", as the reports name a hero.
std::string heroSubject(const HeroReport& report);

// The hero as "heroes" and "show" give it in JSON.
Json heroJson(const HeroReport& report);

}  // namespace dm
