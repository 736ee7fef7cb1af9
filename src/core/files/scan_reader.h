// Reading a file for a scan that goes through it one way, a stretch at a
// time. Every file reads through its readAt; a platform may add what helps
// a scan (asking the system to read ahead the scan's way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace dm {

class OpenFile;

enum class ScanDirection { kForward, kBackward };

class ScanReader {
 public:
  virtual ~ScanReader() = default;
  // The count bytes from pos (0 or more) on; those at or past the end of the
  // file, as large as the reader was made for, read as 0. They stay valid
  // until the next call.
  virtual std::span<const std::uint8_t> bytes(std::int64_t pos, std::size_t count) = 0;
};

// The reader every file has: readAt into a buffer of its own, each byte
// at the same place in a page of the buffer as in a page of the file. The
// system's copy out of its cache runs five times slower where a page of
// the buffer starts a few bytes past a page of the file (4K aliasing: a
// load of the next bytes waits on a store to the same place in a page).
class CopyingScanReader final : public ScanReader {
 public:
  CopyingScanReader(OpenFile& file, std::int64_t size) : file_(file), size_(size) {}
  std::span<const std::uint8_t> bytes(std::int64_t pos, std::size_t count) override;

  static constexpr std::size_t kPage = 4096;

 private:
  OpenFile& file_;
  std::int64_t size_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace dm
