// The file operations the programs need, behind an interface so that tests
// can make any one of them fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dm {

enum class Access { kReadOnly, kReadWrite };

class OpenFile {
 public:
  virtual ~OpenFile() = default;
  virtual std::int64_t size() = 0;
  // Reads up to data.size() bytes at pos; returns how many the file had.
  virtual std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) = 0;
  virtual void writeAt(std::int64_t pos, std::span<const std::uint8_t> data) = 0;
  // Puts what was written on the disk.
  virtual void sync() = 0;
  // Closing reports its failure; a file dropped without close() is closed
  // quietly, as on an error path.
  virtual void close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // A regular file of that name exists (directories and the like do not count).
  virtual bool isRegularFile(const std::string& path) = 0;
  // Throws FileError when the file cannot be opened.
  virtual std::unique_ptr<OpenFile> open(const std::string& path, Access access) = 0;
};

// The real file system.
FileSystem& posixFileSystem();

// n bytes at pos; bytes at or past the end of the file read as 0.
std::vector<std::uint8_t> readPadded(OpenFile& file, std::int64_t pos, std::size_t n);
// Writes the bytes that lie inside the file and drops the rest: a save never
// changes its length.
void writeInside(OpenFile& file, std::int64_t pos, std::span<const std::uint8_t> data);

}  // namespace dm
