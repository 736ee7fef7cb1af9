// heroes and show: the heroes of a save, as the editor finds and opens them.
#include "cli/commands/commands.h"
#include "cli/hero_report.h"
#include "cli/text_table_output.h"
#include "cli/tool_run.h"

namespace dm {
namespace {

std::vector<std::string> heroRow(const HeroReport& report) {
  std::vector<std::string> row = {std::to_string(report.hero), report.name,
                                  report.position.found() ? "yes" : "no"};
  if (!report.session) return row;
  row.push_back(std::to_string(report.position.position()));
  row.push_back(std::to_string(report.base));
  for (const HeroField* field : reportedFields()) {
    row.push_back(std::to_string(reportedValue(*report.session, *field)));
  }
  return row;
}

void printHero(std::ostream& out, const HeroReport& report, const std::string& path) {
  out << path << ": hero " << report.hero << " " << report.name << ", key at "
      << report.position.position() << ", block at " << report.base << '\n';
  Columns columns({"FIELD", "VALUE"});
  for (const HeroField* field : reportedFields()) {
    columns.add({std::string(field->name), std::to_string(reportedValue(*report.session, *field))});
  }
  columns.print(out);
}

}  // namespace

int heroesCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const auto save = run.take(slot, LockKind::kShared);
  SaveSearches searches(run.files(), save->path(), run.table());
  Json document = run.slotJson(slot);
  Json list = Json::array();
  std::vector<std::string> heading = {"HERO", "NAME", "FOUND", "POSITION", "BASE"};
  for (const HeroField* field : reportedFields()) heading.emplace_back(field->name);
  Columns columns(heading);
  const int count = listedHeroCount(run.table());
  for (int hero = 1; hero <= count; ++hero) {
    const HeroReport report = searches.hero(hero);
    list.push_back(heroJson(report));
    columns.add(heroRow(report));
  }
  document["heroes"] = list;
  if (run.json()) {
    run.print(document);
  } else {
    columns.print(run.out());
  }
  return 0;
}

int showCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const int hero = run.heroOf(run.operand(1));
  const auto save = run.take(slot, LockKind::kShared);
  SaveSearches searches(run.files(), save->path(), run.table());
  const HeroReport report = searches.foundHero(hero);
  if (run.json()) {
    Json document = run.slotJson(slot);
    document.update(heroJson(report));
    run.print(document);
  } else {
    printHero(run.out(), report, save->path());
  }
  return 0;
}

}  // namespace dm
