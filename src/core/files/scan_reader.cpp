/*
 * Serves each stretch of a scan from one reused buffer, so a call to bytes overwrites the stretch
 * returned before it.
 */
#include "core/files/scan_reader.h"

#include <algorithm>

#include "core/files/file_system.h"

namespace dm {

std::span<const std::uint8_t> CopyingScanReader::bytes(std::int64_t pos, std::size_t count) {
  if (buffer_.size() < count + kPage) buffer_.resize(count + kPage);
  const auto start = reinterpret_cast<std::uintptr_t>(buffer_.data());
  // Gives the stretch the same offset within a page as pos; skip stays below kPage, so count +
  // kPage bytes suffice.
  const std::size_t skip = (static_cast<std::uintptr_t>(pos) - start) % kPage;
  const std::span<std::uint8_t> stretch(buffer_.data() + skip, count);
  std::size_t got = 0;
  if (pos < size_ && count > 0) got = file_.readAt(pos, stretch);
  // Bytes past the file's end read as zero, not as leftovers.
  std::fill(stretch.begin() + static_cast<std::ptrdiff_t>(got), stretch.end(), std::uint8_t{0});
  return stretch;
}

std::unique_ptr<ScanReader> OpenFile::scanReader(std::int64_t size, ScanDirection) {
  return std::make_unique<CopyingScanReader>(*this, size);
}

}  // namespace dm
