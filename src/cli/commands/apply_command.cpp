// apply: an export of heroes (heroes --json, show --json), edited in any
// tool, written back: every hero whose values differ from the save's, as
// set would write it, in one run.
#include <optional>

#include "cli/apply_document.h"
#include "cli/change_report.h"
#include "cli/commands/commands.h"
#include "cli/hero_report.h"
#include "cli/tool_run.h"
#include "core/files/whole_file.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/money_locator.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// The heroes whose values differ from the save's, checked and set, before
// anything is written.
std::vector<HeroReport> heroesToWrite(const ApplyDocument& document, SaveSearches& searches) {
  // Every hero searched for in menu order, as a run of the editor would:
  // those the menu lists, then any other the document names.
  std::vector<HeroReport> found = searches.listedHeroes();
  for (auto hero = static_cast<int>(found.size()) + 1; hero <= kHeroes; ++hero) {
    found.push_back(searches.hero(hero));
  }
  std::vector<HeroReport> writes;
  for (const HeroValues& hero : document.heroes) {
    if (hero.values.empty()) continue;
    HeroReport& report = found[static_cast<std::size_t>(hero.hero - 1)];
    if (!report.session) {
      throw UsageError(heroSubject(report) + " is not found in " + searches.path());
    }
    // An export of another run (show chooses its hero first) or of another
    // save may name a key elsewhere: its values belong to that one.
    if (hero.position && *hero.position != report.position.position()) {
      throw UsageError(heroSubject(report) + ": the document has its key at " +
                       std::to_string(*hero.position) + ", " + searches.path() + " at " +
                       std::to_string(report.position.position()) +
                       " (export it with heroes --json, or leave position out)");
    }
    bool differs = false;
    for (const auto& [field, value] : hero.values) {
      if (report.session->readValue(*field) == value) continue;
      report.session->set(*field, value);
      differs = true;
    }
    if (differs) writes.push_back(std::move(report));
  }
  return writes;
}

struct BalanceWrite {
  std::int64_t position = 0;
  std::int32_t balance = 0;
};

std::optional<BalanceWrite> balanceToWrite(ToolRun& run, const ApplyDocument& document,
                                           SaveSearches& searches) {
  if (!document.balance) return std::nullopt;
  // Where money --set would write it: in a run of its own.
  MoneyState money;
  SearchState search;
  if (!findMoneyMarkerAsAFreshRun(run.files(), searches.path(), run.table(), search, money)) {
    throw UsageError(searches.path() + " has no money marker: set its balance with money --find");
  }
  return BalanceWrite{money.field.position(), *document.balance};
}

}  // namespace

int applyCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const ApplyDocument document =
      readApplyDocument(readInput(run.files(), run.operand(1), kMostDocumentBytes), run.operand(1));
  const auto save = run.take(slot, true);
  if (run.invocation().backup) save->keepBackup();
  SaveSearches searches(run.files(), save->path(), run.table());
  std::vector<HeroReport> heroes = heroesToWrite(document, searches);
  const std::optional<BalanceWrite> balance = balanceToWrite(run, document, searches);

  const bool dryRun = run.invocation().dryRun;
  Json written = Json::array();
  bool anything = false;
  for (const HeroReport& report : heroes) {
    // A signal during a write: that write is finished, no other begun.
    if (HeldSignals::came() != 0) break;
    const HeroRecord& edited = report.session->edited();
    const ChangeList changes =
        run.commit(*save, heroChanges(save->heldFile(), report.base, edited));
    anything = anything || !changes.empty();
    written.push_back(
        {{"hero", report.hero}, {"name", report.name}, {"changes", changesJson(changes)}});
    if (!run.json()) printChanges(run.out(), *save, heroSubject(report), changes, dryRun);
  }
  Json balanceJson = nullptr;
  if (balance && HeldSignals::came() == 0) {
    const ChangeList changes =
        run.commit(*save, balanceChanges(save->heldFile(), balance->position, balance->balance));
    anything = anything || !changes.empty();
    balanceJson = {{"position", balance->position}, {"changes", changesJson(changes)}};
    if (!run.json() && !changes.empty()) {
      printChanges(run.out(), *save, "balance at " + std::to_string(balance->position), changes,
                   dryRun);
    }
  }
  if (run.json()) {
    Json out = run.slotJson(slot);
    out["dry_run"] = dryRun;
    out["heroes"] = written;
    out["balance"] = balanceJson;
    out["backup"] = backupJson(*save);
    run.print(out);
  } else {
    if (!anything) run.out() << visibleLine(save->path()) << ": nothing to change\n";
    printBackup(run.out(), *save);
  }
  return 0;
}

}  // namespace dm
