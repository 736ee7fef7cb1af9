#include "cli/hero_report.h"

#include "core/savefile/hero_locator.h"
#include "core/savefile/search_progress.h"
#include "core/text/cp866.h"

namespace dm {

SaveSearches::SaveSearches(FileSystem& files, std::string path, const TextTable& table)
    : files_(files), path_(std::move(path)), table_(table) {
  NoProgress quiet;
  findLeadHero(files_, path_, table_, search_, quiet);
}

HeroReport SaveSearches::hero(int hero) {
  HeroReport report;
  report.hero = hero;
  report.name = cp866ToUtf8(table_.heroNames[static_cast<std::size_t>(hero - 1)]);
  if (!search_.hero(hero).searched()) {
    NoProgress quiet;
    findHero(files_, path_, table_, search_, hero, quiet);
  }
  report.position = search_.hero(hero);
  if (!report.position.found()) return report;
  report.base = heroBlockBaseAt(table_, hero, report.position.position());
  readHero(files_, path_, report.base, report.edit);
  applyLevelRule(table_, hero, report.edit, report.level);
  return report;
}

}  // namespace dm
