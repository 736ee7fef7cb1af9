#include "cli/change_report.h"

#include "cli/text_table_output.h"

namespace dm {
namespace {

Json changeJson(const ByteChange& change) {
  return {{"offset", change.offset},
          {"field", change.field},
          {"old", hex(change.before)},
          {"new", hex(change.after)}};
}

void printChanges(std::ostream& out, const ChangeList& changes) {
  if (changes.empty()) return;
  Columns columns({"OFFSET", "FIELD", "OLD", "NEW"});
  for (const ByteChange& change : changes) {
    columns.add(
        {std::to_string(change.offset), change.field, hex(change.before), hex(change.after)});
  }
  columns.print(out);
}

void printSummary(std::ostream& out, const ChosenSave& save, const ChangeList& changes,
                  bool dryRun) {
  const std::size_t bytes = changedByteCount(changes);
  out << save.path() << ": ";
  if (changes.empty()) {
    out << "nothing to change\n";
  } else {
    out << bytes << (bytes == 1 ? " byte " : " bytes ")
        << (dryRun ? "would change (nothing written)" : "changed") << '\n';
  }
}

}  // namespace

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

void reportChanges(ToolRun& run, int slot, const ChosenSave& save, const ChangeList& changes,
                   const Json& about) {
  const bool dryRun = run.invocation().dryRun;
  if (run.json()) {
    Json document = run.slotJson(slot);
    document.update(about);
    document["dry_run"] = dryRun;
    Json list = Json::array();
    for (const ByteChange& change : changes) list.push_back(changeJson(change));
    document["changes"] = list;
    document["backup"] = save.backupPath().empty() ? Json(nullptr) : Json(save.backupPath());
    run.print(document);
    return;
  }
  printSummary(run.out(), save, changes, dryRun);
  printChanges(run.out(), changes);
  if (!save.backupPath().empty()) run.out() << "backup: " << save.backupPath() << '\n';
}

}  // namespace dm
