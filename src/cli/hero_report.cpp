/*
 * Runs the searches for heroes on one save and turns what they leave into reports, which are then
 * given as text or JSON. The searches share one SearchState: the lead hero scan fills it first,
 * then either single hero searches or one pass for them all. reportOf() only reads that state, so
 * a search for the hero must have come before it. A report has a session exactly when its hero was
 * found, and the values may be asked for only then.
 */
#include "cli/hero_report.h"

#include <algorithm>

#include "core/savefile/every_hero_search.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/money_locator.h"
#include "core/savefile/search_progress.h"
#include "core/text/cp866.h"

namespace dm {

SaveSearches::SaveSearches(FileSystem& files, std::string path, const TextTable& table)
    : files_(files), path_(std::move(path)), table_(table) {}

SearchState& SaveSearches::search() {
  // Runs once for each SaveSearches. The flag is set after the scan returns, so a scan that throws
  // is made again at the next call.
  if (!leadScanned_) {
    NoProgress quiet;
    findLeadHero(files_, path_, table_, search_, quiet);
    leadScanned_ = true;
  }
  return search_;
}

HeroReport SaveSearches::hero(int hero) {
  // Going through search() puts the lead scan before any hero search. A hero that already counts
  // as searched is not looked for again, but its block is read anew.
  if (!search().hero(hero).searched()) {
    NoProgress quiet;
    findHero(files_, path_, table_, search_, hero, quiet);
  }
  return reportOf(hero);
}

std::vector<HeroReport> SaveSearches::listedHeroes() {
  const int count = listedHeroCount(table_);
  std::vector<HeroReport> reports;
  // The single pass below replaces search_ as a whole, so it is taken only while nothing has been
  // searched yet.
  if (leadScanned_) {
    for (int hero = 1; hero <= count; ++hero) reports.push_back(this->hero(hero));
    return reports;
  }
  search_ = findEveryHero(files_, path_, table_);
  leadScanned_ = true;
  for (int hero = 1; hero <= count; ++hero) reports.push_back(reportOf(hero));
  return reports;
}

HeroReport SaveSearches::reportOf(int hero) {
  HeroReport report;
  report.hero = hero;
  // Heroes count from 1 and the names from 0: hero 1 is heroNames[0]. The number must be in range
  // here.
  report.name = cp866ToUtf8(table_.heroNames[static_cast<std::size_t>(hero - 1)]);
  report.position = search_.hero(hero);
  // A hero not found keeps base 0, no session and an empty talent.
  if (!report.position.found()) return report;
  report.base = heroBlockBase(table_, hero, report.position.position());
  const std::vector<std::uint8_t> block = readHeroBlock(files_, path_, report.base);
  HeroRecord read;
  decodeHeroBlock(block, read);
  report.session.emplace(table_, hero, read);
  report.talent = heldValues(talentField(), block);
  return report;
}

const HeroField& talentField() {
  static const HeroField& talent =
      *std::find_if(heroFields().begin(), heroFields().end(),
                    [](const HeroField& field) { return field.role == FieldRole::kTalent; });
  return talent;
}

// True for an empty list too, so the talent of a hero not found would pass as granted; callers
// look at the session first.
bool talentHolds(const std::vector<std::int64_t>& talent, std::int64_t value) {
  return std::all_of(talent.begin(), talent.end(), [&](std::int64_t v) { return v == value; });
}

std::string talentText(const std::vector<std::int64_t>& talent) {
  if (talentHolds(talent, kTalentGranted)) return "granted";
  if (talentHolds(talent, 0)) return "not granted";
  std::string text;
  for (const std::int64_t value : talent) {
    // Reached by mixed places only: 0 and 5 give "0 5".
    text += (text.empty() ? "" : " ") + std::to_string(value);
  }
  return text;
}

HeroReport SaveSearches::foundHero(int hero) {
  // The parameter hides the method of the same name, hence this->.
  HeroReport report = this->hero(hero);
  if (!report.session) {
    throw RefusedInput(heroSubject(report) + " is not found in " + path_);
  }
  return report;
}

bool findMoneyMarkerAsAFreshRun(FileSystem& files, const std::string& path, const TextTable& table,
                                SearchState& search, MoneyState& money) {
  return findLeadHeroThenMoneyMarker(files, path, table, search, money);
}

void addFieldValue(std::vector<FieldValue>& values, const HeroField& field, std::int64_t value,
                   const std::string& about) {
  for (const auto& [given, earlier] : values) {
    // Fields are compared by address, so two names that lead to one HeroField count as the same
    // field.
    if (given == &field) throw UsageError(about + std::string(field.name) + " is given twice");
  }
  values.emplace_back(&field, value);
}

std::vector<const HeroField*> reportedFields() {
  std::vector<const HeroField*> fields;
  // Settable fields come first, then derived ones, each group in the order of heroFields(). A
  // field that is neither is left out.
  for (const bool settable : {true, false}) {
    for (const HeroField& field : heroFields()) {
      if (field.settable() == settable && (settable || field.role == FieldRole::kDerived)) {
        fields.push_back(&field);
      }
    }
  }
  return fields;
}

std::int64_t reportedValue(const HeroEditSession& session, const HeroField& field) {
  return field.settable() ? session.readValue(field) : session.editedValue(field);
}

std::string heroSubject(const HeroReport& report) { return heroLabel(report.hero, report.name); }

Json heroJson(const HeroReport& report) {
  Json hero = {{"hero", report.hero}, {"name", report.name}, {"found", report.position.found()}};
  // Without a session the object ends here, with nulls and no "values".
  if (!report.session) {
    hero["position"] = nullptr;
    hero["base"] = nullptr;
    return hero;
  }
  hero["position"] = report.position.position();
  hero["base"] = report.base;
  // The values read under "values", what the level rule derives beside them.
  Json read = Json::object();
  for (const HeroField* field : reportedFields()) {
    if (field->settable()) read[snakeName(*field)] = reportedValue(*report.session, *field);
  }
  hero["values"] = read;
  for (const HeroField* field : reportedFields()) {
    if (!field->settable()) {
      hero[snakeName(*field)] = reportedValue(*report.session, *field);
    }
  }
  // What the save holds at the talent's places: told, never set (apply
  // takes grant_talent for that).
  hero[snakeName(talentField())] = report.talent;
  return hero;
}

}  // namespace dm
