// apply: an export of heroes (heroes --json, show --json), edited in any
// tool, written back: every hero whose values differ from the save's, as
// set would write it, in one run.
#include <optional>
#include <span>
#include <stdexcept>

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

// What a document gives beyond the values, which it may not change: a
// derived value is the export's (told) or what the values now give, and the
// talent what the save holds.
void checkTold(const HeroValues& hero, const HeroReport& report,
               const std::vector<std::int64_t>& told) {
  for (std::size_t k = 0; k < hero.derived.size(); ++k) {
    const auto& [field, given] = hero.derived[k];
    const std::int64_t derived = report.session->editedValue(*field);
    if (given == told[k] || given == derived) continue;
    throw RefusedInput(heroSubject(report) + ": " + snakeName(*field) + " " +
                       std::to_string(given) + " is not what the level rule gives (" +
                       std::to_string(derived) +
                       "): it follows the experience, which the document may set instead");
  }
  if (hero.talent && *hero.talent != report.talent) {
    throw RefusedInput(heroSubject(report) + ": talent " + jsonText(*hero.talent) +
                       " is not what the save holds, " + jsonText(report.talent) +
                       ": it is only told; \"grant_talent\": true grants it");
  }
}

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
    if (hero.values.empty() && hero.derived.empty() && !hero.talent && !hero.grantTalent) continue;
    HeroReport& report = found[static_cast<std::size_t>(hero.hero - 1)];
    if (!report.session) {
      throw RefusedInput(heroSubject(report) + " is not found in " + searches.path());
    }
    // An export of another run (show chooses its hero first) or of another
    // save may name a key elsewhere: its values belong to that one.
    if (hero.position && *hero.position != report.position.position()) {
      throw RefusedInput(heroSubject(report) + ": the document has its key at " +
                         std::to_string(*hero.position) + ", " + searches.path() + " at " +
                         std::to_string(report.position.position()) +
                         " (export it with heroes --json, or leave position out)");
    }
    HeroEditSession& session = *report.session;
    // What an export tells of the hero as read, which a document may keep.
    std::vector<std::int64_t> told;
    for (const auto& [field, value] : hero.derived) told.push_back(reportedValue(session, *field));
    bool differs = false;
    for (const auto& [field, value] : hero.values) {
      if (session.readValue(*field) == value) continue;
      session.set(*field, value);
      differs = true;
    }
    checkTold(hero, report, told);
    if (hero.grantTalent && !talentHolds(report.talent, kTalentGranted)) {
      session.grantTalent();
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
    throw RefusedInput(searches.path() + " has no money marker: set its balance with money --find");
  }
  return BalanceWrite{money.field.position(), *document.balance};
}

// The save as the changes planned so far leave it, for reading only: each
// hero's changes, and the balance's, are worked out against the bytes those
// before them give, as if each were written in turn.
class AfterChanges final : public OpenFile {
 public:
  AfterChanges(OpenFile& file, const ChangeList& planned) : file_(file), planned_(planned) {}

  std::int64_t size() override { return file_.size(); }
  FileIdentity identity() override { return file_.identity(); }
  std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) override {
    const std::size_t got = file_.readAt(pos, data);
    for (const ByteChange& change : planned_) {
      for (std::size_t k = 0; k < change.after.size(); ++k) {
        const std::int64_t at = change.offset + static_cast<std::int64_t>(k) - pos;
        if (at >= 0 && at < static_cast<std::int64_t>(got)) {
          data[static_cast<std::size_t>(at)] = change.after[k];
        }
      }
    }
    return got;
  }
  void writeAt(std::int64_t, std::span<const std::uint8_t>) override { throw readOnly(); }
  void reserve(std::int64_t, std::int64_t) override { throw readOnly(); }
  bool tryLock(LockKind) override { throw readOnly(); }
  FileOwnership ownership() override { return file_.ownership(); }
  void setOwnership(const FileOwnership&) override { throw readOnly(); }
  void sync() override { throw readOnly(); }
  void close() override { throw readOnly(); }

 private:
  static std::logic_error readOnly() {
    return std::logic_error("the save as planned is only read");
  }

  OpenFile& file_;
  const ChangeList& planned_;
};

// What the document changes: each hero's places, then the balance's.
struct DocumentChanges {
  std::vector<ChangeList> heroes;  // as heroesToWrite lists them
  ChangeList balance;
  ChangeList all;  // every one of them, in that order
};

DocumentChanges changesOf(HeldSave& save, const std::vector<HeroReport>& heroes,
                          const std::optional<BalanceWrite>& balance) {
  DocumentChanges changes;
  AfterChanges planned(save.heldFile(), changes.all);
  const auto plan = [&](ChangeList list) {
    changes.all.insert(changes.all.end(), list.begin(), list.end());
    return list;
  };
  for (const HeroReport& report : heroes) {
    changes.heroes.push_back(plan(heroChanges(planned, report.base, report.session->edited())));
  }
  if (balance) changes.balance = plan(balanceChanges(planned, balance->position, balance->balance));
  return changes;
}

void report(ToolRun& run, int slot, const HeldSave& save, const std::vector<HeroReport>& heroes,
            const std::optional<BalanceWrite>& balance, const DocumentChanges& changes) {
  const bool dryRun = run.invocation().dryRun;
  if (run.json()) {
    Json written = Json::array();
    for (std::size_t k = 0; k < heroes.size(); ++k) {
      written.push_back({{"hero", heroes[k].hero},
                         {"name", heroes[k].name},
                         {"changes", changesJson(changes.heroes[k])}});
    }
    Json out = run.slotJson(slot);
    out["dry_run"] = dryRun;
    out["heroes"] = written;
    out["balance"] =
        balance ? Json{{"position", balance->position}, {"changes", changesJson(changes.balance)}}
                : Json(nullptr);
    out["backup"] = backupJson(save);
    run.print(out);
    return;
  }
  for (std::size_t k = 0; k < heroes.size(); ++k) {
    printChanges(run.out(), save, heroSubject(heroes[k]), changes.heroes[k], dryRun);
  }
  if (!changes.balance.empty()) {
    printChanges(run.out(), save, "balance at " + std::to_string(balance->position),
                 changes.balance, dryRun);
  }
  if (changes.all.empty()) run.out() << visibleLine(save.path()) << ": nothing to change\n";
  printBackup(run.out(), save);
}

}  // namespace

int applyCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const ApplyDocument document =
      readApplyDocument(readInput(run.files(), run.operand(1), kMostDocumentBytes), run.operand(1));
  const auto save = run.take(slot, true);
  SaveSearches searches(run.files(), save->path(), run.table());
  const std::vector<HeroReport> heroes = heroesToWrite(document, searches);
  const std::optional<BalanceWrite> balance = balanceToWrite(run, document, searches);
  // The document is one write: the ending signals wait until every change
  // of it is written, and what lies close together goes out in one call.
  const DocumentChanges changes = changesOf(*save, heroes, balance);
  run.commit(*save, changes.all);
  report(run, slot, *save, heroes, balance, changes);
  return 0;
}

}  // namespace dm
