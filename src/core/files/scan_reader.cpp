#include "core/files/scan_reader.h"

#include <algorithm>

#include "core/files/file_system.h"

namespace dm {

std::span<const std::uint8_t> CopyingScanReader::bytes(std::int64_t pos, std::size_t count) {
  buffer_.resize(count);
  std::size_t got = 0;
  if (pos < size_ && count > 0) got = file_.readAt(pos, buffer_);
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(got), buffer_.end(), std::uint8_t{0});
  return buffer_;
}

std::unique_ptr<ScanReader> OpenFile::scanReader(std::int64_t size, ScanDirection) {
  return std::make_unique<CopyingScanReader>(*this, size);
}

}  // namespace dm
