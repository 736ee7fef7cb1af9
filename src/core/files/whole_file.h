// Whole files read and written in one go: the tools' sources and outputs,
// and the tests' fixtures. The editor's own file access goes through
// FileSystem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace dm {

// Throws FileError naming the file.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// What a program is given to read: a file (a pipe or a terminal too), or
// standard input for "-", to its end. More than limit bytes is refused
// (FileError); beforeRetry has its say when a signal cuts a read short.
std::vector<std::uint8_t> readInput(const std::string& path, std::size_t limit,
                                    const std::function<void()>& beforeRetry = {});
// Creates or replaces the file; throws FileError naming it.
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace dm
