// What parts a path where "/" does (the POSIX systems, and the web
// platform's file systems, which follow them): "/" parts a path and starts
// an absolute one, any other byte but NUL may stand in a name, and ":"
// parts a list of folders.
#include <string_view>

#include "core/files/file_paths.h"

namespace dm {

bool isPathSeparator(char c) { return c == '/'; }

char pathSeparator() { return '/'; }

bool isAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::size_t rootLength(std::string_view path) { return isAbsolutePath(path) ? 1 : 0; }

bool mayStandInAName(char c) { return c != '/' && c != '\0'; }

char pathListSeparator() { return ':'; }

}  // namespace dm
