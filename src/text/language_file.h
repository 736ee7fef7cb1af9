// Reading language.dat: one record of both tables, read once at start-up.
#pragma once

#include <string>

#include "files/file_system.h"
#include "text/language.h"

namespace dm {

// Opens the file read-only (the editor never writes it) and reads its first
// 7786 bytes. Missing, unreadable or short: FileError.
Langdat loadLanguageFile(FileSystem& files, const std::string& path);

}  // namespace dm
