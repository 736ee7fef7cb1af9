// restore: SAVE.bak put back into the save, and the save as it was kept as
// the new SAVE.bak, so that a restore can be undone by another.
#include "cli/change_report.h"
#include "cli/commands/commands.h"
#include "cli/save_differences.h"
#include "cli/tool_run.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// The backup's bytes where they differ from the save's, each run a change
// of the save, named by its layout.
ChangeList restoringChanges(const std::vector<DifferingRun>& runs) {
  ChangeList changes;
  for (const DifferingRun& run : runs) {
    changes.push_back({run.offset, run.place != nullptr ? run.place->fieldName() : "unknown",
                       run.before, run.after, run.valueBefore, run.valueAfter});
  }
  return changes;
}

void printRestore(ToolRun& run, const HeldSave& save, const std::string& backup,
                  const std::vector<DifferingRun>& runs, std::size_t bytes) {
  std::ostream& out = run.out();
  out << visibleLine(save.path()) << ": ";
  if (runs.empty()) {
    out << visibleLine(backup) << " holds the same bytes: nothing to change\n";
    return;
  }
  out << "restored from " << visibleLine(backup) << ": " << byteCount(bytes)
      << (run.invocation().dryRun ? " would change (nothing written)" : " changed") << '\n';
  DifferenceTable table(out);
  for (const DifferingRun& difference : runs) table.add(difference);
  printBackup(out, save);
}

}  // namespace

int restoreCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const auto save = run.take(slot, true);
  const std::string backupPath = backupOf(save->path());
  // Opened before the save is backed up over it: what it holds is read
  // into the changes first.
  const auto backup = run.files().open(backupPath, Access::kReadOnly);
  const std::int64_t size = save->heldFile().size();
  if (const std::int64_t backupSize = backup->size(); backupSize != size) {
    throw RefusedInput(backupPath + " has " + byteCount(static_cast<std::size_t>(backupSize)) +
                       ", " + save->path() + " " + byteCount(static_cast<std::size_t>(size)) +
                       ": it is no backup of this save; nothing was written");
  }
  const SaveLayout layout = layoutOf(run.files(), save->path(), run.table());
  std::vector<DifferingRun> runs;
  forEachDifference(save->heldFile(), *backup, size, layout,
                    [&](const DifferingRun& difference) { runs.push_back(difference); });
  // Closed before the new backup takes its name: Windows replaces no file
  // that is open.
  backup->close();
  const ChangeList changes = run.commit(*save, restoringChanges(runs));
  if (run.json()) {
    Json document = run.slotJson(slot);
    document["restored_from"] = backupPath;
    document["dry_run"] = run.invocation().dryRun;
    Json list = Json::array();
    for (const DifferingRun& difference : runs) list.push_back(runJson(difference));
    document["changes"] = list;
    document["backup"] = backupJson(*save);
    run.print(document);
  } else {
    printRestore(run, *save, backupPath, runs, changedByteCount(changes));
  }
  return 0;
}

}  // namespace dm
