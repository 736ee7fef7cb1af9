/*
 * Gathers an input of unknown length chunk by chunk until a read gives nothing, and hands whole
 * outputs straight to the file system.
 */
#include "core/files/whole_file.h"

#include <array>
#include <limits>

#include "core/files/file_error.h"

namespace dm {

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  // No size can exceed this limit, so readInput never refuses.
  return readInput(systemFileSystem(), path, std::numeric_limits<std::size_t>::max());
}

std::vector<std::uint8_t> readInput(FileSystem& files, const std::string& path, std::size_t limit) {
  const auto input = files.openToRead(path);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  for (;;) {
    const std::size_t got = input->readSome(chunk);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    // Checked after each chunk is added: with a limit of 100, 100 bytes pass and 101 throw.
    if (bytes.size() > limit) {
      throw FileError(input->name(), "read",
                      "it holds more than " + std::to_string(limit) + " bytes");
    }
  }
  return bytes;
}

void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  systemFileSystem().writeWhole(path, bytes);
}

}  // namespace dm
