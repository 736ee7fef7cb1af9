#include "cli/hero_report.h"

#include "core/savefile/every_hero_search.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/search_progress.h"
#include "core/text/cp866.h"

namespace dm {

SaveSearches::SaveSearches(FileSystem& files, std::string path, const TextTable& table)
    : files_(files), path_(std::move(path)), table_(table) {}

SearchState& SaveSearches::search() {
  if (!leadScanned_) {
    NoProgress quiet;
    findLeadHero(files_, path_, table_, search_, quiet);
    leadScanned_ = true;
  }
  return search_;
}

HeroReport SaveSearches::hero(int hero) {
  if (!search().hero(hero).searched()) {
    NoProgress quiet;
    findHero(files_, path_, table_, search_, hero, quiet);
  }
  return reportOf(hero);
}

std::vector<HeroReport> SaveSearches::listedHeroes() {
  const int count = listedHeroCount(table_);
  std::vector<HeroReport> reports;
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
  report.name = cp866ToUtf8(table_.heroNames[static_cast<std::size_t>(hero - 1)]);
  report.position = search_.hero(hero);
  if (!report.position.found()) return report;
  report.base = heroBlockBaseAt(table_, hero, report.position.position());
  readHero(files_, path_, report.base, report.edit);
  applyLevelRule(table_, hero, report.edit, report.level);
  return report;
}

}  // namespace dm
