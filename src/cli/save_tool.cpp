#include "cli/save_tool.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/arguments.h"
#include "cli/hero_report.h"
#include "cli/save_tool_help.h"
#include "cli/text_table_output.h"
#include "core/files/file_paths.h"
#include "core/rules/hero_fields.h"
#include "core/savefile/chosen_save.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/money_locator.h"
#include "core/savefile/save_slots.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/cp866.h"
#include "core/text/language_file.h"
#include "core/text/number_word.h"

namespace dm {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kProgram = "dunmarrow-save";
#ifndef DM_VERSION
#define DM_VERSION "0"
#endif
constexpr const char* kVersion = DM_VERSION;

// JSON text; bytes that are no UTF-8 (in a path, say) come out as U+FFFD
// instead of ending the program.
std::string jsonText(const Json& json, int indent = -1) {
  return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

// A number as the editor's prompts take it: decimal, or "$" and hex digits.
std::int64_t numberArgument(const std::string& text, const std::string& what, std::int64_t min,
                            std::int64_t max) {
  const auto value = parseNumberWord(text);
  if (!value || *value < min || *value > max) {
    throw UsageError(what + " takes " + std::to_string(min) + " to " + std::to_string(max) +
                     ", not " + text);
  }
  return *value;
}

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

// The names of a found hero's values as every output lists them: the fields
// as read, then what the level rule derives from them.
const std::vector<std::string>& heroValueNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const HeroField& field : heroFields()) all.emplace_back(field.name);
    for (const char* derived : {"level", "next-level", "skill-points"}) all.emplace_back(derived);
    return all;
  }();
  return names;
}

std::vector<std::int64_t> heroValues(const HeroReport& report) {
  std::vector<std::int64_t> values;
  for (const HeroField& field : heroFields()) values.push_back(fieldValue(report.edit.read, field));
  values.push_back(report.edit.edited.level);
  values.push_back(report.level.nextLevelAt);
  values.push_back(report.edit.edited.skillPoints);
  return values;
}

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

class SaveTool {
 public:
  SaveTool(const Invocation& invocation, const SaveToolEnvironment& environment, std::ostream& out)
      : invocation_(invocation), environment_(environment), out_(out) {}

  int run() {
    const std::string& command = invocation_.command;
    if (command == "slots") return slots();
    if (command == "heroes") return heroes();
    if (command == "show") return show();
    if (command == "set") return set();
    if (command == "money") return money();
    return diff();
  }

 private:
  FileSystem& files() const { return environment_.files; }

  const TextTable& table() {
    if (!table_) {
      DataPlaces places = environment_.places;
      places.workFolder = invocation_.folder;
      const std::string path = findLanguageFile(files(), places);
      const LanguageFile tables = loadLanguageFile(files(), path);
      table_ = invocation_.language == "ru" ? tables.russian : tables.english;
    }
    return *table_;
  }

  // A slot number 1 to 8, or a file name as the table names a slot.
  int slotOf(const std::string& argument) {
    if (argument.size() == 1 && argument[0] >= '1' && argument[0] <= '8') return argument[0] - '0';
    const auto& names = table().slotFiles;
    const auto found = std::find(names.begin(), names.end(), argument);
    if (found == names.end()) {
      throw UsageError("no slot is " + argument + ": give 1 to 8 or a file the table names");
    }
    return static_cast<int>(found - names.begin()) + 1;
  }

  std::string slotPath(int slot) {
    const std::string& name = table().slotFiles[static_cast<std::size_t>(slot - 1)];
    if (!isPlainFileName(name)) {
      throw UsageError("slot " + std::to_string(slot) + " has no file name in the table");
    }
    return joinPath(invocation_.folder, name);
  }

  // A hero number 1 to 13, or a name of the table in any case.
  int heroOf(const std::string& argument) {
    if (const auto number = parseNumberWord(argument);
        number && *number >= 1 && *number <= kHeroes) {
      return static_cast<int>(*number);
    }
    const auto wanted = utf8ToCp866(argument);
    for (int hero = 1; wanted && hero <= kHeroes; ++hero) {
      const std::string& name = table().heroNames[static_cast<std::size_t>(hero - 1)];
      if (!name.empty() && lowerCp866(name) == lowerCp866(*wanted)) return hero;
    }
    throw UsageError("no hero is " + argument + ": give 1 to 13 or a name of the table");
  }

  // The chosen save, held as the editor holds it.
  std::unique_ptr<ChosenSave> take(int slot, LockKind lock) {
    return std::make_unique<ChosenSave>(files(), slotPath(slot), lock);
  }

  Json heroJson(const HeroReport& report) {
    Json hero = {{"hero", report.hero}, {"name", report.name}, {"found", report.position.found()}};
    if (!report.position.found()) {
      hero["position"] = nullptr;
      hero["base"] = nullptr;
      return hero;
    }
    hero["position"] = report.position.position();
    hero["base"] = report.base;
    const std::vector<std::string>& names = heroValueNames();
    const std::vector<std::int64_t> values = heroValues(report);
    const std::size_t fields = heroFields().size();
    Json read = Json::object();
    for (std::size_t k = 0; k < fields; ++k) read[snakeCase(names[k])] = values[k];
    hero["values"] = read;
    for (std::size_t k = fields; k < names.size(); ++k) hero[snakeCase(names[k])] = values[k];
    return hero;
  }

  void print(const Json& json) { out_ << jsonText(json, 2) << '\n'; }

  int slots() {
    SlotCatalogue catalogue;
    Json list = Json::array();
    Columns columns({"SLOT", "KEY", "FILE", "PRESENT", "TITLE"});
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      const std::string title =
          cp866ToUtf8(probeSlot(files(), table(), slot, catalogue, invocation_.folder));
      const bool present = catalogue.slotPresent(slot);
      const std::string key(1, static_cast<char>(slotKey(slot)));
      const std::string& file = table().slotFiles[static_cast<std::size_t>(slot - 1)];
      list.push_back({{"slot", slot},
                      {"key", key},
                      {"file", file},
                      {"present", present},
                      {"title", present ? Json(title) : Json(nullptr)}});
      columns.add({std::to_string(slot), key, file, present ? "yes" : "no", title});
    }
    if (invocation_.json) {
      print({{"slots", list}});
    } else {
      columns.print(out_);
    }
    return 0;
  }

  Json slotJson(int slot) { return {{"slot", slot}, {"file", slotPath(slot)}}; }

  int heroes() {
    const int slot = slotOf(invocation_.operands[0]);
    const auto save = take(slot, LockKind::kShared);
    SaveSearches searches(files(), save->path(), table());
    Json document = slotJson(slot);
    Json list = Json::array();
    std::vector<std::string> heading = {"HERO", "NAME", "FOUND", "POSITION", "BASE"};
    heading.insert(heading.end(), heroValueNames().begin(), heroValueNames().end());
    Columns columns(heading);
    for (const HeroReport& report : searches.listedHeroes()) {
      list.push_back(heroJson(report));
      columns.add(heroRow(report));
    }
    document["heroes"] = list;
    if (invocation_.json) {
      print(document);
    } else {
      columns.print(out_);
    }
    return 0;
  }

  std::vector<std::string> heroRow(const HeroReport& report) {
    std::vector<std::string> row = {std::to_string(report.hero), report.name,
                                    report.position.found() ? "yes" : "no"};
    if (!report.position.found()) return row;
    row.push_back(std::to_string(report.position.position()));
    row.push_back(std::to_string(report.base));
    for (const std::int64_t value : heroValues(report)) row.push_back(std::to_string(value));
    return row;
  }

  // The hero of a fresh run, found; a hero the save does not hold is a
  // usage error.
  HeroReport foundHero(SaveSearches& searches, int hero, const std::string& path) {
    HeroReport report = searches.hero(hero);
    if (!report.position.found()) {
      throw UsageError("hero " + std::to_string(hero) + " " + report.name + " is not found in " +
                       path);
    }
    return report;
  }

  void printHero(const HeroReport& report, const std::string& path) {
    out_ << path << ": hero " << report.hero << " " << report.name << ", key at "
         << report.position.position() << ", block at " << report.base << '\n';
    Columns columns({"FIELD", "VALUE"});
    const std::vector<std::int64_t> values = heroValues(report);
    for (std::size_t k = 0; k < values.size(); ++k) {
      columns.add({heroValueNames()[k], std::to_string(values[k])});
    }
    columns.print(out_);
  }

  int show() {
    const int slot = slotOf(invocation_.operands[0]);
    const int hero = heroOf(invocation_.operands[1]);
    const auto save = take(slot, LockKind::kShared);
    SaveSearches searches(files(), save->path(), table());
    const HeroReport report = foundHero(searches, hero, save->path());
    if (invocation_.json) {
      Json document = slotJson(slot);
      document.update(heroJson(report));
      print(document);
    } else {
      printHero(report, save->path());
    }
    return 0;
  }

  // FIELD=VALUE, every one checked before anything is written.
  std::vector<std::pair<const HeroField*, std::int64_t>> assignments() {
    std::vector<std::pair<const HeroField*, std::int64_t>> out;
    for (std::size_t k = 2; k < invocation_.operands.size(); ++k) {
      const std::string& text = invocation_.operands[k];
      const std::size_t equals = text.find('=');
      if (equals == std::string::npos) throw UsageError(text + " is no FIELD=VALUE");
      const HeroField* field = findHeroField(text.substr(0, equals));
      if (field == nullptr) throw UsageError("unknown field " + text.substr(0, equals));
      out.emplace_back(field, numberArgument(text.substr(equals + 1), std::string(field->name),
                                             field->min, field->max));
    }
    return out;
  }

  int set() {
    const int slot = slotOf(invocation_.operands[0]);
    const int hero = heroOf(invocation_.operands[1]);
    const auto edits = assignments();
    const auto save = take(slot, LockKind::kExclusive);
    if (invocation_.backup) save->keepBackup();
    SaveSearches searches(files(), save->path(), table());
    HeroReport report = foundHero(searches, hero, save->path());
    // What the editor does: the values read went through its first pass;
    // each edit, then the pass that follows it.
    HeroEdit& edit = report.edit;
    for (const auto& [field, value] : edits) {
      setField(edit.edited, *field, value);
      applyLevelRule(table(), hero, edit, report.level);
    }
    if (invocation_.grantTalent) edit.read.talent = edit.edited.talent = kTalentGranted;
    const ChangeList changes = invocation_.dryRun
                                   ? heroChanges(save->heldFile(), report.base, edit.edited)
                                   : writeHero(*save, report.base, edit.edited);
    reportChanges(slot, *save, changes, {{"hero", hero}, {"name", report.name}});
    return 0;
  }

  void reportChanges(int slot, const ChosenSave& save, const ChangeList& changes,
                     const Json& about) {
    if (invocation_.json) {
      Json document = slotJson(slot);
      document.update(about);
      document["dry_run"] = invocation_.dryRun;
      Json list = Json::array();
      for (const ByteChange& change : changes) list.push_back(changeJson(change));
      document["changes"] = list;
      document["backup"] = save.backupPath().empty() ? Json(nullptr) : Json(save.backupPath());
      print(document);
      return;
    }
    const std::size_t bytes = changedByteCount(changes);
    out_ << save.path() << ": ";
    if (changes.empty()) {
      out_ << "nothing to change\n";
    } else {
      out_ << bytes << (bytes == 1 ? " byte " : " bytes ")
           << (invocation_.dryRun ? "would change (nothing written)" : "changed") << '\n';
    }
    printChanges(out_, changes);
    if (!save.backupPath().empty()) out_ << "backup: " << save.backupPath() << '\n';
  }

  int money() {
    const int slot = slotOf(invocation_.operands[0]);
    // Both numbers are checked before the save is touched.
    const std::optional<std::int32_t> newBalance = balanceArgument(invocation_.newBalance, "--set");
    const std::optional<std::int32_t> typedBalance =
        balanceArgument(invocation_.findBalance, "--find");
    const auto save = take(slot, newBalance ? LockKind::kExclusive : LockKind::kShared);
    if (invocation_.backup) save->keepBackup();
    SaveSearches searches(files(), save->path(), table());
    MoneyState money;
    const std::string foundBy = locateMoney(searches, *save, typedBalance, money);
    Json about = {{"found_by", foundBy},
                  {"position", money.field.position()},
                  {"balance", money.storedBalance}};
    if (!newBalance) {
      if (invocation_.json) {
        Json document = slotJson(slot);
        document.update(about);
        print(document);
      } else {
        out_ << save->path() << ": money field at " << money.field.position() << " (by its "
             << foundBy << "), balance " << money.storedBalance << '\n';
      }
      return 0;
    }
    const ChangeList changes =
        invocation_.dryRun ? balanceChanges(save->heldFile(), money.field.position(), *newBalance)
                           : writeBalance(*save, money.field.position(), *newBalance);
    about["new_balance"] = *newBalance;
    reportChanges(slot, *save, changes, about);
    return 0;
  }

  // The marker scan, and when it finds nothing and a balance is given, the
  // search by that value from where the scan ended; as the editor searches.
  std::optional<std::int32_t> balanceArgument(const std::optional<std::string>& text,
                                              const std::string& option) {
    if (!text) return std::nullopt;
    return static_cast<std::int32_t>(numberArgument(*text, option, INT32_MIN, INT32_MAX));
  }

  std::string locateMoney(SaveSearches& searches, const ChosenSave& save,
                          std::optional<std::int32_t> typedBalance, MoneyState& money) {
    NoProgress quiet;
    if (findMoneyMarker(files(), save.path(), table(), searches.search(), money, quiet)) {
      return "marker";
    }
    if (!typedBalance) {
      throw UsageError(save.path() +
                       " has no money marker: give the balance the party has with --find");
    }
    money.typedBalance = *typedBalance;
    if (findBalance(files(), save.path(), searches.search(), money, quiet) !=
        BalanceSearch::kFound) {
      throw UsageError("no money field of " + std::to_string(money.typedBalance) + " is found in " +
                       save.path());
    }
    return "value";
  }

  int diff();

  const Invocation& invocation_;
  const SaveToolEnvironment& environment_;
  std::ostream& out_;
  std::optional<TextTable> table_;
};

// ---- diff ----------------------------------------------------------------

// What a byte of the first file is, by its layout.
struct NamedPlace {
  std::int64_t offset;
  std::int64_t width;
  int hero;  // 0 for the balance
  std::string name;
  std::string field;
};

class Layout {
 public:
  void add(NamedPlace place) { places_.push_back(std::move(place)); }
  void sort() {
    std::sort(places_.begin(), places_.end(),
              [](const NamedPlace& a, const NamedPlace& b) { return a.offset < b.offset; });
  }
  const NamedPlace* at(std::int64_t offset) const {
    auto after = std::upper_bound(places_.begin(), places_.end(), offset,
                                  [](std::int64_t o, const NamedPlace& p) { return o < p.offset; });
    if (after == places_.begin()) return nullptr;
    const NamedPlace& place = *--after;
    return offset < place.offset + place.width ? &place : nullptr;
  }

 private:
  std::vector<NamedPlace> places_;
};

// Differing bytes as runs, each within one named place or within unknown
// bytes, told one at a time so that memory stays small whatever the size.
class DiffReport {
 public:
  DiffReport(std::ostream& out, bool json) : out_(out), json_(json) {}
  void differ(std::int64_t offset, const NamedPlace* place, std::uint8_t a, std::uint8_t b) {
    const bool joins = !run_.before.empty() && run_.offset + std::ssize(run_.before) == offset &&
                       place_ == place && (place != nullptr || run_.before.size() < 16);
    if (!joins) flush();
    if (run_.before.empty()) {
      run_.offset = offset;
      place_ = place;
    }
    run_.before.push_back(a);
    run_.after.push_back(b);
  }
  void flush() {
    if (run_.before.empty()) return;
    Json change = {{"offset", run_.offset}};
    if (place_ != nullptr && place_->hero != 0) {
      change["hero"] = place_->hero;
      change["name"] = place_->name;
    }
    change["field"] = place_ != nullptr ? place_->field : "unknown";
    change["old"] = hex(run_.before);
    change["new"] = hex(run_.after);
    if (json_) {
      out_ << (count_ == 0 ? "\n    " : ",\n    ") << jsonText(change);
    } else {
      std::string what = change["field"];
      if (change.contains("hero")) {
        what = "hero " + std::to_string(place_->hero) + " " + place_->name + " " + what;
      }
      // Streamed, so the columns have widths of their own instead of the
      // widest cell's.
      if (count_ == 0) printRow("OFFSET", "WHAT", "OLD", "NEW");
      printRow(std::to_string(run_.offset), what, hex(run_.before), hex(run_.after));
    }
    ++count_;
    run_ = {};
  }
  std::size_t count() const { return count_; }

 private:
  void printRow(const std::string& offset, const std::string& what, const std::string& before,
                const std::string& after) {
    const auto padded = [](const std::string& text, std::size_t width) {
      return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
    };
    out_ << padded(offset, 10) << padded(what, 40) << padded(before, 10) << after << '\n';
  }

  std::ostream& out_;
  bool json_;
  ByteChange run_;
  const NamedPlace* place_ = nullptr;
  std::size_t count_ = 0;
};

Layout layoutOf(FileSystem& files, const std::string& path, const TextTable& table) {
  Layout layout;
  SaveSearches searches(files, path, table);
  const int count = listedHeroCount(table);
  for (int hero = 1; hero <= count; ++hero) {
    const HeroReport report = searches.hero(hero);
    if (!report.position.found()) continue;
    for (const HeroBlockPlace& place : heroBlockLayout()) {
      layout.add(
          {report.base + place.offset, place.width, hero, report.name, std::string(place.name)});
    }
  }
  MoneyState money;
  NoProgress quiet;
  if (findMoneyMarker(files, path, table, searches.search(), money, quiet)) {
    layout.add({money.field.position(), 4, 0, {}, "balance"});
  }
  layout.sort();
  return layout;
}

int SaveTool::diff() {
  const std::string& pathA = invocation_.operands[0];
  const std::string& pathB = invocation_.operands[1];
  const Layout layout = layoutOf(files(), pathA, table());
  auto a = files().open(pathA, Access::kReadOnly);
  auto b = files().open(pathB, Access::kReadOnly);
  const std::int64_t sizeA = a->size();
  const std::int64_t sizeB = b->size();
  if (invocation_.json) {
    out_ << "{\n  \"file_a\": " << jsonText(pathA) << ",\n  \"file_b\": " << jsonText(pathB)
         << ",\n  \"size_a\": " << sizeA << ",\n  \"size_b\": " << sizeB << ",\n  \"changes\": [";
  }
  DiffReport report(out_, invocation_.json);
  std::vector<std::uint8_t> pieceA(std::size_t{1} << 20);
  std::vector<std::uint8_t> pieceB(pieceA.size());
  const std::int64_t common = std::min(sizeA, sizeB);
  for (std::int64_t at = 0; at < common;) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(common - at, static_cast<std::int64_t>(pieceA.size())));
    const std::size_t got = std::min(a->readAt(at, std::span(pieceA).first(want)),
                                     b->readAt(at, std::span(pieceB).first(want)));
    for (std::size_t k = 0; k < got; ++k) {
      if (pieceA[k] == pieceB[k]) continue;
      const std::int64_t offset = at + static_cast<std::int64_t>(k);
      report.differ(offset, layout.at(offset), pieceA[k], pieceB[k]);
    }
    if (got < want) break;  // a file grew shorter while it was read
    at += static_cast<std::int64_t>(got);
  }
  report.flush();
  const bool equal = report.count() == 0 && sizeA == sizeB;
  if (invocation_.json) {
    out_ << (report.count() == 0 ? "]" : "\n  ]")
         << ",\n  \"equal\": " << (equal ? "true" : "false") << "\n}\n";
  } else if (sizeA != sizeB) {
    out_ << pathA << " has " << sizeA << " bytes, " << pathB << " " << sizeB << '\n';
  }
  return equal ? 0 : 1;
}

bool isDiff(const Invocation& invocation) { return invocation.command == "diff"; }

}  // namespace

int runSaveTool(std::span<const std::string> args, const SaveToolEnvironment& environment,
                std::ostream& out, std::ostream& err) {
  Invocation invocation;
  try {
    invocation = parseInvocation(args);
    if (invocation.version) {
      out << kProgram << " " << kVersion << '\n';
      return 0;
    }
    if (invocation.help) {
      out << saveToolHelp(invocation.command);
      return 0;
    }
    checkInvocation(invocation);
    return SaveTool(invocation, environment, out).run();
  } catch (const UsageError& error) {
    err << kProgram << ": " << error.what() << "\n(" << kProgram << " --help tells more)\n";
    return 2;
  } catch (const std::exception& error) {
    // A FileError, or whatever else stopped the command before its end.
    err << kProgram << ": " << error.what() << '\n';
    // diff keeps 1 for "the files differ", as cmp does.
    return isDiff(invocation) ? 2 : 1;
  }
}

}  // namespace dm
