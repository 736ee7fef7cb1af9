// slots: the eight slots, with their files and titles.
#include "cli/commands/commands.h"
#include "cli/text_table_output.h"
#include "cli/tool_run.h"
#include "core/files/program_output.h"
#include "core/savefile/save_slots.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/cp866.h"

namespace dm {
namespace {

// A slot's file that is there and cannot be read: why, as a FileError; none
// when it could be read or is not there.
std::optional<FileError> readingProblem(ToolRun& run, int slot, SlotProbe& probe) {
  try {
    probe = readSlot(run.files(), run.table(), slot, run.folder());
    return probe.unopened;
  } catch (const FileError& error) {
    probe = {false, "", std::nullopt};
    return error;
  }
}

// Every slot is listed first; then the slots that could not be read end the
// run as their error.
[[noreturn]] void throwProblems(const std::vector<FileError>& problems) {
  if (problems.size() == 1) throw problems.front();
  std::vector<std::string> reports;
  for (const FileError& problem : problems) reports.push_back(problem.heading());
  throw FileError::withList("slots", "read",
                            std::to_string(problems.size()) + " slots cannot be read:", reports);
}

}  // namespace

int slotsCommand(ToolRun& run) {
  Json list = Json::array();
  Columns columns({"SLOT", "KEY", "FILE", "PRESENT", "TITLE"});
  columns.fitLastColumn();
  std::vector<FileError> problems;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    SlotProbe probe;
    const std::optional<FileError> problem = readingProblem(run, slot, probe);
    const std::string title = cp866ToUtf8(probe.title);
    const std::string key(1, static_cast<char>(slotKey(slot)));
    const std::string& file = run.table().slotFiles[static_cast<std::size_t>(slot - 1)];
    Json entry = {{"slot", slot},
                  {"key", key},
                  {"file", file},
                  {"present", probe.present},
                  {"title", probe.present ? Json(title) : Json(nullptr)}};
    if (problem) entry["error"] = problem->heading();
    list.push_back(entry);
    columns.add({std::to_string(slot), key, file, probe.present ? "yes" : "no",
                 problem ? "(unreadable: " + problem->reason() + ")" : title});
    if (problem) problems.push_back(*problem);
  }
  if (run.json()) {
    run.print({{"slots", list}});
  } else {
    columns.print(run.out());
  }
  if (!problems.empty()) throwProblems(problems);
  return 0;
}

}  // namespace dm
