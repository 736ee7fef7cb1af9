/*
 * Converts language.dat between its fixed-size records and Ls values, and checks tables against
 * the rules the editor needs. tableFields pairs byte offsets with spans into a live Ls, and
 * forEachElement walks that list, so decoding, encoding and the raw check share one layout.
 * Decoding cuts over-long length bytes silently; only rawTableBreaches, which looks at the bytes
 * themselves, can report them.
 */
#include "text/language.h"

#include <algorithm>

#include "files/little_endian.h"

namespace dm {
namespace {

// The 16-bit case goes through int16_t so that the sign survives: bytes FF FF give -1, where a
// plain widening would give 65535.
std::int32_t readLe(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  const std::uint32_t value = loadLittleEndian(bytes.subspan(offset, width));
  if (width == 2) return static_cast<std::int16_t>(value);
  return static_cast<std::int32_t>(value);
}

void writeLe(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
             std::int64_t value) {
  storeLittleEndian(bytes.subspan(offset, width), static_cast<std::uint32_t>(value));
}

// Calls visit(field, byte offset, element) in file order; name[2], for example, comes with 28 + 2
// * 13 = 54. The element is a reference into the table, so a visitor can fill it. It may be an
// int16_t, an int32_t or a string, so the visitor has to compile for all three.
template <class Visitor>
void forEachElement(Ls& table, Visitor visit) {
  for (const Field& field : tableFields(table)) {
    std::visit(
        [&](auto values) {
          for (std::size_t k = 0; k < values.size(); ++k) {
            visit(field, field.offset + k * field.elementSize(), values[k]);
          }
        },
        field.values);
  }
}

}  // namespace

// Integer widths follow from the span's type, since their capacity is 0 and would give 1 here.
std::size_t Field::elementSize() const {
  if (std::holds_alternative<std::span<std::int16_t>>(values)) return 2;
  if (std::holds_alternative<std::span<std::int32_t>>(values)) return 4;
  return capacity + 1;
}

std::size_t Field::count() const {
  return std::visit([](auto v) { return v.size(); }, values);
}

// The spans point into t: the list is valid only while t lives, and writing through it changes t.
// Offsets must agree with counts and capacities: name has 13 elements of 13 bytes from 28, so id
// starts at 197. The last field ends at 3650 + 3 * 81 = 3893, which is kTableSize.
std::vector<Field> tableFields(Ls& t) {
  auto one = [](auto& value) { return std::span(&value, 1); };
  return {
      {"hn", 0, 0, one(t.hn)},
      {"spts", 2, 0, std::span(t.spts)},
      {"name", 28, 12, std::span(t.name)},
      {"id", 197, 12, std::span(t.id)},
      {"copyright", 366, 80, std::span(t.copyright)},
      {"marker", 528, 80, std::span(t.marker)},
      {"sorry", 690, 80, std::span(t.sorry)},
      {"selsave", 852, 80, std::span(t.selsave)},
      {"ver", 1014, 80, one(t.ver)},
      {"bld", 1095, 80, one(t.bld)},
      {"title", 1176, 80, one(t.title)},
      {"esc", 1257, 80, one(t.esc)},
      {"escwos", 1338, 80, one(t.escwos)},
      {"space", 1419, 80, one(t.space)},
      {"enter", 1500, 80, one(t.enter)},
      {"searchforacc", 1581, 80, one(t.searchforacc)},
      {"searchforper", 1662, 80, one(t.searchforper)},
      {"plssel", 1743, 80, one(t.plssel)},
      {"who", 1824, 80, one(t.who)},
      {"what", 1905, 80, one(t.what)},
      {"howmuch", 1986, 80, one(t.howmuch)},
      {"wrong", 2067, 80, one(t.wrong)},
      {"pressany", 2148, 80, one(t.pressany)},
      {"balance", 2229, 80, one(t.balance)},
      {"nbalance", 2310, 80, one(t.nbalance)},
      {"accn", 2391, 80, one(t.accn)},
      {"doyou", 2472, 80, one(t.doyou)},
      {"addmoney", 2553, 80, one(t.addmoney)},
      {"saves", 2634, 9, std::span(t.saves)},
      {"lcap", 2714, 0, std::span(t.lcap)},
      {"param", 2766, 25, std::span(t.param)},
      {"nparam", 3208, 25, std::span(t.nparam)},
      {"warning", 3650, 80, std::span(t.warning)},
  };
}

Ls decodeTable(std::span<const std::uint8_t, kTableSize> bytes) {
  Ls table;
  forEachElement(table, [&](const Field& field, std::size_t at, auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      // Without the limit a bad length byte would pull in the following elements: 200 in a name
      // field is read as 12.
      const std::size_t length = std::min<std::size_t>(bytes[at], field.capacity);
      value.assign(reinterpret_cast<const char*>(bytes.data() + at + 1), length);
    } else {
      value = static_cast<T>(readLe(bytes, at, sizeof(T)));
    }
  });
  return table;
}

std::array<std::uint8_t, kTableSize> encodeTable(const Ls& source) {
  // Starting from zeros is what leaves the space behind short texts 0.
  std::array<std::uint8_t, kTableSize> bytes{};
  // tableFields needs a mutable table, so a copy is walked and the source stays untouched.
  Ls table = source;
  forEachElement(table, [&](const Field& field, std::size_t at, auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      const std::size_t length = std::min(value.size(), field.capacity);
      bytes[at] = static_cast<std::uint8_t>(length);
      std::copy_n(value.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
    } else {
      writeLe(bytes, at, sizeof(T), value);
    }
  });
  return bytes;
}

// The bytes must number at least kLanguageFileSize; the span calls here do not report a shorter
// input. Anything beyond the second table is ignored.
Langdat decodeLanguageFile(std::span<const std::uint8_t> bytes) {
  const auto first = bytes.first<kTableSize>();
  const auto second = bytes.subspan<kTableSize, kTableSize>();
  return Langdat{decodeTable(first), decodeTable(second)};
}

std::vector<std::uint8_t> encodeLanguageFile(const Langdat& langdat) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kLanguageFileSize);
  // The order has to match decodeLanguageFile, or the two languages would change places.
  for (const Ls* table : {&langdat.ru, &langdat.en}) {
    const auto encoded = encodeTable(*table);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

std::vector<std::string> rawTableBreaches(std::span<const std::uint8_t, kTableSize> bytes,
                                          std::string_view prefix) {
  std::vector<std::string> breaches;
  // Only supplies the layout to walk; its values are never read.
  Ls scratch;
  forEachElement(scratch, [&](const Field& field, std::size_t at, auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      if (bytes[at] > field.capacity) {
        // Turns the byte offset back into a number counted from 1: offset 54 in name gives (54 -
        // 28) / 13 + 1 = 3, reported as name[3].
        const std::size_t k = (at - field.offset) / field.elementSize() + 1;
        std::string where = std::string(prefix) + "." + std::string(field.name);
        if (field.count() > 1) where += "[" + std::to_string(k) + "]";
        breaches.push_back(where + ": length " + std::to_string(bytes[at]) +
                           " is over the capacity " + std::to_string(field.capacity));
      }
    }
  });
  // The remaining rules are checked on the decoded table. Its texts are already cut to capacity,
  // so no length is reported twice.
  const auto rest = tableBreaches(decodeTable(bytes), prefix);
  breaches.insert(breaches.end(), rest.begin(), rest.end());
  return breaches;
}

std::vector<std::string> tableBreaches(const Ls& table, std::string_view prefix) {
  std::vector<std::string> breaches;
  const std::string p(prefix);
  if (table.hn < 0 || table.hn > kHeroes) {
    breaches.push_back(p + ".hn: " + std::to_string(table.hn) + " is outside 0 to 13");
  }
  for (int k = 1; k < kHeroes; ++k) {
    // Equal neighbours are a breach too: 0, 100, 100 reports lcap[3].
    if (table.lcap[k] <= table.lcap[k - 1]) {
      breaches.push_back(p + ".lcap[" + std::to_string(k + 1) +
                         "]: " + std::to_string(table.lcap[k]) + " does not ascend from " +
                         std::to_string(table.lcap[k - 1]));
    }
  }
  for (int k = 0; k < 8; ++k) {
    const std::string expected = "save" + std::to_string(k) + ".sav";
    if (table.saves[k] != expected) {
      breaches.push_back(p + ".saves[" + std::to_string(k + 1) + "]: \"" + table.saves[k] +
                         "\" is not \"" + expected + "\"");
    }
  }
  Ls copy = table;
  for (const Field& field : tableFields(copy)) {
    // Integer fields hold no string span, and std::get would throw on them.
    if (field.capacity == 0) continue;
    const auto& texts = std::get<std::span<std::string>>(field.values);
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (texts[k].size() <= field.capacity) continue;
      std::string where = p + "." + std::string(field.name);
      if (texts.size() > 1) where += "[" + std::to_string(k + 1) + "]";
      breaches.push_back(where + ": length " + std::to_string(texts[k].size()) +
                         " is over the capacity " + std::to_string(field.capacity));
    }
  }
  return breaches;
}

}  // namespace dm
