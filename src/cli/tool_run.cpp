#include "cli/tool_run.h"

#include <algorithm>

#include "core/files/file_paths.h"
#include "core/savefile/save_slots.h"
#include "core/text/cp866.h"
#include "core/text/language_file.h"
#include "core/text/languages.h"
#include "core/text/number_word.h"

namespace dm {
namespace {

// Capital and small letters alike, ASCII and Cyrillic, in code page 866.
std::string lowerCp866(std::string text) {
  for (char& c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 'A' && b <= 'Z') c = static_cast<char>(b + 32);
    if (b >= 0x80 && b <= 0x8F) c = static_cast<char>(b + 0x20);  // А..П
    if (b >= 0x90 && b <= 0x9F) c = static_cast<char>(b + 0x50);  // Р..Я
    if (b == 0xF0) c = static_cast<char>(0xF1);                   // Ё
  }
  return text;
}

}  // namespace

std::string jsonText(const Json& json, int indent) {
  return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::int64_t numberArgument(const std::string& text, const std::string& what, std::int64_t min,
                            std::int64_t max) {
  const auto value = parseNumberWord(text);
  if (!value || *value < min || *value > max) {
    throw UsageError(what + " takes " + std::to_string(min) + " to " + std::to_string(max) +
                     ", not " + text);
  }
  return *value;
}

const TextTable& ToolRun::table() {
  if (!table_) {
    DataPlaces places = environment_.places;
    places.workFolder = invocation_.folder;
    const LanguageFile tables = loadLanguageFile(files(), findLanguageFile(files(), places));
    const Language* language =
        invocation_.language.empty() ? &languages().front() : languageOfCode(invocation_.language);
    table_ = tableOf(tables, *language);
  }
  return *table_;
}

int ToolRun::slotOf(const std::string& argument) {
  if (argument.size() == 1 && argument[0] >= '1' && argument[0] <= '8') return argument[0] - '0';
  const auto& names = table().slotFiles;
  const auto found = std::find(names.begin(), names.end(), argument);
  if (found == names.end()) {
    throw UsageError("no slot is " + argument + ": give 1 to 8 or a file the table names");
  }
  return static_cast<int>(found - names.begin()) + 1;
}

std::string ToolRun::slotPath(int slot) {
  const std::string& name = table().slotFiles[static_cast<std::size_t>(slot - 1)];
  if (!isPlainFileName(name)) {
    throw UsageError("slot " + std::to_string(slot) + " has no file name in the table");
  }
  return joinPath(invocation_.folder, name);
}

int ToolRun::heroOf(const std::string& argument) {
  if (const auto number = parseNumberWord(argument); number && *number >= 1 && *number <= kHeroes) {
    return static_cast<int>(*number);
  }
  const auto wanted = utf8ToCp866(argument);
  for (int hero = 1; wanted && hero <= kHeroes; ++hero) {
    const std::string& name = table().heroNames[static_cast<std::size_t>(hero - 1)];
    if (!name.empty() && lowerCp866(name) == lowerCp866(*wanted)) return hero;
  }
  throw UsageError("no hero is " + argument + ": give 1 to 13 or a name of the table");
}

std::unique_ptr<ChosenSave> ToolRun::take(int slot, LockKind lock) {
  return std::make_unique<ChosenSave>(files(), slotPath(slot), lock);
}

Json ToolRun::slotJson(int slot) { return {{"slot", slot}, {"file", slotPath(slot)}}; }

void ToolRun::print(const Json& document) { out_ << jsonText(document, 2) << '\n'; }

}  // namespace dm
