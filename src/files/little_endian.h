// Numbers as the save and the language file store them: little-endian, of
// any width up to four bytes.
#pragma once

#include <cstdint>
#include <span>

namespace dm {

inline std::uint32_t loadLittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < bytes.size() && k < 4; ++k)
    value |= std::uint32_t{bytes[k]} << (8 * k);
  return value;
}

// Stores the low bytes.size() bytes of value.
inline void storeLittleEndian(std::span<std::uint8_t> bytes, std::uint32_t value) {
  for (std::size_t k = 0; k < bytes.size() && k < 4; ++k) {
    bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
}

}  // namespace dm
