// The text tables of language.dat: every text the screens show and the game
// knowledge the searches rely on. Texts are code page 866 bytes as stored.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dm {

constexpr int kHeroes = 13;
constexpr std::size_t kTableSize = 3893;
constexpr std::size_t kLanguageFileSize = 2 * kTableSize;

// One text table (`ls`).
struct Ls {
  std::int16_t hn = 0;
  std::array<std::int16_t, kHeroes> spts{};
  std::array<std::string, kHeroes> name;
  std::array<std::string, kHeroes> id;
  std::array<std::string, 2> copyright;
  std::array<std::string, 2> marker;
  std::array<std::string, 2> sorry;
  std::array<std::string, 2> selsave;
  std::string ver, bld, title, esc, escwos, space, enter, searchforacc, searchforper, plssel, who,
      what, howmuch, wrong, pressany, balance, nbalance, accn, doyou, addmoney;
  std::array<std::string, 8> saves;
  std::array<std::int32_t, kHeroes> lcap{};
  std::array<std::string, 17> param;
  std::array<std::string, 17> nparam;
  std::array<std::string, 3> warning;

  bool operator==(const Ls&) const = default;
};

// Both tables of language.dat (`langdat`): Russian first, then English.
struct Langdat {
  Ls ru;
  Ls en;
  bool operator==(const Langdat&) const = default;
};

// One field of the table layout. Elements lie back to back from offset; a
// string element takes capacity + 1 bytes (length byte, then the text).
struct Field {
  std::string_view name;
  std::size_t offset;
  std::size_t capacity;  // 0 for integer fields
  std::variant<std::span<std::int16_t>, std::span<std::int32_t>, std::span<std::string>> values;

  std::size_t elementSize() const;
  std::size_t count() const;
};

// The layout of a table, field by field in file order; the one place that
// says where each field lies.
std::vector<Field> tableFields(Ls& table);

// Decodes a table from its 3893 bytes. A length byte above its field's
// capacity is taken as the capacity.
Ls decodeTable(std::span<const std::uint8_t, kTableSize> bytes);
// Encodes a table; bytes behind each text are 0. Texts longer than their
// capacity are cut to it (check them first with tableBreaches).
std::array<std::uint8_t, kTableSize> encodeTable(const Ls& table);

Langdat decodeLanguageFile(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encodeLanguageFile(const Langdat& langdat);

// One line per breach of what the editor needs of a table: raw length bytes
// over capacity, hn outside 0..13, thresholds out of order, slot names that
// are not save0.sav..save7.sav. prefix names the table ("en", "ru").
std::vector<std::string> rawTableBreaches(std::span<const std::uint8_t, kTableSize> bytes,
                                          std::string_view prefix);
std::vector<std::string> tableBreaches(const Ls& table, std::string_view prefix);

}  // namespace dm
