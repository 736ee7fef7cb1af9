// How the commands that write report what they changed, or would change:
// a line and a table of places in text, a document in JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/tool_run.h"
#include "core/savefile/chosen_save.h"

namespace dm {

// Bytes as lower-case hex digits, two per byte.
std::string hex(const std::vector<std::uint8_t>& bytes);

// The save's changes, with what they are about (the hero, the balance):
// whether they were written or only shown (--dry-run) and the backup made.
void reportChanges(ToolRun& run, int slot, const ChosenSave& save, const ChangeList& changes,
                   const Json& about);

}  // namespace dm
