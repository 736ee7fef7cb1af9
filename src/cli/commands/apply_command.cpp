// apply: an export of heroes (heroes --json, show --json), edited in any
// tool, written back: every hero whose values differ from the save's, as
// set would write it, in one run.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "cli/change_report.h"
#include "cli/commands/commands.h"
#include "cli/hero_report.h"
#include "cli/tool_run.h"
#include "core/files/whole_file.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/money_locator.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// An export of thirteen heroes takes a few kilobytes.
constexpr std::size_t kMostInput = std::size_t{16} << 20;

// What an export tells of a hero besides its values, passed over by apply
// (the values the level rule derives are passed over too); and what it tells
// of the save, at the top of the document. "position" is not passed over:
// a hero whose key lies elsewhere in this save is refused.
constexpr std::array<std::string_view, 3> kOfAHero = {"name", "found", "base"};
constexpr std::array<std::string_view, 4> kOfTheSave = {"slot", "file", "found_by", "dry_run"};

struct HeroValues {
  int hero = 0;
  std::vector<FieldValue> values;        // in the field table's order
  std::optional<std::int64_t> position;  // of its key, as the export found it
};

struct Document {
  std::vector<HeroValues> heroes;  // in menu order
  std::optional<std::int32_t> balance;
};

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A key of a hero that apply passes over.
bool toldOfAHero(const std::string& key) {
  if (oneOf(kOfAHero, key)) return true;
  const HeroField* field = heroFieldNamed(key);
  return field != nullptr && field->role == FieldRole::kDerived && snakeName(*field) == key;
}

// A key of the document's top that tells of the save, or of its money.
bool isOfTheSave(const std::string& key) {
  return oneOf(kOfTheSave, key) || key == "heroes" || key == "balance" || key == "position";
}

// A whole number of the JSON within [min, max]; the parser keeps one without
// a sign apart, which is checked against both ends all the same.
std::int64_t wholeNumber(const Json& value, const std::string& what, std::int64_t min,
                         std::int64_t max) {
  std::optional<std::int64_t> whole;
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      whole = static_cast<std::int64_t>(unsignedValue);
    }
  } else if (value.is_number_integer()) {
    whole = value.get<std::int64_t>();
  }
  if (!whole || *whole < min || *whole > max) {
    throw UsageError(what + " takes a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not " + jsonText(value));
  }
  return *whole;
}

// "hero 2: unknown field luck"
std::string aboutHero(const std::string& hero, std::string_view what,
                      std::string_view detail = {}) {
  std::string text = hero;
  text.append(": ").append(what).append(detail);
  return text;
}

UsageError heroError(const std::string& hero, std::string_view what, std::string_view detail = {}) {
  return UsageError(aboutHero(hero, what, detail));
}

std::vector<FieldValue> valuesOf(const Json& values, const std::string& hero) {
  if (!values.is_object()) throw heroError(hero, "values is no object");
  std::vector<FieldValue> out;
  for (const auto& [key, value] : values.items()) {
    const HeroField* field = findHeroField(key);
    if (field == nullptr) throw heroError(hero, "unknown field ", key);
    addFieldValue(out, *field, wholeNumber(value, aboutHero(hero, key), field->min, field->max),
                  hero + ": ");
  }
  // Set in the order of the editor's keys, whatever the document's order.
  const auto place = [](const FieldValue& v) { return v.first - heroFields().data(); };
  std::sort(out.begin(), out.end(),
            [&](const FieldValue& a, const FieldValue& b) { return place(a) < place(b); });
  return out;
}

// A hero of the document; at its top (the document of show), the keys of
// the save may stand beside the hero's.
HeroValues heroOf(const Json& hero, bool atTheTop) {
  if (!hero.is_object() || !hero.contains("hero")) throw UsageError("a hero without its number");
  const auto number = static_cast<int>(wholeNumber(hero["hero"], "hero", 1, kHeroes));
  const std::string name = "hero " + std::to_string(number);
  HeroValues out{number, {}, std::nullopt};
  for (const auto& [key, value] : hero.items()) {
    if (key == "values") {
      // A hero not found has none; one whose values are null is left alone.
      if (!value.is_null()) out.values = valuesOf(value, name);
    } else if (key == "position") {
      if (!value.is_null()) {
        out.position = wholeNumber(value, aboutHero(name, "position"), 0,
                                   std::numeric_limits<std::int64_t>::max());
      }
    } else if (key != "hero" && !toldOfAHero(key) && !(atTheTop && isOfTheSave(key))) {
      throw heroError(name, "unknown key ", key);
    }
  }
  return out;
}

Document documentOf(const Json& json) {
  if (!json.is_object()) throw UsageError("the document is no JSON object");
  Document document;
  if (json.contains("heroes")) {
    if (!json["heroes"].is_array()) throw UsageError("heroes is no array");
    for (const Json& hero : json["heroes"]) document.heroes.push_back(heroOf(hero, false));
  }
  if (json.contains("hero")) {
    document.heroes.push_back(heroOf(json, true));
  } else {
    for (const auto& [key, value] : json.items()) {
      if (!isOfTheSave(key)) throw UsageError("unknown key " + key);
    }
  }
  if (json.contains("balance")) {
    document.balance = static_cast<std::int32_t>(
        wholeNumber(json["balance"], "balance", kLowestBalance, kHighestBalance));
  }
  std::sort(document.heroes.begin(), document.heroes.end(),
            [](const HeroValues& a, const HeroValues& b) { return a.hero < b.hero; });
  for (std::size_t k = 1; k < document.heroes.size(); ++k) {
    if (document.heroes[k].hero == document.heroes[k - 1].hero) {
      throw UsageError("hero " + std::to_string(document.heroes[k].hero) + " is given twice");
    }
  }
  return document;
}

// The document as JSON: a key given twice in one object is refused, as the
// parser would silently keep only the last.
Json parsedDocument(const std::vector<std::uint8_t>& bytes, const std::string& source) {
  std::vector<std::vector<std::string>> objects;
  std::string twice;
  const auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      objects.emplace_back();
    } else if (event == Json::parse_event_t::object_end && !objects.empty()) {
      objects.pop_back();
    } else if (event == Json::parse_event_t::key && !objects.empty()) {
      std::vector<std::string>& keys = objects.back();
      const auto key = parsed.get<std::string>();
      if (std::find(keys.begin(), keys.end(), key) != keys.end() && twice.empty()) twice = key;
      keys.push_back(key);
    }
    return true;
  };
  Json json = Json::parse(bytes.begin(), bytes.end(), watch, false);
  const std::string name = source == "-" ? "standard input" : source;
  if (json.is_discarded()) throw UsageError(name + " is no JSON document");
  if (!twice.empty()) throw UsageError(name + ": the key " + twice + " is given twice");
  return json;
}

Document readDocument(FileSystem& files, const std::string& source) {
  return documentOf(parsedDocument(readInput(files, source, kMostInput), source));
}

// The heroes whose values differ from the save's, checked and set, before
// anything is written.
std::vector<HeroReport> heroesToWrite(const Document& document, SaveSearches& searches) {
  // Every hero searched for in menu order, as a run of the editor would:
  // those the menu lists, then any other the document names.
  std::vector<HeroReport> found = searches.listedHeroes();
  for (auto hero = static_cast<int>(found.size()) + 1; hero <= kHeroes; ++hero) {
    found.push_back(searches.hero(hero));
  }
  std::vector<HeroReport> writes;
  for (const HeroValues& hero : document.heroes) {
    if (hero.values.empty()) continue;
    HeroReport& report = found[static_cast<std::size_t>(hero.hero - 1)];
    if (!report.session) {
      throw UsageError(heroSubject(report) + " is not found in " + searches.path());
    }
    // An export of another run (show chooses its hero first) or of another
    // save may name a key elsewhere: its values belong to that one.
    if (hero.position && *hero.position != report.position.position()) {
      throw UsageError(heroSubject(report) + ": the document has its key at " +
                       std::to_string(*hero.position) + ", " + searches.path() + " at " +
                       std::to_string(report.position.position()) +
                       " (export it with heroes --json, or leave position out)");
    }
    bool differs = false;
    for (const auto& [field, value] : hero.values) {
      if (report.session->readValue(*field) == value) continue;
      report.session->set(*field, value);
      differs = true;
    }
    if (differs) writes.push_back(std::move(report));
  }
  return writes;
}

struct BalanceWrite {
  std::int64_t position = 0;
  std::int32_t balance = 0;
};

std::optional<BalanceWrite> balanceToWrite(ToolRun& run, const Document& document,
                                           SaveSearches& searches) {
  if (!document.balance) return std::nullopt;
  // Where money --set would write it: in a run of its own.
  MoneyState money;
  SearchState search;
  if (!findMoneyMarkerAsAFreshRun(run.files(), searches.path(), run.table(), search, money)) {
    throw UsageError(searches.path() + " has no money marker: set its balance with money --find");
  }
  return BalanceWrite{money.field.position(), *document.balance};
}

}  // namespace

int applyCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  const Document document = readDocument(run.files(), run.operand(1));
  const auto save = run.take(slot, true);
  if (run.invocation().backup) save->keepBackup();
  SaveSearches searches(run.files(), save->path(), run.table());
  std::vector<HeroReport> heroes = heroesToWrite(document, searches);
  const std::optional<BalanceWrite> balance = balanceToWrite(run, document, searches);

  const bool dryRun = run.invocation().dryRun;
  Json written = Json::array();
  bool anything = false;
  for (const HeroReport& report : heroes) {
    // A signal during a write: that write is finished, no other begun.
    if (HeldSignals::came() != 0) break;
    const HeroRecord& edited = report.session->edited();
    const ChangeList changes =
        run.commit(*save, heroChanges(save->heldFile(), report.base, edited));
    anything = anything || !changes.empty();
    written.push_back(
        {{"hero", report.hero}, {"name", report.name}, {"changes", changesJson(changes)}});
    if (!run.json()) printChanges(run.out(), *save, heroSubject(report), changes, dryRun);
  }
  Json balanceJson = nullptr;
  if (balance && HeldSignals::came() == 0) {
    const ChangeList changes =
        run.commit(*save, balanceChanges(save->heldFile(), balance->position, balance->balance));
    anything = anything || !changes.empty();
    balanceJson = {{"position", balance->position}, {"changes", changesJson(changes)}};
    if (!run.json() && !changes.empty()) {
      printChanges(run.out(), *save, "balance at " + std::to_string(balance->position), changes,
                   dryRun);
    }
  }
  if (run.json()) {
    Json out = run.slotJson(slot);
    out["dry_run"] = dryRun;
    out["heroes"] = written;
    out["balance"] = balanceJson;
    out["backup"] = backupJson(*save);
    run.print(out);
  } else {
    if (!anything) run.out() << visibleLine(save->path()) << ": nothing to change\n";
    printBackup(run.out(), *save);
  }
  return 0;
}

}  // namespace dm
