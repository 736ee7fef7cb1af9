// Paths as the programs put them together and take them apart. What the
// parts of a path are is the platform's (posix_paths.cpp, or another
// platform's file: docs/platforms.md).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dm {

// name in folder; in the current folder ("" or ".") it stands alone. The
// separator is the last one folder has, else the platform's.
std::string joinPath(const std::string& folder, const std::string& name);

// The folder that holds path: "." for a bare name, the root for one at the
// root ("/").
std::string folderOf(const std::string& path);

// The last part of path.
std::string fileNameOf(const std::string& path);

// Whether path says which folder it lies in (a separator, or a root of its
// own), so that it is no bare name.
bool namesItsFolder(std::string_view path);

// The platform's: whether c parts the folders of a path, the one joinPath
// puts between them, whether a path starts at a root, how many characters
// of path name its root ("/"; on Windows also "C:\", "C:" and
// "\\server\share\"), whether c may stand in the name of a file, and what
// parts the folders of a list in the environment (XDG_DATA_DIRS).
bool isPathSeparator(char c);
char pathSeparator();
bool isAbsolutePath(std::string_view path);
std::size_t rootLength(std::string_view path);
bool mayStandInAName(char c);
char pathListSeparator();

}  // namespace dm
