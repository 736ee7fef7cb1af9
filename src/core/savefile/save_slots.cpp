/*
 * Maps slots 1 to 8 to file names and keys, without checking the slot number, and tests names for
 * path parts.
 */
#include "core/savefile/save_slots.h"

#include <string_view>

namespace dm {

std::string slotFileName(int slot) { return "save" + std::to_string(slot - 1) + ".sav"; }

std::uint8_t slotKey(int slot) {
  constexpr std::string_view kKeys = "AQ123456";
  return static_cast<std::uint8_t>(kKeys[static_cast<std::size_t>(slot - 1)]);
}

bool isPlainFileName(const std::string& name) {
  // The explicit length 2 keeps the zero byte in the searched set.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

}  // namespace dm
