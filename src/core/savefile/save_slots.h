// The eight save slots: the file each one has in the game's folder, and the
// key that picks it.
#pragma once

#include <cstdint>
#include <string>

namespace dm {

constexpr int kSlotCount = 8;

// The game's file of slot 1 to 8: save0.sav to save7.sav.
std::string slotFileName(int slot);

// The key that picks slot 1 to 8 on the save screen: A, Q, 1 to 6.
std::uint8_t slotKey(int slot);

// Slot names are plain file names in the folder: anything that could lead
// elsewhere counts as no file.
bool isPlainFileName(const std::string& name);

}  // namespace dm
