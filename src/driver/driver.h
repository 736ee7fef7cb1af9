// The order of the screens: language, save, the hero loop and the farewell.
#pragma once

#include <string>

#include "console/console.h"
#include "driver/run_state.h"
#include "files/file_system.h"

namespace dm {

// The fixed file name the driver opens for slot k (1 to 8).
std::string slotFileName(int slot);

// Runs from the language screen to the farewell screen; run.langd must be
// loaded. Returns the exit status, 0.
int runEditor(Console& con, FileSystem& files, RunState& run);

// The farewell lines that stand in the two rows the implementer words.
inline constexpr const char* kSiteLine = "Game information: www.dunmarrow.example";
inline constexpr const char* kMakersLine = "Made by the Dunmarrow CE team";

}  // namespace dm
