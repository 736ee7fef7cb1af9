/*
 * Converts a text table to and from its bytes. Both directions go through forEachTableElement, so
 * they share one set of offsets, and the element's type decides at compile time between a
 * length-prefixed text and a little-endian number.
 */
#include "core/text/text_table.h"

#include <algorithm>

#include "core/files/little_endian.h"

namespace dm {

// The count comes from the file and may be any 16-bit value: -1 gives 0, and 20 gives 13.
int listedHeroCount(const TextTable& table) { return std::clamp<int>(table.heroCount, 0, kHeroes); }

std::string heroLabel(int hero, std::string_view name) {
  std::string label = "hero " + std::to_string(hero) + " ";
  return label.append(name);
}

TextTable decodeTextTable(std::span<const std::uint8_t, kTextTableSize> bytes) {
  TextTable table;
  forEachTableElement(table, [&](const auto& field, std::size_t at, auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      // A length byte of 200 in a field of capacity 80 yields 80, which keeps the read inside this
      // element.
      const std::size_t length = std::min<std::size_t>(bytes[at], field.capacity);
      value.assign(reinterpret_cast<const char*>(bytes.data() + at + 1), length);
    } else {
      value = static_cast<T>(loadLittleEndian(bytes.subspan(at, sizeof(T))));
    }
  });
  return table;
}

std::array<std::uint8_t, kTextTableSize> encodeTextTable(const TextTable& table) {
  // Starts zeroed, so the space behind a short text needs no filling.
  std::array<std::uint8_t, kTextTableSize> bytes{};
  forEachTableElement(table, [&](const auto& field, std::size_t at, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      const std::size_t length = std::min(value.size(), field.capacity);
      bytes[at] = static_cast<std::uint8_t>(length);
      std::copy_n(value.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
    } else {
      storeLittleEndian(std::span(bytes).subspan(at, sizeof(T)), static_cast<std::uint32_t>(value));
    }
  });
  return bytes;
}

}  // namespace dm
