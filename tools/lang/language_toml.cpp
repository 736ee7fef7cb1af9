/*
 * Converts the two text tables to TOML and back, in both directions by walking the fields that
 * textTableLayout lists, so that keys, capacities and element pointers have one source. Writing
 * appends to one string: the preamble, then for each table its fields with comments and literals.
 * Reading checks the encoding, parses, and lets a Reader store values through the layout's
 * pointers into the tables of the result, next to the errors and the place of each element. Bad
 * UTF-8 or bad syntax ends the reading at once; later errors are gathered and sorted at the end. A
 * refused value is not stored, so the tables count only when there are no errors.
 */
#include "lang/language_toml.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>

#include "core/rules/hero_fields.h"
#include "core/rules/table_check.h"
#include "core/savefile/save_slots.h"
#include "core/text/cp866.h"
#include "core/text/languages.h"
#include "core/text/utf8.h"
#include "lang/nearest_name.h"

namespace dm {
namespace {

using ReadField = TableField<const TextTable>;
using WrittenField = TableField<TextTable>;

// This is output, so each line of it has to begin with "#", or a dump would no longer parse.
constexpr std::string_view kPreamble =
    R"(# The text tables of Dunmarrow CE, the source of language.dat.
#
#   dunmarrow-lang build language.toml -o language.dat
#   dunmarrow-lang dump language.dat > language.toml
#   dunmarrow-lang check language.dat
#
# [ru] is the Russian table and [en] the English one; language.dat holds them
# in this order. Both carry the game data (hn, spts, id, marker, saves, lcap)
# that the searches use while that language is chosen.
#
# Texts are UTF-8 here and code page 866 in language.dat; control bytes are
# written as escapes such as "\u0001". Identifiers and markers (id, marker) are
# raw bytes compared with the save as they are: a string of ASCII, or
# { hex = "00 4a ..." } for any bytes. A text takes at most as many bytes as its
# field's capacity (given below); build refuses a longer one and writes 0 to
# the bytes behind each text. Where its screen has room for fewer characters,
# a text's note says how many fit ("22 fit"); a longer text runs into what
# follows it, and build and check warn of it.
)";

// name must equal the key of a layout field. The rows are found by search, so their order is free.
struct FieldDoc {
  std::string_view name;
  std::string_view comment;
};

// What each field is. Its capacity, and the room its screen gives it where
// that is less, are added from the layouts.
constexpr std::array<FieldDoc, 33> kFieldDocs = {{
    {"hn", "Heroes listed in the hero menu, 0 to 13"},
    {"spts", "Points that a hero gains per level gained, by hero"},
    {"name", "Hero names: hero menu, editor heading, search line"},
    {"id", "Hero identifiers in the save, raw bytes"},
    {"copyright", "Credit lines: header rows 3 and 4, farewell screen"},
    {"marker", "Search markers, raw bytes"},
    {"sorry", "Money search messages"},
    {"selsave", "Save menu"},
    {"ver", "Version line: header row 6, farewell screen"},
    {"bld", "Build line: header row 5, farewell screen"},
    {"title", "The editor's title: header row 2"},
    {"esc", "Help line for Esc in the save menu and the hero menu"},
    {"escwos", "Parameter editor: Esc leaves without saving"},
    {"space", "Parameter editor: Space restores the values read"},
    {"enter", "Parameter editor: Enter saves and leaves"},
    {"searchforacc", "Money search progress, followed by the position"},
    {"searchforper", "Hero search progress, between the name and the position"},
    {"plssel", "Parameter editor: asks for a key, before the prompts"},
    {"who", "Heading of the hero menu"},
    {"what", "Heading of the parameter editor, followed by the hero's name"},
    {"howmuch", "Prompt for the balance the party has now, to search for"},
    {"wrong", "Failure page of the search by value, line 2"},
    {"pressany", "Failure page: press any key to go back"},
    {"balance", "Account page: label before the stored balance"},
    {"nbalance", "Account page: prompt for the new balance"},
    {"accn", "Account page: label before the money field's position"},
    {"doyou", "Question: search for the balance by its value? Answered Y or N"},
    {"addmoney", "Money entry of the hero menu, behind \"M. \""},
    {"saves", "File names of the save slots"},
    {"lcap", "Experience thresholds of the levels, ascending"},
    {"param", "Parameter editor labels"},
    {"nparam", "Parameter editor prompts, behind the key prompt"},
    {"warning", "Warning block of the account page"},
}};

// A key without a row gives an empty text, and its field is then written with no more than its
// room and capacity as comment.
std::string_view fieldDoc(std::string_view name) {
  for (const FieldDoc& doc : kFieldDocs) {
    if (doc.name == name) return doc.comment;
  }
  return {};
}

// "; 22 fit" for a text whose screen has room for fewer characters than its
// field's capacity; nothing for any other.
std::string roomNote(const ReadField& field, std::size_t element) {
  const auto room = textRoom(field.key, element);
  // Room for at least the capacity is not worth a note, as the capacity already stops a longer
  // text. Elements are counted from 1.
  if (!room || room->characters >= field.capacity) return {};
  return "; " + std::to_string(room->characters) + " fit";
}

// "Save menu (capacity 80).": what the field is, the room of a text of one
// element, and the capacity of a text.
std::string fieldComment(const ReadField& field) {
  std::string comment(fieldDoc(field.key));
  // An array has its room notes beside the elements, from elementComment. A single value is
  // written without an element comment, so its note goes here: room 22 and capacity 80 give "...;
  // 22 fit (capacity 80).". A capacity of 0 is left out.
  if (field.count() == 1) comment += roomNote(field, 1);
  if (field.capacity != 0) comment += " (capacity " + std::to_string(field.capacity) + ")";
  return comment + ".";
}

std::string keyNote(const HeroField& field) { return ", key " + std::string(1, field.key); }

// What the parameter editor shows label k for.
std::string labelRole(int k) {
  const HeroField* field = heroFieldOfLabel(k);
  if (field == nullptr) return "not shown";
  switch (field->role) {
    case FieldRole::kTalent:
      return "action of key " + std::string(1, field->key);
    case FieldRole::kDerived:
      return "line of " + std::string(field->name);
    // The other roles have a key of their own to show: a percent field named X with key a gives
    // "row of X in %, key a". Derived lines above name no key.
    default:
      return "row of " + std::string(field->name) + (field->percent ? " in %" : "") +
             keyNote(*field);
  }
}

// What the parameter editor asks for with prompt k. Prompts 13 and 14 lie
// crosswise to labels 13 and 14.
std::string promptRole(int k) {
  const HeroField* field = heroFieldOfPrompt(k);
  if (field == nullptr) return "not shown";
  return "prompt for " + std::string(field->name) + keyNote(*field);
}

std::string slotComment(std::size_t k) {
  const int slot = static_cast<int>(k);
  // The cast makes the key a character; to_string would print its number. slotKey is given the
  // element number as it is, counted from 1.
  return "slot " + std::to_string(k) + ", key " + std::string(1, static_cast<char>(slotKey(slot)));
}

// The role of element k (from 1) of an array field.
std::string elementRole(std::string_view name, std::size_t k) {
  if (name == "spts" || name == "name" || name == "id") return "hero " + std::to_string(k);
  if (name == "lcap") {
    // Thresholds begin with level 2, as level 1 needs none: element 1 is "level 2 begins", element
    // 12 "level 13 begins", and element 13 closes the last level.
    return k < 13 ? "level " + std::to_string(k + 1) + " begins" : "upper bound of level 13";
  }
  if (name == "param") return labelRole(static_cast<int>(k));
  if (name == "nparam") return promptRole(static_cast<int>(k));
  if (name == "saves") return slotComment(k);
  // Element 1 is row 3 and element 2 row 4, as in the field's description.
  if (name == "copyright") return "row " + std::to_string(k + 2);
  if (name == "marker") return k == 1 ? "follows every hero identifier" : "marks the money";
  if (name == "sorry") return k == 1 ? "money marker not found" : "heading: balance not found";
  if (name == "selsave") return k == 1 ? "heading" : "under the slot list: press a slot key";
  if (name == "warning") return "line " + std::to_string(k);
  return {};
}

// The role of element k, and its room.
std::string elementComment(const ReadField& field, std::size_t k) {
  return elementRole(field.key, k) + roomNote(field, k);
}

// Asked by literal when writing and by readElement when reading. Both must agree, or the bytes
// would go through code page 866 in one direction and not in the other.
bool isRaw(std::string_view name) { return name == "id" || name == "marker"; }

// ---- Writing -------------------------------------------------------------

void appendHex(std::string& out, unsigned value, int digits) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  // Highest digit first, in a fixed width with leading zeros: 0x4a in 2 digits gives "4a", 1 gives
  // "01". Digits beyond the width are lost, so callers choose it to fit.
  for (int d = digits - 1; d >= 0; --d) out.push_back(kDigits[(value >> (4 * d)) & 0xF]);
}

// A TOML basic string. Controls, and the no-break space that would be
// invisible in an editor, are escaped.
std::string basicString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    const auto byte = static_cast<std::uint8_t>(utf8[k]);
    // In UTF-8 the no-break space is the two bytes C2 A0. Both are consumed here; a leftover A0
    // would make the output invalid UTF-8.
    if (byte == 0xC2 && k + 1 < utf8.size() && static_cast<std::uint8_t>(utf8[k + 1]) == 0xA0) {
      out += "\\u00A0";
      ++k;
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\b') {
      out += "\\b";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\f') {
      out += "\\f";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      appendHex(out, byte, 2);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out + "\"";
}

// Readable identifiers stay strings, and one byte outside printable ASCII turns the whole value
// into hex: bytes 00 4a give { hex = "00 4a" }. An empty value is written as "". readRaw takes
// both forms.
std::string rawLiteral(std::string_view bytes) {
  const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<std::uint8_t>(c) >= 0x20 && static_cast<std::uint8_t>(c) < 0x7F;
  });
  if (plain) return basicString(bytes);
  std::string hex;
  for (char c : bytes) {
    if (!hex.empty()) hex += ' ';
    appendHex(hex, static_cast<std::uint8_t>(c), 2);
  }
  return "{ hex = \"" + hex + "\" }";
}

// The branch is chosen at compile time, as neither one would compile for the other kind of value.
template <class T>
std::string literal(const ReadField& field, const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return isRaw(field.key) ? rawLiteral(value) : basicString(cp866ToUtf8(value));
  } else {
    // Small integer types are promoted to int here, so a byte of 5 is written as the digit 5 and
    // not as a control character.
    return std::to_string(value);
  }
}

void writeField(std::string& out, const ReadField& field) {
  out += "\n# ";
  out += fieldComment(field);
  out += '\n';
  std::visit(
      [&](const auto& values) {
        // A field of one element is a bare value, not an array of one; readField makes the same
        // distinction by the same test.
        if (values.size() == 1) {
          out += std::string(field.key) + " = " + literal(field, *values[0]) + "\n";
          return;
        }
        // Two passes: the first makes the lines and finds the widest, the second pads them so that
        // the comments line up.
        std::vector<std::string> lines;
        std::size_t width = 0;
        for (const auto* value : values) {
          lines.push_back("  " + literal(field, *value) + ",");
          // Measured with utf8Length because a Russian letter is two bytes but one column; size()
          // would put the comments out of line.
          width = std::max(width, utf8Length(lines.back()));
        }
        out += std::string(field.key) + " = [\n";
        for (std::size_t k = 0; k < lines.size(); ++k) {
          // At least one space, and no underflow since width is the maximum: lines of 6 and 9
          // characters get 4 and 1, so both comments start in the same column.
          out += lines[k] + std::string(width + 1 - utf8Length(lines[k]), ' ') + "# " +
                 elementComment(field, k + 1) + "\n";
        }
        out += "]\n";
      },
      field.elements);
}

// key becomes the table header, and languageFromToml looks the table up under the same language
// code.
void writeTable(std::string& out, const TextTable& table, std::string_view key) {
  out += "\n[" + std::string(key) + "]\n";
  for (const ReadField& field : textTableLayout(table)) writeField(out, field);
}

// ---- Reading -------------------------------------------------------------

// The first character of a valid UTF-8 text that code page 866 lacks.
std::optional<char32_t> firstMissingCharacter(std::string_view utf8) {
  const auto characters = decodeUtf8Text(utf8);
  // nullopt also stands for a text that does not decode, not just for one without a missing
  // character; readText has a general message for that case.
  if (!characters) return std::nullopt;
  for (const char32_t ch : *characters) {
    if (!unicodeToCp866(ch)) return ch;
  }
  return std::nullopt;
}

std::string codePointName(char32_t ch) {
  std::string name;
  // Four digits up to U+FFFF and six above: the euro sign gives "U+20AC", and 0x1F600 gives
  // "U+01F600".
  appendHex(name, static_cast<unsigned>(ch), ch > 0xFFFF ? 6 : 4);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
  name = "U+" + name;
  std::string glyph;
  appendUtf8(glyph, ch);
  return name + " (" + glyph + ")";
}

// The value 0 to 15, in either case of letters; nullopt for any other character.
std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Hex digit pairs, blanks between them allowed.
std::optional<std::string> parseHex(std::string_view text) {
  std::string bytes;
  int high = -1;  // the first digit of a pair, while the second is due
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank may stand between pairs but not inside one: "4a 00" and "4a00" are the same two
      // bytes, "4 a" is refused.
      if (high >= 0) return std::nullopt;
      continue;
    }
    const auto digit = hexDigit(c);
    if (!digit) return std::nullopt;
    if (high >= 0) {
      bytes.push_back(static_cast<char>(high * 16 + *digit));
      high = -1;
    } else {
      high = *digit;
    }
  }
  // An odd digit is left over, as in "4a0". Empty text gets past this and gives an empty string,
  // which is a value and not a failure.
  if (high >= 0) return std::nullopt;
  return bytes;
}

// toml++ counts lines and columns from 1, so 0 stays free to mean no place.
SourcePlace placeOf(const toml::source_region& region) {
  return {static_cast<int>(region.begin.line), static_cast<int>(region.begin.column)};
}

// Reads on after an error, so that one run reports as many as it can. It holds references into the
// TomlReading, which must outlive it; the table to fill is handed to readTable.
class Reader {
 public:
  explicit Reader(TomlReading& reading) : errors_(reading.errors), places_(reading.places) {}

  // Adds an error at the node's place; where is the element's name, such as "en.lcap[5]".
  void fail(const toml::node& at, const std::string& where, const std::string& message) {
    errors_.push_back({placeOf(at.source()), where + ": " + message});
  }

  // The walk over the layout reads the fields present and collects the absent ones, and only then
  // are the keys that the layout lacks looked at. The names gathered on the way are what those
  // keys are compared with.
  void readTable(const toml::table& toml, std::string_view prefix, TextTable& table) {
    std::vector<std::string_view> names;
    std::vector<std::string_view> missing;
    for (const WrittenField& field : textTableLayout(table)) {
      names.push_back(field.key);
      const toml::node* node = toml.get(field.key);
      if (node == nullptr) {
        missing.push_back(field.key);
      } else {
        readField(*node, field, prefix);
      }
    }
    for (const std::string_view meant : unknownKeys(toml, names, prefix, "field")) {
      // A misspelt key would otherwise be reported twice, as unknown and as missing. If "tilte" is
      // matched to "title", only the unknown key with its hint is told.
      std::erase(missing, meant);
    }
    // An absent field has no node of its own, so the error is placed at its table.
    for (const std::string_view key : missing) fail(toml, tableElementName(prefix, key), "missing");
  }

  // One error for each key of toml that is none of names, with the name it
  // seems meant to be; returns those names.
  std::vector<std::string_view> unknownKeys(const toml::table& toml,
                                            std::span<const std::string_view> names,
                                            std::string_view prefix, std::string_view what) {
    std::vector<std::string_view> meant;
    for (const auto& [key, value] : toml) {
      if (std::find(names.begin(), names.end(), key.str()) != names.end()) continue;
      // At the root the prefix is empty and the key stands alone; in a table it is named like a
      // field, with the prefix.
      std::string text =
          (prefix.empty() ? std::string(key.str()) : tableElementName(prefix, key.str())) +
          ": unknown " + std::string(what);
      if (const auto nearest = nearestName(key.str(), names)) {
        text += "; did you mean " + std::string(*nearest) + "?";
        // A name can enter twice if two unknown keys resemble it, which does no harm to callers
        // that only search or erase by it.
        meant.push_back(*nearest);
      }
      // The place is that of the key, not of its value, since the key is what is wrong.
      errors_.push_back({placeOf(key.source()), std::move(text)});
    }
    return meant;
  }

 private:
  void readField(const toml::node& node, const WrittenField& field, std::string_view prefix) {
    const std::string where = tableElementName(prefix, field.key);
    std::visit(
        [&](const auto& values) {
          if (values.size() == 1) {
            readElement(node, field, where, *values[0]);
            return;
          }
          // The number of entries must match exactly. On a mismatch none is read, so the one error
          // is not followed by others about its elements.
          const toml::array* array = node.as_array();
          if (array == nullptr) {
            fail(node, where, "not an array of " + std::to_string(values.size()) + " entries");
          } else if (array->size() != values.size()) {
            fail(node, where,
                 std::to_string(array->size()) + " entries, it needs " +
                     std::to_string(values.size()));
          } else {
            for (std::size_t k = 0; k < values.size(); ++k) {
              // Names count from 1 while the array counts from 0: k = 4 is "en.lcap[5]". get
              // cannot return null here, as the sizes are equal.
              readElement(*array->get(k), field, tableElementName(prefix, field.key, k + 1),
                          *values[k]);
            }
          }
        },
        field.elements);
  }

  // Assigns value only after every test has passed; otherwise it adds an error and leaves value as
  // it was.
  template <class T>
  void readElement(const toml::node& node, const WrittenField& field, const std::string& where,
                   T& value) {
    // build finds the line of a finding by this name, so it has to be spelt as the findings spell
    // it.
    places_[where] = placeOf(node.source());
    if constexpr (std::is_same_v<T, std::string>) {
      std::optional<std::string> bytes =
          isRaw(field.key) ? readRaw(node, where) : readText(node, where);
      if (!bytes) return;
      // Counted in the bytes to be stored, after the conversion: ten Russian letters are 20 bytes
      // in the source but count as 10. A length equal to the capacity passes.
      if (bytes->size() > field.capacity) {
        fail(node, where,
             "length " + std::to_string(bytes->size()) + " is over the capacity " +
                 std::to_string(field.capacity));
        return;
      }
      value = std::move(*bytes);
    } else {
      // A float is refused even when whole, such as 5.0, because TOML gives it another type.
      const auto* integer = node.as_integer();
      if (integer == nullptr) {
        fail(node, where, "not an integer");
        return;
      }
      const std::int64_t number = integer->get();
      // TOML integers have 64 bits, so the range is tested before the cast narrows them. For an
      // unsigned byte, 300 would otherwise be stored as 44.
      if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) {
        fail(node, where,
             std::to_string(number) + " is outside " +
                 std::to_string(std::numeric_limits<T>::min()) + " to " +
                 std::to_string(std::numeric_limits<T>::max()));
        return;
      }
      value = static_cast<T>(number);
    }
  }

  std::optional<std::string> readText(const toml::node& node, const std::string& where) {
    const auto* text = node.as_string();
    if (text == nullptr) {
      fail(node, where, "not a string");
      return std::nullopt;
    }
    // The conversion fails as a whole without telling where, so the text is gone through again to
    // name the character in the message.
    if (auto bytes = utf8ToCp866(text->get())) return bytes;
    const auto missing = firstMissingCharacter(text->get());
    fail(node, where,
         "code page 866 has no " + (missing ? codePointName(*missing) : "byte for a character"));
    return std::nullopt;
  }

  std::optional<std::string> readRaw(const toml::node& node, const std::string& where) {
    if (const auto* text = node.as_string()) {
      const std::string& bytes = text->get();
      if (std::any_of(bytes.begin(), bytes.end(),
                      [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; })) {
        fail(node, where, "not ASCII: write such bytes as { hex = \"..\" }");
        return std::nullopt;
      }
      return bytes;
    }
    const auto* table = node.as_table();
    // hex must be the only key, so a table with anything beside it is refused instead of having
    // the rest ignored.
    const toml::node* hex = table != nullptr && table->size() == 1 ? table->get("hex") : nullptr;
    if (hex == nullptr || !hex->is_string()) {
      fail(node, where, "neither a string nor { hex = \"..\" }");
      return std::nullopt;
    }
    auto bytes = parseHex(hex->as_string()->get());
    // Placed at the hex string and not at the table around it.
    if (!bytes) fail(*hex, where, "hex needs pairs of hex digits");
    return bytes;
  }

  std::vector<SourceError>& errors_;
  std::map<std::string, SourcePlace>& places_;
};

}  // namespace

std::string languageToToml(const LanguageFile& file) {
  std::string out(kPreamble);
  for (const Language* language : languagesInFileOrder()) {
    writeTable(out, tableOf(file, *language), language->code);
  }
  return out;
}

TomlReading languageFromToml(std::string_view text) {
  TomlReading reading;
  // toml++ reads past a byte order mark and counts no column for it.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Done before the parse, so that an encoding fault gets an error of its own and the code below
  // can rely on valid UTF-8.
  if (auto notUtf8 = firstNonUtf8(text)) {
    reading.errors.push_back(std::move(*notUtf8));
    return reading;
  }
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& error) {
    // Without a parsed tree there are no fields to look at, so this is the single error of the
    // reading.
    reading.errors.push_back(syntaxError(text, placeOf(error.source()), error.description()));
    return reading;
  }
  Reader reader(reading);
  std::vector<std::string_view> codes;
  for (const Language* language : languagesInFileOrder()) codes.push_back(language->code);
  const auto meant = reader.unknownKeys(root, codes, {}, "table");
  for (const Language* language : languagesInFileOrder()) {
    const std::string key(language->code);
    const toml::node* node = root.get(key);
    if (node == nullptr) {
      // As with fields, a table that an unknown key seems to mean is not reported as missing too.
      if (std::find(meant.begin(), meant.end(), key) == meant.end()) {
        reader.fail(root, key, "missing");
      }
    } else if (!node->is_table()) {
      reader.fail(*node, key, "not a table");
    } else {
      // Runs for the second table even if the first had errors, so both are reported together.
      reader.readTable(*node->as_table(), key, tableOf(reading.tables, *language));
    }
  }
  // Errors arise by kind and in layout order, not in source order. The sort is stable, so several
  // missing fields, which share the place of their table, stay in layout order.
  std::stable_sort(reading.errors.begin(), reading.errors.end(),
                   [](const SourceError& a, const SourceError& b) { return a.place < b.place; });
  return reading;
}

}  // namespace dm
