// Numbers as the saves and the language file store them: little-endian two's
// complement, one to four bytes wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dm {

// The unsigned value of up to four bytes.
inline std::uint32_t loadLittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < bytes.size() && k < 4; ++k) {
    value |= std::uint32_t{bytes[k]} << (8 * k);
  }
  return value;
}

// Stores the low bytes.size() bytes (at most four) of value.
inline void storeLittleEndian(std::span<std::uint8_t> bytes, std::uint32_t value) {
  for (std::size_t k = 0; k < bytes.size() && k < 4; ++k) {
    bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
}

inline std::int32_t loadInt32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::int32_t>(loadLittleEndian(bytes.first(4)));
}

}  // namespace dm
