// The folder a program is told to work in must be one: the saves are never
// looked for anywhere else.
#pragma once

#include <string>

namespace dm {

// Throws FileError ("DIR: No such file or directory", "DIR is not a
// folder") unless folder names a folder.
void requireFolder(const std::string& folder);

}  // namespace dm
