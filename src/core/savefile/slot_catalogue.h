// Which save slots have a file, and the title each save carries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/files/file_error.h"
#include "core/files/file_system.h"
#include "core/savefile/save_slots.h"
#include "core/text/text_table.h"

namespace dm {

// Where a save keeps its title: a count byte that covers the text and one
// byte more, then the text in code page 1251.
constexpr std::size_t kTitleCountAt = 24;
constexpr std::size_t kTitleAt = 28;

enum class SlotPresence { kNotProbed, kAbsent, kPresent };

struct SlotCatalogue {
  std::array<SlotPresence, kSlotCount> presence{};  // slot k at index k - 1

  bool slotPresent(int slot) const {
    return presence[static_cast<std::size_t>(slot - 1)] == SlotPresence::kPresent;
  }
};

// What the file the table names for a slot holds, as far as it could be read.
struct SlotProbe {
  bool present = false;
  std::string title;  // code page 866; "empty slot" when not present
  // Why a file that is there could not be opened; the editor shows it as an
  // empty slot.
  std::optional<FileError> unopened;
};

// Probes slot 1 to 8 in the folder of the saves. Only reads; the file is
// opened read-only. A read that fails once the file is open throws
// FileError.
SlotProbe readSlot(FileSystem& files, const TextTable& table, int slot,
                   const std::string& folder = ".");

// The title of slot 1 to 8 in code page 866, or "empty slot", as the save
// menu shows it; records in the catalogue whether the slot is there.
std::string probeSlot(FileSystem& files, const TextTable& table, int slot, SlotCatalogue& catalogue,
                      const std::string& folder = ".");

// A save title byte (code page 1251) as code page 866: one byte or none.
std::string titleCharacter(std::uint8_t byte);

}  // namespace dm
