// The text tables of language.dat: every text the screens show and the game
// knowledge the searches rely on. Texts are code page 866 bytes as stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace dm {

constexpr int kHeroes = 13;
constexpr std::size_t kTextTableSize = 3893;

// One text table. The comments give each field's key in the TOML source.
struct TextTable {
  std::int16_t heroCount = 0;                           // hn: heroes listed in the hero menu
  std::array<std::int16_t, kHeroes> pointsPerLevel{};   // spts: by hero, not by level
  std::array<std::string, kHeroes> heroNames;           // name
  std::array<std::string, kHeroes> heroIds;             // id: raw bytes, as in the save
  std::array<std::string, 2> creditLines;               // copyright
  std::string heroMarker;                               // marker[1]: follows every hero id
  std::string moneyMarker;                              // marker[2]
  std::string noMoneyMarker;                            // sorry[1]
  std::string balanceNotFound;                          // sorry[2]: heading of the failure page
  std::string saveMenuHeading;                          // selsave[1]
  std::string saveMenuHelp;                             // selsave[2]: press a slot key
  std::string versionLine;                              // ver
  std::string buildLine;                                // bld
  std::string editorTitle;                              // title
  std::string escHelp;                                  // esc
  std::string escWithoutSaving;                         // escwos
  std::string spaceRestores;                            // space
  std::string enterSaves;                               // enter
  std::string moneySearchProgress;                      // searchforacc
  std::string heroSearchProgress;                       // searchforper: between name and position
  std::string pressAKey;                                // plssel
  std::string heroMenuHeading;                          // who
  std::string editorHeading;                            // what: before the hero's name
  std::string currentBalancePrompt;                     // howmuch
  std::string balanceNotFoundHint;                      // wrong
  std::string pressAnyKey;                              // pressany
  std::string storedBalanceLabel;                       // balance
  std::string newBalancePrompt;                         // nbalance
  std::string moneyFieldLabel;                          // accn
  std::string searchByValueQuestion;                    // doyou
  std::string moneyEntry;                               // addmoney: behind "M. " in the hero menu
  std::array<std::string, 8> slotFiles;                 // saves
  std::array<std::int32_t, kHeroes> levelThresholds{};  // lcap: ascending
  std::array<std::string, 17> parameterLabels;          // param
  std::array<std::string, 17> parameterPrompts;         // nparam
  std::array<std::string, 3> warningLines;              // warning

  bool operator==(const TextTable&) const = default;
};

// The heroes the hero menu lists: heroCount, kept within 0 to kHeroes.
int listedHeroCount(const TextTable& table);

// "hero 3 Garrick", as the reports name a hero (its name in any encoding).
std::string heroLabel(int hero, std::string_view name);

// One field of the table layout, seen in a table (const or not). Its
// elements lie back to back from offset; a text takes capacity + 1 bytes (a
// length byte, then the text), a number 2 or 4.
template <class Table>
struct TableField {
  template <class T>
  using Element = std::conditional_t<std::is_const_v<Table>, const T, T>*;
  using Elements =
      std::variant<std::vector<Element<std::int16_t>>, std::vector<Element<std::int32_t>>,
                   std::vector<Element<std::string>>>;

  std::string_view key;  // its name in the TOML source and in check's reports
  std::size_t offset;
  std::size_t capacity;  // of each text; 0 for numbers
  Elements elements;

  std::size_t elementSize() const {
    if (std::holds_alternative<std::vector<Element<std::int16_t>>>(elements)) return 2;
    if (std::holds_alternative<std::vector<Element<std::int32_t>>>(elements)) return 4;
    return capacity + 1;
  }
  std::size_t count() const {
    return std::visit([](const auto& e) { return e.size(); }, elements);
  }
};

namespace layout_detail {

template <class T, class... Rest>
std::vector<T*> elementsOf(T& first, Rest&... rest) {
  return {&first, &rest...};
}

template <class T, std::size_t N>
std::vector<T*> elementsOf(std::array<T, N>& all) {
  std::vector<T*> out;
  for (T& element : all) out.push_back(&element);
  return out;
}

template <class T, std::size_t N>
std::vector<const T*> elementsOf(const std::array<T, N>& all) {
  std::vector<const T*> out;
  for (const T& element : all) out.push_back(&element);
  return out;
}

}  // namespace layout_detail

// The layout of a table, field by field in file order: the one place that
// says where each field lies. Table is TextTable or const TextTable.
template <class Table>
std::vector<TableField<Table>> textTableLayout(Table& t) {
  using layout_detail::elementsOf;
  return {
      {"hn", 0, 0, elementsOf(t.heroCount)},
      {"spts", 2, 0, elementsOf(t.pointsPerLevel)},
      {"name", 28, 12, elementsOf(t.heroNames)},
      {"id", 197, 12, elementsOf(t.heroIds)},
      {"copyright", 366, 80, elementsOf(t.creditLines)},
      {"marker", 528, 80, elementsOf(t.heroMarker, t.moneyMarker)},
      {"sorry", 690, 80, elementsOf(t.noMoneyMarker, t.balanceNotFound)},
      {"selsave", 852, 80, elementsOf(t.saveMenuHeading, t.saveMenuHelp)},
      {"ver", 1014, 80, elementsOf(t.versionLine)},
      {"bld", 1095, 80, elementsOf(t.buildLine)},
      {"title", 1176, 80, elementsOf(t.editorTitle)},
      {"esc", 1257, 80, elementsOf(t.escHelp)},
      {"escwos", 1338, 80, elementsOf(t.escWithoutSaving)},
      {"space", 1419, 80, elementsOf(t.spaceRestores)},
      {"enter", 1500, 80, elementsOf(t.enterSaves)},
      {"searchforacc", 1581, 80, elementsOf(t.moneySearchProgress)},
      {"searchforper", 1662, 80, elementsOf(t.heroSearchProgress)},
      {"plssel", 1743, 80, elementsOf(t.pressAKey)},
      {"who", 1824, 80, elementsOf(t.heroMenuHeading)},
      {"what", 1905, 80, elementsOf(t.editorHeading)},
      {"howmuch", 1986, 80, elementsOf(t.currentBalancePrompt)},
      {"wrong", 2067, 80, elementsOf(t.balanceNotFoundHint)},
      {"pressany", 2148, 80, elementsOf(t.pressAnyKey)},
      {"balance", 2229, 80, elementsOf(t.storedBalanceLabel)},
      {"nbalance", 2310, 80, elementsOf(t.newBalancePrompt)},
      {"accn", 2391, 80, elementsOf(t.moneyFieldLabel)},
      {"doyou", 2472, 80, elementsOf(t.searchByValueQuestion)},
      {"addmoney", 2553, 80, elementsOf(t.moneyEntry)},
      {"saves", 2634, 9, elementsOf(t.slotFiles)},
      {"lcap", 2714, 0, elementsOf(t.levelThresholds)},
      {"param", 2766, 25, elementsOf(t.parameterLabels)},
      {"nparam", 3208, 25, elementsOf(t.parameterPrompts)},
      {"warning", 3650, 80, elementsOf(t.warningLines)},
  };
}

// Calls visit(field, position of the element in the table's bytes, element)
// for every element of every field, in file order.
template <class Table, class Visitor>
void forEachTableElement(Table& table, Visitor visit) {
  for (const auto& field : textTableLayout(table)) {
    std::visit(
        [&](const auto& elements) {
          for (std::size_t k = 0; k < elements.size(); ++k) {
            visit(field, field.offset + k * field.elementSize(), *elements[k]);
          }
        },
        field.elements);
  }
}

// Decodes a table from its 3893 bytes. A length byte above its field's
// capacity is taken as the capacity.
TextTable decodeTextTable(std::span<const std::uint8_t, kTextTableSize> bytes);
// Encodes a table; bytes behind each text are 0. Texts longer than their
// capacity are cut to it (check them first with tableBreaches).
std::array<std::uint8_t, kTextTableSize> encodeTextTable(const TextTable& table);

}  // namespace dm
