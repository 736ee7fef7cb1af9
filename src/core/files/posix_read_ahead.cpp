#include "core/files/posix_read_ahead.h"

#include <fcntl.h>

#include <algorithm>

namespace dm {
namespace {

// How far below the stretch read the kernel is asked to have the file.
constexpr std::int64_t kAhead = std::int64_t{16} << 20;

class ReadAheadScanReader final : public ScanReader {
 public:
  ReadAheadScanReader(OpenFile& file, int fd, std::int64_t size, ScanDirection direction)
      : copying_(file, size),
        fd_(fd),
        backward_(direction == ScanDirection::kBackward),
        advised_(size) {}

  std::span<const std::uint8_t> bytes(std::int64_t pos, std::size_t count) override {
    if (backward_) adviseBelow(pos);
    return copying_.bytes(pos, count);
  }

 private:
  // Each byte once, from the stretch asked for down to kAhead below it.
  void adviseBelow(std::int64_t pos) {
    const std::int64_t from = std::max<std::int64_t>(0, pos - kAhead);
    if (from >= advised_) return;
    ::posix_fadvise(fd_, static_cast<off_t>(from), static_cast<off_t>(advised_ - from),
                    POSIX_FADV_WILLNEED);
    advised_ = from;
  }

  CopyingScanReader copying_;
  int fd_;
  bool backward_;
  std::int64_t advised_;  // the kernel was asked for the file from here up
};

}  // namespace

std::unique_ptr<ScanReader> readAheadScanReader(OpenFile& file, int fd, std::int64_t size,
                                                ScanDirection direction) {
  return std::make_unique<ReadAheadScanReader>(file, fd, size, direction);
}

}  // namespace dm
