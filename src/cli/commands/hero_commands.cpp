// heroes and show: the heroes of a save, as the editor finds and opens them.
#include "cli/commands/commands.h"
#include "cli/hero_report.h"
#include "cli/text_table_output.h"
#include "cli/tool_run.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// The talent in a narrow column: "yes", "no", or what the save holds there.
std::string talentMark(const std::vector<std::int64_t>& talent) {
  if (talentHolds(talent, kTalentGranted)) return "yes";
  if (talentHolds(talent, 0)) return "no";
  return talentText(talent);
}

// The heroes as one narrow table: number, name and where the key lies ("-"
// for a hero not found), then every value under its short heading, the
// talent last. When that is wider than a line, the values split into two
// tables.
class HeroTable {
 public:
  explicit HeroTable(std::vector<const HeroField*> fields) : fields_(std::move(fields)) {
    std::vector<std::string> heading = {"#", "NAME", "AT"};
    for (const HeroField* field : fields_) heading.emplace_back(field->heading);
    heading.emplace_back(talentField().heading);
    rows_.push_back(heading);
  }
  void add(const HeroReport& report) {
    std::vector<std::string> row = {
        std::to_string(report.hero), report.name,
        report.session ? std::to_string(report.position.position()) : "-"};
    for (const HeroField* field : fields_) {
      row.push_back(report.session ? std::to_string(reportedValue(*report.session, *field)) : "");
    }
    row.push_back(report.session ? talentMark(report.talent) : "");
    rows_.push_back(row);
  }
  // The columns from..to of the values, behind the three of the hero.
  Columns columns(std::size_t from, std::size_t to) const {
    Columns columns(part(rows_.front(), from, to), 1);
    for (std::size_t k = 1; k < rows_.size(); ++k) columns.add(part(rows_[k], from, to));
    columns.alignNumbersRight();
    return columns;
  }
  std::size_t valueCount() const { return fields_.size() + 1; }

 private:
  // from and to count values, not cells, and to is left out: from 2, to 4 gives cells 0, 1, 2, 5
  // and 6. The row must hold at least 3 + to cells.
  static std::vector<std::string> part(const std::vector<std::string>& row, std::size_t from,
                                       std::size_t to) {
    std::vector<std::string> cells(row.begin(), row.begin() + 3);
    cells.insert(cells.end(), row.begin() + static_cast<std::ptrdiff_t>(3 + from),
                 row.begin() + static_cast<std::ptrdiff_t>(3 + to));
    return cells;
  }

  std::vector<const HeroField*> fields_;
  std::vector<std::vector<std::string>> rows_;
};

void printHeroes(std::ostream& out, const HeroTable& table) {
  const std::size_t all = table.valueCount();
  if (const Columns whole = table.columns(0, all); whole.width() <= kTextWidth) {
    whole.print(out);
    return;
  }
  // With an odd count the second table takes the extra value: 7 values split into 0..3 and 3..7.
  // Both tables repeat number, name and key position, so each can be read alone. The halves are
  // not measured again.
  table.columns(0, all / 2).print(out);
  out << '\n';
  table.columns(all / 2, all).print(out);
}

void printHero(std::ostream& out, const HeroReport& report, const std::string& path) {
  out << visibleLine(path) << ": " << visibleLine(heroSubject(report)) << ", key at "
      << report.position.position() << ", block at " << report.base << '\n';
  Columns columns({"FIELD", "VALUE"});
  for (const HeroField* field : reportedFields()) {
    columns.add({snakeName(*field), std::to_string(reportedValue(*report.session, *field))});
  }
  columns.add({snakeName(talentField()), talentText(report.talent)});
  columns.print(out);
}

}  // namespace

int heroesCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const auto save = run.take(slot, false);
  SaveSearches searches(run.files(), save->path(), run.table());
  Json document = run.slotJson(slot);
  Json list = Json::array();
  HeroTable table(reportedFields());
  // Table and JSON list are filled in the same pass, so both outputs tell the same heroes in the
  // same order, those without a session included.
  for (const HeroReport& report : searches.listedHeroes()) {
    list.push_back(heroJson(report));
    table.add(report);
  }
  document["heroes"] = list;
  if (run.json()) {
    run.print(document);
  } else {
    printHeroes(run.out(), table);
  }
  return 0;
}

int showCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const int hero = run.heroOf(run.operand(1));
  const auto save = run.take(slot, false);
  SaveSearches searches(run.files(), save->path(), run.table());
  const HeroReport report = searches.foundHero(hero);
  if (run.json()) {
    Json document = run.slotJson(slot);
    // The hero's keys are merged into the top of the document, not put under "heroes" as
    // heroesCommand does. apply accepts both shapes and tells them apart by a "hero" key at the
    // top.
    document.update(heroJson(report));
    run.print(document);
  } else {
    printHero(run.out(), report, save->path());
  }
  return 0;
}

}  // namespace dm
