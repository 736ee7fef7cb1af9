// Whole files read and written in one go: the tools' sources and outputs,
// and the tests' fixtures. The editor's own file access goes through
// FileSystem.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dm {

// Throws FileError naming the file.
std::vector<std::uint8_t> readWholeFile(const std::string& path);
// Creates or replaces the file; throws FileError naming it.
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace dm
