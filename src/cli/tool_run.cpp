/*
 * Turns the words of a command line into a slot, a hero and a held save, and carries out the
 * writes. A command names its slot with slotOf first, since a path there sets the folder in which
 * the tables are looked for and the slot's file lies; then it takes the save and commits changes
 * to it. The tables are loaded at the first need and kept for the run.
 */
#include "cli/tool_run.h"

#include <algorithm>

#include "core/files/file_paths.h"
#include "core/savefile/save_slots.h"
#include "core/text/cp866.h"
#include "core/text/language_file.h"
#include "core/text/languages.h"
#include "core/text/number_word.h"

namespace dm {
// With the strict handler dump would throw on bytes that are no UTF-8. Characters beyond ASCII are
// written as they are, not as escapes.
std::string jsonText(const Json& json, int indent) {
  return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::int64_t numberArgument(const std::string& text, const std::string& what, std::int64_t min,
                            std::int64_t max) {
  const auto value = parseArgumentNumber(text);
  if (!value || *value < min || *value > max) {
    throw UsageError(what + " takes " + std::to_string(min) + " to " + std::to_string(max) +
                     ", not " + inQuotes(text));
  }
  return *value;
}

const LanguageFile& ToolRun::tables() {
  if (!tables_) {
    // The saves are only ever looked for there, and so is language.dat first.
    files().requireFolder(folder_);
    DataPlaces places = environment_.places;
    places.workFolder = folder_;
    tables_ = loadLanguageFile(files(), findLanguageFile(files(), places));
  }
  return *tables_;
}

const TextTable& ToolRun::table() {
  // checkLanguage refuses an unknown --lang before a ToolRun is made, so the pointer can be
  // followed here.
  const std::string& code = invocation_.language;
  return tableOf(tables(), code.empty() ? languages().front() : *languageOfCode(code));
}

int ToolRun::slotOf(const std::string& argument) {
  std::string name = argument;
  if (namesItsFolder(argument)) {
    const auto& given = invocation_.optionsGiven;
    if (std::find(given.begin(), given.end(), "--dir") != given.end()) {
      throw UsageError("--dir and the path " + argument + " both name the folder of the saves");
    }
    // The tables came from the former folder, and changing it now would pair them with other
    // saves. The lookup below loads them, so one run takes at most one path.
    if (tables_) throw std::logic_error("the folder of the saves is known too late");
    folder_ = folderOf(argument);
    name = fileNameOf(argument);
  } else if (argument.size() == 1 && argument[0] >= '1' && argument[0] <= '8') {
    // A digit needs no table. "9" or "12" goes on to be looked up as a file name.
    return argument[0] - '0';
  }
  const auto& names = table().slotFiles;
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) {
    throw UsageError("no slot is " + inQuotes(argument) +
                     ": give 1 to 8 or a file the table names");
  }
  return static_cast<int>(found - names.begin()) + 1;
}

std::string ToolRun::slotPath(int slot) {
  const std::string& name = table().slotFiles[static_cast<std::size_t>(slot - 1)];
  if (!isPlainFileName(name)) {
    throw RefusedInput("slot " + std::to_string(slot) + " has no file name in the table");
  }
  return joinPath(folder_, name);
}

int ToolRun::heroOf(const std::string& argument) {
  if (const auto number = parseArgumentNumber(argument);
      number && *number >= 1 && *number <= kHeroes) {
    return static_cast<int>(*number);
  }
  // The names of every language; the language asked for decides only the
  // identifiers searched for.
  if (const auto inCodePage = utf8ToCp866(argument)) {
    const std::string wanted = lowerCaseCp866(*inCodePage);
    for (const Language& language : languages()) {
      const TextTable& names = tableOf(tables(), language);
      for (int hero = 1; hero <= kHeroes; ++hero) {
        const std::string& name = names.heroNames[static_cast<std::size_t>(hero - 1)];
        // An empty entry names no hero and must not match an empty argument. The first match wins:
        // languages in their order, then the lowest number.
        if (!name.empty() && lowerCaseCp866(name) == wanted) return hero;
      }
    }
  }
  throw UsageError("no hero is " + inQuotes(argument) + ": give 1 to 13 or a hero's name");
}

namespace {

// "1 second", "10 seconds".
std::string inSeconds(std::chrono::milliseconds wait) {
  const auto count = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
  return std::to_string(count) + (count == 1 ? " second" : " seconds");
}

}  // namespace

// No --wait gives zero, a bare one 10 seconds, "--wait=30" 30000 milliseconds; more than a day,
// 86400 seconds, is refused as a usage error.
std::chrono::milliseconds ToolRun::lockWait() const {
  const auto& wait = invocation_.wait;
  if (!wait) return {};
  constexpr std::int64_t kBareWait = 10;
  constexpr std::int64_t kLongestWait = 24 * 60 * 60;
  return std::chrono::seconds(wait->empty() ? kBareWait
                                            : numberArgument(*wait, "--wait", 0, kLongestWait));
}

std::unique_ptr<HeldSave> ToolRun::take(int slot, bool toWrite) {
  const bool writes = toWrite && !invocation_.dryRun;
  const std::chrono::milliseconds wait = lockWait();
  const std::string path = slotPath(slot);
  std::unique_ptr<HeldSave> save;
  try {
    save = std::make_unique<HeldSave>(environment_.files, path,
                                      writes ? LockKind::kExclusive : LockKind::kShared, wait);
  } catch (const HeldElsewhere& held) {
    const std::string how =
        invocation_.wait ? "; waited " + inSeconds(wait) + " for it" : " (--wait waits for it)";
    throw FileError::withMessage(path, "lock", held.heading() + how);
  }
  // As the editor does: the save as it was, kept beside it, before the
  // first write.
  if (writes && !invocation_.noBackup) save->keepBackup();
  return save;
}

ChangeList ToolRun::commit(HeldSave& save, ChangeList changes) {
  if (invocation_.dryRun) return changes;
  // Before the write, so that no ending signal falls between it and the report. The hold lasts as
  // long as this object, and run() flushes the output before that ends; later commits keep the
  // same hold.
  if (!holding_) holding_.emplace();
  save.write(changes);
  // Reached only if write did not throw. An empty list leaves the flag as it was; run() words its
  // out-of-memory report by it.
  wrote_ = wrote_ || !changes.empty();
  return changes;
}

Json ToolRun::slotJson(int slot) { return {{"slot", slot}, {"file", slotPath(slot)}}; }

void ToolRun::print(const Json& document) { out_ << jsonText(document, 2) << '\n'; }

}  // namespace dm
