#include "core/files/file_system.h"

#include <algorithm>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"

namespace dm {

std::string madeBesidePrefix(const std::string& path) { return "." + fileNameOf(path) + "."; }

bool isMadeBeside(const std::string& name, const std::string& path) {
  const std::string prefix = madeBesidePrefix(path);
  constexpr std::size_t kChosen = 6;
  if (name.size() != prefix.size() + kChosen || !name.starts_with(prefix)) return false;
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
}

void reserveByRewriting(OpenFile& file, const std::string& path, std::int64_t pos,
                        std::int64_t length) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  bytes.resize(file.readAt(pos, bytes));
  try {
    file.writeAt(pos, bytes);
  } catch (const FileError& error) {
    // errno may no longer be the write's own (a short write has none).
    throw FileError(path, "write", nothingWritten(error.reason()));
  }
}

std::vector<std::uint8_t> readPadded(OpenFile& file, std::int64_t pos, std::size_t n) {
  std::vector<std::uint8_t> bytes(n, 0);
  if (pos >= 0) file.readAt(pos, bytes);
  return bytes;
}

}  // namespace dm
