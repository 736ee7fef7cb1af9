/*
 * Turns the command line into EditorOptions and builds the help text. Parsing is one pass over the
 * arguments that throws EditorUsageError at the first one it can't take. The help joins fixed text
 * with key lists computed from the same slot, hero, field and language definitions that other code
 * uses, so those lists follow a change there. Nothing here prints or keeps state between calls.
 */
#include "terminal/driver/editor_options.h"

#include <string_view>

#include "core/files/file_paths.h"
#include "core/rules/hero_fields.h"
#include "core/savefile/save_slots.h"
#include "core/text/languages.h"
#include "core/text/text_table.h"
#include "core/text/visible_text.h"
#include "terminal/screens/hero_menu.h"

namespace dm {
namespace {

// Parentheses matter: braces would make a two-character string of the byte 1 and the key.
std::string keyName(std::uint8_t key) { return std::string(1, static_cast<char>(key)); }

// "A, Q, 1 to 6": the keys in their order, a run of three or more that
// follow one another as its first and last.
std::string keyList(const std::vector<std::uint8_t>& keys, std::string_view separator) {
  // A run of two stays as two entries: "1, 2", not "1 to 2".
  constexpr std::size_t kShortestRun = 3;
  std::string list;
  for (std::size_t first = 0; first < keys.size();) {
    // Runs are found in the order given, without sorting, so neighbouring keys that stand apart in
    // the list are not joined.
    std::size_t last = first;
    while (last + 1 < keys.size() && keys[last + 1] == keys[last] + 1) ++last;
    if (last + 1 - first < kShortestRun) last = first;
    if (!list.empty()) list += separator;
    list += keyName(keys[first]);
    if (last != first) list += " to " + keyName(keys[last]);
    first = last + 1;
  }
  return list;
}

// A screen's line of the help: its name, then what its keys do.
std::string keysLine(std::string_view screen, const std::string& keys) {
  // Must be at least the length of the longest screen name, as the unsigned subtraction below
  // would wrap. With the indent of two, the keys start after 20 characters, where the help's fixed
  // text also aligns.
  constexpr std::size_t kKeysColumn = 18;
  return "  " + std::string(screen) + std::string(kKeysColumn - screen.size(), ' ') + keys + "\n";
}

std::string languageKeys() {
  std::string keys;
  for (const Language& language : languages()) {
    // Each language leaves a trailing ", ", which the closing Esc entry relies on.
    keys += keyName(language.screenKey) + " " + std::string(language.name) + ", ";
  }
  return keys + "Esc ends";
}

std::string slotKeys() {
  std::vector<std::uint8_t> keys;
  for (int slot = 1; slot <= kSlotCount; ++slot) keys.push_back(slotKey(slot));
  return keyList(keys, ", ") + " pick slots 1 to " + std::to_string(kSlotCount) + ", Esc ends";
}

std::string heroKeys() {
  std::vector<std::uint8_t> keys;
  // '9' and 'A' are not adjacent codes, so the keys 1 to 9 and A to D come out as two runs: "1 to
  // 9 and A to D".
  for (int hero = 1; hero <= kHeroes; ++hero) keys.push_back(heroMenuKey(hero));
  return keyList(keys, " and ") + " heroes 1 to " + std::to_string(kHeroes) + ", " +
         keyName(kMoneyKey) + " the money, Esc ends";
}

std::string fieldKeys() {
  std::vector<std::uint8_t> keys;
  std::string talent;
  for (const HeroField& field : heroFields()) {
    const auto key = static_cast<std::uint8_t>(field.key);
    if (field.role == FieldRole::kEditable) keys.push_back(key);
    // Held back so that the talent comes last, wherever its field stands in the table; derived
    // fields are left out.
    if (field.role == FieldRole::kTalent) talent = ", " + keyName(key) + " the talent";
  }
  return keyList(keys, " and ") + " edit a value" + talent;
}

}  // namespace

EditorOptions parseEditorOptions(std::span<const std::string> args) {
  EditorOptions options;
  // A flag, since the default "." can't be told from a "." that was typed.
  bool folderGiven = false;
  bool onlyOperands = false;
  for (const std::string& arg : args) {
    // Only the first "--" is dropped; after it "-old", or a second "--", is a folder name.
    if (!onlyOperands && arg == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && (arg == "--help" || arg == "-h")) {
      // Parsing goes on, so a bad argument after --help is still a usage error.
      options.help = true;
    } else if (!onlyOperands && arg == "--version") {
      options.version = true;
    } else if (!onlyOperands && arg == "--no-backup") {
      // A lone "-" fails the size test below and is taken as the folder.
      options.noBackup = true;
    } else if (!onlyOperands && arg.size() > 1 && arg[0] == '-') {
      throw EditorUsageError("unknown option " + arg);
    } else if (folderGiven) {
      throw EditorUsageError("one folder of saves at most, not " + options.folder + " and " + arg);
    } else {
      options.folder = arg;
      folderGiven = true;
    }
  }
  return options;
}

std::string editorHelp(const std::vector<std::string>& dataPlaces) {
  const std::string saves = slotFileName(1) + " to " + slotFileName(kSlotCount);
  std::string text = std::string(kEditorUsage) + R"(

Edits the saves of Dunmarrow in DIR (default: the current folder), the files
)" + saves + R"(, full-screen on an 80x25 terminal.

  --no-backup  write without copying the save to SAVE.bak first
  --help       this text
  --version    the version

Keys:
)";
  text += keysLine("language screen", languageKeys());
  text += keysLine("save screen", slotKeys());
  text += keysLine("hero menu", heroKeys());
  // The line breaks behind "Space" as the text goes on.
  text += keysLine("parameter editor", fieldKeys() + ", Space");
  text += R"(                    restores the values read, Enter writes, Esc leaves
  money             Y searches for the balance typed, N goes back; the new
                    balance is written at once
  number prompts    a number, or $ and hex digits, then Enter; Backspace,
                    Esc or Ctrl+A take typing back, Esc on an empty line
                    leaves the prompt, Ctrl+D and Ctrl+F recall

language.dat is looked for in these places, in this order:
)";
  for (const std::string& place : dataPlaces) {
    // A place from the environment is shown on its own line, whatever it holds.
    const std::string here = {'.', pathSeparator()};
    // The braces above give a two-character string, so a place without a folder shows as
    // "./language.dat" where the separator is '/'.
    text += (namesItsFolder(place) ? "  " : "  " + here) + visibleLine(place) + "\n";
  }
  text += R"(
Before its first write a run copies the save to SAVE.bak beside it; after
the farewell it lists what it wrote. Exit status: 0 after the farewell, 1
after an error report, 2 for a usage error, 128 + n after SIGINT, SIGTERM,
SIGHUP or SIGQUIT.
)";
  return text;
}

}  // namespace dm
