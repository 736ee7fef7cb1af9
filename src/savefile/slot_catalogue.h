// Which save slots have a file, and the title each save carries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "files/file_system.h"
#include "text/language.h"

namespace dm {

constexpr int kSlots = 8;

struct SlotCatalogue {
  // savf[1..8]: 0 not probed yet, -1 no file, 1 the file exists. Index 0 is
  // unused so that entries keep their slot numbers.
  std::array<std::int32_t, kSlots + 1> savf{};
};

// The title of slot spi (1 to 8) in code page 866, or "empty slot". Sets
// catalogue.savf[spi]. Only reads; the file is opened read-only.
std::string testsave(FileSystem& files, const Ls& lang, int spi, SlotCatalogue& catalogue);

// A save title byte (code page 1251) as code page 866: one byte or none.
std::string titleCharacter(std::uint8_t byte);

// Slot names are plain file names in the current folder: anything that could
// lead elsewhere counts as no file.
bool isPlainFileName(const std::string& name);

}  // namespace dm
