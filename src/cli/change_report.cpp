/*
 * Turns the ChangeList of a write into what the user reads. reportChanges picks the form from the
 * run: one JSON document, or a summary line, a table of places and the backup's path. Both forms
 * take their bytes from hex, so a place reads the same in either. Nothing here writes to the save;
 * dry_run only alters the wording or a field.
 */
#include "cli/change_report.h"

#include "cli/text_table_output.h"
#include "core/text/visible_text.h"

namespace dm {

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    // High half first, so that 0x3e gives "3e" and each byte keeps two digits.
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

std::string changeText(std::int64_t before, std::int64_t after,
                       const std::vector<std::uint8_t>& bytesBefore,
                       const std::vector<std::uint8_t>& bytesAfter) {
  return std::to_string(before) + " -> " + std::to_string(after) + " (" + hex(bytesBefore) +
         " -> " + hex(bytesAfter) + ")";
}

Json changesJson(const ChangeList& changes) {
  // Started as an array so that an empty list prints as [] and not as null.
  Json list = Json::array();
  for (const ByteChange& change : changes) {
    list.push_back({{"offset", change.offset},
                    {"field", change.field},
                    {"old", hex(change.before)},
                    {"new", hex(change.after)},
                    {"old_value", change.valueBefore},
                    {"new_value", change.valueAfter}});
  }
  return list;
}

void printChanges(std::ostream& out, const HeldSave& save, const std::string& subject,
                  const ChangeList& changes, bool dryRun) {
  // Counts bytes, not table rows: one change can span several bytes.
  const std::size_t bytes = changedByteCount(changes);
  out << visibleLine(save.path()) << ": " << visibleLine(subject) << ": ";
  if (changes.empty()) {
    out << "nothing to change\n";
    return;
  }
  out << byteCount(bytes) << (dryRun ? " would change (nothing written)" : " changed") << '\n';
  Columns columns({"OFFSET", "FIELD", "CHANGE"});
  for (const ByteChange& change : changes) {
    columns.add({std::to_string(change.offset), change.field,
                 changeText(change.valueBefore, change.valueAfter, change.before, change.after)});
  }
  columns.print(out);
}

void printBackup(std::ostream& out, const HeldSave& save) {
  if (!save.backupPath().empty()) out << "backup: " << visibleLine(save.backupPath()) << '\n';
}

Json backupJson(const HeldSave& save) {
  // Null keeps the "backup" key in the document when no backup was made.
  return save.backupPath().empty() ? Json(nullptr) : Json(save.backupPath());
}

void reportChanges(ToolRun& run, int slot, const HeldSave& save, const std::string& subject,
                   const ChangeList& changes, const Json& about) {
  const bool dryRun = run.invocation().dryRun;
  if (run.json()) {
    Json document = run.slotJson(slot);
    // update overwrites keys that are already there, so about can replace a key of the slot, while
    // dry_run, changes and backup are set afterwards and win over it.
    document.update(about);
    document["dry_run"] = dryRun;
    document["changes"] = changesJson(changes);
    document["backup"] = backupJson(save);
    run.print(document);
    return;
  }
  printChanges(run.out(), save, subject, changes, dryRun);
  printBackup(run.out(), save);
}

}  // namespace dm
