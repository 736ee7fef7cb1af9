// Whole files read and written in one go: the tools' sources and outputs,
// the documents apply reads, and the tests' fixtures; through the system's
// file system (core/files/file_system.h), or the one given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/files/file_system.h"

namespace dm {

// Throws FileError naming the file.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// What a program is given to read: a file (a pipe or a terminal too), or
// standard input for "-", to its end. More than limit bytes is refused
// (FileError).
std::vector<std::uint8_t> readInput(FileSystem& files, const std::string& path, std::size_t limit);
// Creates or replaces the file, or writes standard output for "-"; throws
// FileError naming it.
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace dm
