// The order of the screens: language, save, the hero loop and the farewell.
#pragma once

#include <string>
#include <vector>

#include "core/files/file_system.h"
#include "terminal/console/console.h"
#include "terminal/driver/run_state.h"

namespace dm {

// Runs from the language screen to the farewell screen; run.tables must be
// loaded. Returns the exit status, 0.
int runEditor(Console& con, FileSystem& files, RunState& run);

// One line per write of the run and one for the backup, to print after the
// farewell; none when nothing was written.
std::vector<std::string> writeSummary(const RunState& run, const std::string& program);

// The farewell's two last lines: the program's own, the same in every
// language, unlike the table's lines above them.
inline constexpr const char* kSiteLine = "Game information: www.dunmarrow.example";
inline constexpr const char* kMakersLine = "Made by the Dunmarrow CE team";

}  // namespace dm
