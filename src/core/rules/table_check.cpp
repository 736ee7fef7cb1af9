/*
 * Checks a text table and puts each problem found into a line of text that names the table, the
 * field and the element. Breaches (string lengths, threshold order, slot file names) come from
 * rawTableBreaches, which looks at the raw length bytes first and then hands the decoded table to
 * tableBreaches. Warnings come from roomWarnings, which measures texts against the space that
 * textRoom gives them on the screens. checkTable runs both over the same bytes and tags the lines
 * with a severity, errors first. The one lasting state is the constant list inside rooms(), built
 * on first use.
 */
#include "core/rules/table_check.h"

#include <initializer_list>

#include "core/rules/hero_fields.h"
#include "core/savefile/save_slots.h"

namespace dm {
namespace {

// The parts one after the other.
std::string joined(std::initializer_list<std::string_view> parts) {
  // The parts are views, often of std::to_string temporaries; these live until the caller's full
  // expression ends, so they are still there while the text is copied into out.
  std::string out;
  for (const std::string_view part : parts) out.append(part);
  return out;
}

// Where a breach lies: "en.name[3]", or "en.ver" for a field of one element.
template <class Field>
std::string elementName(std::string_view prefix, const Field& field, std::size_t at) {
  // Turns a byte offset in the table into an element number from 1: with a field at offset 100 and
  // elements of 21 bytes, at = 142 gives 42 / 21 + 1 = 3.
  const std::size_t element = (at - field.offset) / field.elementSize() + 1;
  return tableElementName(prefix, field.key, field.count() > 1 ? element : 0);
}

}  // namespace

std::string tableElementName(std::string_view prefix, std::string_view key, std::size_t element) {
  std::string where = joined({prefix, ".", key});
  if (element != 0) where += joined({"[", std::to_string(element), "]"});
  return where;
}

namespace {

std::string overCapacity(const std::string& where, std::size_t length, std::size_t capacity) {
  return joined({where, ": length ", std::to_string(length), " is over the capacity ",
                 std::to_string(capacity)});
}

}  // namespace

// Works on the bytes because a string's length byte is judged here as stored, before decoding. The
// raw findings come first, then those of the decoded table.
std::vector<std::string> rawTableBreaches(std::span<const std::uint8_t, kTextTableSize> bytes,
                                          std::string_view prefix) {
  std::vector<std::string> breaches;
  // A default table drives the walk: the type of each value picks out the strings and at locates
  // them, while the values themselves are ignored.
  const TextTable layoutOnly;
  forEachTableElement(layoutOnly, [&](const auto& field, std::size_t at, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      // The first byte of a string element is its length. A length equal to the capacity still
      // fits.
      if (bytes[at] > field.capacity) {
        breaches.push_back(overCapacity(elementName(prefix, field, at), bytes[at], field.capacity));
      }
    }
  });
  const auto rest = tableBreaches(decodeTextTable(bytes), prefix);
  breaches.insert(breaches.end(), rest.begin(), rest.end());
  return breaches;
}

std::vector<std::string> tableBreaches(const TextTable& table, std::string_view prefix) {
  std::vector<std::string> breaches;
  const auto& thresholds = table.levelThresholds;
  // Starts at 1, as the first threshold has nothing to ascend from. Equal neighbours are a breach
  // too: applyLevelRule gives level k + 1 for thresholds[k - 1] <= experience < thresholds[k], an
  // interval that is empty unless the threshold rises, so that level could not be reached.
  for (std::size_t k = 1; k < thresholds.size(); ++k) {
    if (thresholds[k] <= thresholds[k - 1]) {
      breaches.push_back(
          joined({prefix, ".lcap[", std::to_string(k + 1), "]: ", std::to_string(thresholds[k]),
                  " does not ascend from ", std::to_string(thresholds[k - 1])}));
    }
  }
  // Slots count from 1 and the array from 0. The comparison is exact, so a difference in letter
  // case is a breach as well.
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const std::string& name = table.slotFiles[static_cast<std::size_t>(slot - 1)];
    const std::string expected = slotFileName(slot);
    if (name != expected) {
      breaches.push_back(joined({prefix, ".saves[", std::to_string(slot), "]: \"", name,
                                 "\" is not \"", expected, "\""}));
    }
  }
  forEachTableElement(table, [&](const auto& field, std::size_t at, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      if (value.size() > field.capacity) {
        breaches.push_back(
            overCapacity(elementName(prefix, field, at), value.size(), field.capacity));
      }
    }
  });
  return breaches;
}

namespace {

// Room on the screens, as they place the texts: a row has 80 columns; a
// number behind a text takes up to 11 (a position 10, a hero name 12).
constexpr std::size_t kRow = 80;
constexpr std::size_t kNumber = 11;
constexpr std::size_t kName = 12;

// From a column (counted from 1) to the end of its row.
constexpr std::size_t restOfRow(int column) { return kRow + 1 - static_cast<std::size_t>(column); }

std::string fromColumn(int column) { return "from column " + std::to_string(column); }

// field views a string literal, so it stays valid for the whole run; where is owned, since some
// places are put together from column numbers.
struct Room {
  std::string_view field;
  std::size_t element;  // 1-based; 0 for every element
  std::size_t room;
  std::string where;
};

// The parameter editor's key prompt, which needs a blank before the prompts
// behind it.
constexpr std::size_t kKeyPromptRoom = static_cast<std::size_t>(
    kParameterScreen.valuePromptColumn - kParameterScreen.keyPromptColumn - 1);

// The texts that stand at the same place in every table.
const std::vector<Room>& rooms() {
  // A text that starts in column c has 81 - c columns left, so kRow - 2 belongs to column 3 and
  // kRow - 4 to column 5. Whatever the screen prints behind the text is taken off too: "what"
  // keeps 80 - 4 - 12 = 64 characters.
  const ParameterScreen& editor = kParameterScreen;
  // Built once, on the first call, and then shared by reference. Fields whose elements stand in
  // different columns have one entry per element.
  static const std::vector<Room> all = {
      {"title", 0, kRow - 2, "header row 2 from column 3"},
      {"copyright", 0, kRow - 2, "header rows 3 and 4 from column 3"},
      {"bld", 0, kRow - 2, "header row 5 from column 3"},
      {"ver", 0, kRow - 2, "header row 6 from column 3"},
      {"warning", 1, kRow - 2, "row 14 from column 3"},
      {"warning", 2, kRow - 4, "row 15 from column 5"},
      {"warning", 3, kRow - 4, "row 16 from column 5"},
      {"selsave", 0, kRow - 4, "from column 5"},
      {"who", 0, kRow - 4, "the heading, from column 5"},
      {"what", 0, kRow - 4 - kName, "the heading, from column 5, before the hero's name"},
      {"esc", 0, kRow - 7, "from column 8 of the hero menu"},
      {"escwos", 0, restOfRow(editor.helpColumn), fromColumn(editor.helpColumn)},
      {"space", 0, restOfRow(editor.helpColumn), fromColumn(editor.helpColumn)},
      {"enter", 0, restOfRow(editor.helpColumn), fromColumn(editor.helpColumn)},
      {"plssel", 0, kKeyPromptRoom,
       joined({fromColumn(editor.keyPromptColumn), ", before the prompts in column ",
               std::to_string(editor.valuePromptColumn)})},
      {"nparam", 0, restOfRow(editor.valuePromptColumn) - kNumber,
       joined({fromColumn(editor.valuePromptColumn), ", before the number typed"})},
      {"sorry", 1, kRow - 2, "row 8 from column 3"},
      {"sorry", 2, kRow - 2, "row 2 from column 3"},
      {"wrong", 0, kRow - 2, "row 3 from column 3"},
      {"pressany", 0, kRow - 2, "row 5 from column 3"},
      {"doyou", 0, kRow - 2, "row 10 from column 3"},
      {"accn", 0, kRow - 2 - kNumber, "from column 3, before the position"},
      {"balance", 0, kRow - 4 - kNumber, "from column 5, before the balance"},
      {"nbalance", 0, kRow - 4 - kNumber, "from column 5, before the number typed"},
      {"howmuch", 0, kRow - 4 - kNumber, "from column 5, before the number typed"},
      {"searchforacc", 0, kRow - 2 - kNumber - 4, "from column 3, before the position"},
      {"searchforper", 0, kRow - 2 - kName - kNumber - 4, "between a name and a position"},
      {"addmoney", 0, kRow - 10, "from column 8, behind \"M. \""},
  };
  return all;
}

// The parameter editor's label `label`: a keyed line's label starts behind
// its key and the key separator, a derived line's at the block's label
// column; either ends at the line's value mark. The talent's line has its
// row to itself.
std::optional<TextRoom> labelRoom(std::size_t label) {
  // A label that belongs to no field, or to a field without a block, has no place to measure and
  // so gets no warning.
  const HeroField* field = heroFieldOfLabel(static_cast<int>(label));
  if (field == nullptr || field->block == nullptr) return std::nullopt;
  // The key counts as one column, followed by the separator; key 0 marks a line without a key. If
  // the separator had 2 characters, a label column of 5 would put the label's start at 8.
  const int keyWidth =
      field->key == 0 ? 0 : 1 + static_cast<int>(kParameterScreen.keySeparator.size());
  const int start = field->block->labelColumn + keyWidth;
  if (field->role == FieldRole::kTalent) {
    return TextRoom{restOfRow(start), "to the end of its row"};
  }
  // The mark's own column is not part of the room: from column 8 to a mark in column 30 there are
  // 22 characters, columns 8 to 29. The mark must not lie left of the start, or the cast would
  // turn a negative difference into a huge room.
  return TextRoom{static_cast<std::size_t>(field->block->markColumn - start),
                  joined({"before the \"", kParameterScreen.valueMark, "\" of its row"})};
}

std::string overRoom(const std::string& where, std::size_t length, std::size_t room,
                     std::string_view place) {
  return joined({where, ": ", std::to_string(length), " characters, ", std::to_string(room),
                 " fit (", place, ")"});
}

}  // namespace

// Labels are computed from the screen layout, other fields are looked up in rooms(), where the
// first entry that fits wins. An element without an entry, such as a fourth "warning", has no
// limit.
std::optional<TextRoom> textRoom(std::string_view field, std::size_t element) {
  if (field == "param") return labelRoom(element);
  for (const Room& room : rooms()) {
    if (room.field == field && (room.element == 0 || room.element == element)) {
      return TextRoom{room.room, room.where};
    }
  }
  return std::nullopt;
}

std::vector<std::string> roomWarnings(const TextTable& table, std::string_view prefix) {
  std::vector<std::string> warnings;
  forEachTableElement(table, [&](const auto& field, std::size_t at, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      // The same division as in elementName, so the room looked up and the element reported agree.
      // A field of one element gets 1 here, which the entries with element 0 accept.
      const auto room = textRoom(field.key, (at - field.offset) / field.elementSize() + 1);
      // size() counts bytes, so each byte is taken as one column. A text that fills its room
      // exactly passes.
      if (room && value.size() > room->characters) {
        warnings.push_back(
            overRoom(elementName(prefix, field, at), value.size(), room->characters, room->where));
      }
    }
  });
  return warnings;
}

std::vector<TableFinding> checkTable(std::span<const std::uint8_t, kTextTableSize> bytes,
                                     std::string_view prefix) {
  std::vector<TableFinding> findings;
  // The loop keeps the returned vector alive, and the non-const reference lets each line be moved
  // out of it instead of copied.
  for (std::string& breach : rawTableBreaches(bytes, prefix)) {
    findings.push_back({Severity::kError, std::move(breach)});
  }
  // Decoded again because rawTableBreaches does not hand out the table it decoded.
  const TextTable table = decodeTextTable(bytes);
  // The stored count is compared with the one the menu lists, so a difference shows that the menu
  // had to limit it. The finding gives both numbers.
  if (table.heroCount != listedHeroCount(table)) {
    findings.push_back(
        {Severity::kWarning, joined({prefix, ".hn: ", std::to_string(table.heroCount),
                                     " is outside 0 to 13; the hero menu lists ",
                                     std::to_string(listedHeroCount(table)), " heroes"})});
  }
  for (std::string& warning : roomWarnings(table, prefix)) {
    findings.push_back({Severity::kWarning, std::move(warning)});
  }
  return findings;
}

}  // namespace dm
