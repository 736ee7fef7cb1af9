/*
 * Stateless helpers derive a slot's file name and key from its number, and vet names that readSlot
 * joins to a folder.
 */
#include "core/savefile/save_slots.h"

#include <algorithm>
#include <string_view>

#include "core/files/file_paths.h"

namespace dm {

std::string slotFileName(int slot) { return "save" + std::to_string(slot - 1) + ".sav"; }

std::uint8_t slotKey(int slot) {
  constexpr std::string_view kKeys = "AQ123456";
  // The index is unchecked, so slot must be 1 to 8; slot 3 reads index 2, '1'.
  return static_cast<std::uint8_t>(kKeys[static_cast<std::size_t>(slot - 1)]);
}

bool isPlainFileName(const std::string& name) {
  // all_of holds for an empty range, so emptiness needs its own test.
  return !name.empty() && name != "." && name != ".." &&
         std::all_of(name.begin(), name.end(), mayStandInAName);
}

}  // namespace dm
