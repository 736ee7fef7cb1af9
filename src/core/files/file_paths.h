// Paths as the programs put them together and take them apart. What the
// parts of a path are is the platform's (posix_paths.cpp, or another
// platform's file: docs/platforms.md).
#pragma once

#include <string>
#include <string_view>

namespace dm {

// name in folder; in the current folder ("" or ".") it stands alone.
std::string joinPath(const std::string& folder, const std::string& name);

// The folder that holds path: "." for a bare name, the root for one at the
// root ("/").
std::string folderOf(const std::string& path);

// The last part of path.
std::string fileNameOf(const std::string& path);

// The platform's: whether c parts the folders of a path, the one joinPath
// puts between them, whether a path starts at a root, and what parts the
// folders of a list in the environment (XDG_DATA_DIRS).
bool isPathSeparator(char c);
char pathSeparator();
bool isAbsolutePath(std::string_view path);
char pathListSeparator();

}  // namespace dm
