#include "cli/apply_document.h"

#include <algorithm>
#include <array>
#include <limits>

#include "cli/tool_run.h"
#include "core/savefile/money_locator.h"

namespace dm {
namespace {

// What an export tells of a hero besides its values, passed over by apply
// (the values the level rule derives are passed over too); and what it tells
// of the save, at the top of the document. "position" is not passed over:
// a hero whose key lies elsewhere in this save is refused.
constexpr std::array<std::string_view, 3> kOfAHero = {"name", "found", "base"};
constexpr std::array<std::string_view, 4> kOfTheSave = {"slot", "file", "found_by", "dry_run"};

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A key of a hero that apply passes over.
bool toldOfAHero(const std::string& key) { return oneOf(kOfAHero, key); }

// The derived value a key names, as an export spells it; nullptr for none.
const HeroField* derivedField(const std::string& key) {
  const HeroField* field = heroFieldNamed(key);
  return field != nullptr && field->role == FieldRole::kDerived && snakeName(*field) == key
             ? field
             : nullptr;
}

// The talent's key ("talent") and the one that grants it.
bool isTalent(const std::string& key) { return key == snakeName(talentField()); }
constexpr std::string_view kGrantTalent = "grant_talent";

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
    throw RefusedInput(what + " takes a whole number from " + std::to_string(min) + " to " +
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

RefusedInput heroError(const std::string& hero, std::string_view what,
                       std::string_view detail = {}) {
  return RefusedInput(aboutHero(hero, what, detail));
}

// What a document says the talent's places hold: a whole number for each.
std::vector<std::int64_t> talentOf(const Json& value, const std::string& hero) {
  const auto places = static_cast<std::size_t>(
      std::count_if(talentField().offsets.begin(), talentField().offsets.end(),
                    [](int offset) { return offset != 0; }));
  if (!value.is_array() || value.size() != places) {
    throw heroError(hero, "talent is no list of " + std::to_string(places) + " numbers");
  }
  constexpr std::int64_t kTwoBytes = 0xFFFF;
  std::vector<std::int64_t> held;
  for (const Json& number : value)
    held.push_back(wholeNumber(number, hero + ": talent", 0, kTwoBytes));
  return held;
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
  if (!hero.is_object() || !hero.contains("hero")) throw RefusedInput("a hero without its number");
  const auto number = static_cast<int>(wholeNumber(hero["hero"], "hero", 1, kHeroes));
  const std::string name = "hero " + std::to_string(number);
  HeroValues out;
  out.hero = number;
  for (const auto& [key, value] : hero.items()) {
    if (key == "values") {
      // A hero not found has none; one whose values are null is left alone.
      if (!value.is_null()) out.values = valuesOf(value, name);
    } else if (key == "position") {
      if (!value.is_null()) {
        out.position = wholeNumber(value, aboutHero(name, "position"), 0,
                                   std::numeric_limits<std::int64_t>::max());
      }
    } else if (const HeroField* derived = derivedField(key)) {
      if (!value.is_null()) {
        out.derived.emplace_back(derived, wholeNumber(value, aboutHero(name, key),
                                                      std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
      }
    } else if (isTalent(key)) {
      if (!value.is_null()) out.talent = talentOf(value, name);
    } else if (key == kGrantTalent) {
      if (!value.is_boolean()) throw heroError(name, "grant_talent is no true or false");
      out.grantTalent = value.get<bool>();
    } else if (key != "hero" && !toldOfAHero(key) && !(atTheTop && isOfTheSave(key))) {
      throw heroError(name, "unknown key ", key);
    }
  }
  return out;
}

ApplyDocument documentOf(const Json& json) {
  if (!json.is_object()) throw RefusedInput("the document is no JSON object");
  ApplyDocument document;
  if (json.contains("heroes")) {
    if (!json["heroes"].is_array()) throw RefusedInput("heroes is no array");
    for (const Json& hero : json["heroes"]) document.heroes.push_back(heroOf(hero, false));
  }
  if (json.contains("hero")) {
    document.heroes.push_back(heroOf(json, true));
  } else {
    for (const auto& [key, value] : json.items()) {
      if (!isOfTheSave(key)) throw RefusedInput("unknown key " + key);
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
      throw RefusedInput("hero " + std::to_string(document.heroes[k].hero) + " is given twice");
    }
  }
  return document;
}

// An export of every hero holds some 300 values. A document of many more is
// no export, and is refused as soon as it shows so: what the reader does
// then stays in proportion to the bytes it has read.
constexpr std::size_t kMostValues = 4096;

// An export nests four deep: the document, its heroes, a hero, its values.
constexpr std::size_t kDeepest = 4;

// The document as JSON, built from the parser's events: the parser itself
// keeps no stack of its own calls, and the events let each limit stop it at
// the byte where it is passed. A key given twice in one object is refused,
// where the parser would silently keep the last.
class DocumentBuilder {
 public:
  // What was wrong, to follow the document's name, when the parser stopped.
  const std::string& refusal() const { return refusal_; }
  Json& document() { return document_; }

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(Json::number_integer_t value) { return add(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return add(value); }
  bool string(Json::string_t& value) { return add(std::move(value)); }
  bool binary(Json::binary_t&) { return refuse(" is no JSON document"); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(Json::string_t& key) {
    // An object of the document holds few keys: the look is short.
    if (open_.back()->contains(key)) return refuse(": the key " + key + " is given twice");
    key_ = std::move(key);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) {
    errorAt_ = position;
    return refuse(" is no JSON document: " + withoutThePlace(e.what()));
  }
  // The byte of the document the parser stood at when it found it was no
  // JSON, counted from 1; 0 for none.
  std::size_t errorAt() const { return errorAt_; }

 private:
  bool refuse(std::string why) {
    refusal_ = std::move(why);
    return false;
  }
  // What the parser says is wrong, without the place it names in its own
  // way: "parse error at line 1, column 9: syntax error ..." gives
  // "syntax error ...".
  static std::string withoutThePlace(const std::string& message) {
    const std::size_t column = message.find(", column ");
    const std::size_t colon = message.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? message : message.substr(colon + 2);
  }
  // The value goes where the parser stands: the whole document, an element
  // of the array open innermost, or the value of the key just read.
  Json* place(Json value) {
    if (++values_ > kMostValues) {
      refuse(" holds more than " + std::to_string(kMostValues) + " values, more than any export");
      return nullptr;
    }
    if (open_.empty()) {
      document_ = std::move(value);
      return &document_;
    }
    Json& inner = *open_.back();
    if (inner.is_array()) {
      inner.push_back(std::move(value));
      return &inner.back();
    }
    return &(inner[key_] = std::move(value));
  }
  bool add(Json value) { return place(std::move(value)) != nullptr; }
  // An open array or object is the last value of each one around it, so
  // that nothing moves it until it is closed.
  bool open(Json container) {
    // Refused before it is any deeper: what reads, prints or drops a value
    // goes down it by calls of its own.
    if (open_.size() == kDeepest) {
      return refuse(" nests deeper than any export (" + std::to_string(kDeepest) + " levels)");
    }
    Json* placed = place(std::move(container));
    if (placed != nullptr) open_.push_back(placed);
    return placed != nullptr;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json document_;
  std::vector<Json*> open_;  // the arrays and objects not yet closed, outermost first
  std::string key_;
  std::size_t values_ = 0;
  std::string refusal_;
  std::size_t errorAt_ = 0;
};

// "line 3, column 7": where the byte at offset (from 0) stands, the column
// counted in characters of UTF-8 from 1.
std::string placeOf(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t k = 0; k < offset && k < bytes.size(); ++k) {
    if (bytes[k] == '\n') {
      ++line;
      column = 1;
    } else if ((bytes[k] & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Json parsedDocument(std::span<const std::uint8_t> bytes, const std::string& source) {
  const std::string name = source == "-" ? "standard input" : source;
  // The parser would end the document at a NUL, and let what follows go
  // unread: a document is its whole input.
  if (const auto nul = std::find(bytes.begin(), bytes.end(), 0); nul != bytes.end()) {
    throw RefusedInput(name + " is no JSON document: a NUL byte at offset " +
                       std::to_string(nul - bytes.begin()));
  }
  DocumentBuilder builder;
  if (!Json::sax_parse(bytes.begin(), bytes.end(), &builder)) {
    if (builder.errorAt() == 0) throw RefusedInput(name + builder.refusal());
    // The parser counts the byte it stopped at from 1.
    throw RefusedInput(name + " (" + placeOf(bytes, builder.errorAt() - 1) + ")" +
                       builder.refusal());
  }
  return std::move(builder.document());
}

}  // namespace

ApplyDocument readApplyDocument(std::span<const std::uint8_t> bytes, const std::string& name) {
  return documentOf(parsedDocument(bytes, name));
}

}  // namespace dm
