// dunmarrow-save: what is in a save and changes to it, from the shell, with
// the editor's rules. Apart from its main so that tests run it in-process.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "core/files/data_lookup.h"
#include "core/files/file_system.h"

namespace dm {

// The name the program's reports begin with.
inline constexpr const char* kSaveToolName = "dunmarrow-save";

struct SaveToolEnvironment {
  FileSystem& files;
  // Where language.dat is looked for after the folder of the saves.
  DataPlaces places;
};

// args are the arguments after the program name. Returns the exit status:
// 0 done (and for diff, the files are equal), 1 a file error (for diff: the
// files differ), 2 a usage error (for diff: trouble).
int runSaveTool(std::span<const std::string> args, const SaveToolEnvironment& environment,
                std::ostream& out, std::ostream& err);

}  // namespace dm
