// How the commands that write report what they changed, or would change:
// a line and a table of places in text, a document in JSON. Each change
// carries its value as the editor shows it beside its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/tool_run.h"
#include "core/savefile/held_save.h"

namespace dm {

// Bytes as lower-case hex digits, two per byte.
std::string hex(const std::vector<std::uint8_t>& bytes);

// "62 -> 80 (3e -> 50)"
std::string changeText(std::int64_t before, std::int64_t after,
                       const std::vector<std::uint8_t>& bytesBefore,
                       const std::vector<std::uint8_t>& bytesAfter);

// The changes as JSON: offset, field, old and new bytes, old and new values.
Json changesJson(const ChangeList& changes);

// "save0.sav: hero 1 Rowan: 2 bytes changed" and the table of places.
void printChanges(std::ostream& out, const HeldSave& save, const std::string& subject,
                  const ChangeList& changes, bool dryRun);

// "backup: save0.sav.bak" once this run made the backup.
void printBackup(std::ostream& out, const HeldSave& save);
// The backup this run made, or null.
Json backupJson(const HeldSave& save);

// One command's changes to one subject: the text, or a document of the
// slot, about (the hero, the balance), dry_run, changes and backup.
void reportChanges(ToolRun& run, int slot, const HeldSave& save, const std::string& subject,
                   const ChangeList& changes, const Json& about);

}  // namespace dm
