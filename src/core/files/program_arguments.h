// The arguments a program was started with, in UTF-8 whatever the system
// passes them in: the platform's (posix_paths.cpp, or another platform's
// file: docs/platforms.md).
#pragma once

#include <string>
#include <vector>

namespace dm {

// The arguments after the program's name; argc and argv are main's.
std::vector<std::string> programArguments(int argc, char** argv);

// The same as main has them, where the system passes UTF-8 (or nothing
// better is to be had).
inline std::vector<std::string> argumentsAsMainHasThem(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace dm
