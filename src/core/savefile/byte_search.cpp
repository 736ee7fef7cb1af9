#include "core/savefile/byte_search.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/files/file_error.h"

namespace dm {
namespace {

// How common a byte is in a save: zeros and 0xFF fill most of one, small
// numbers come next. A filter tests the least common bytes of its needle.
int commonness(std::uint8_t byte) {
  if (byte == 0x00) return 3;
  if (byte == 0xFF) return 2;
  if (byte < 0x10) return 1;
  return 0;
}

// The byte between the needle's ends (three or more bytes) that best tells
// a candidate apart: the least common, one unlike the ends before one like
// them.
std::size_t innerAnchor(ByteView needle) {
  const std::size_t last = needle.size() - 1;
  const auto score = [&](std::size_t k) {
    const bool likeAnEnd = needle[k] == needle[0] || needle[k] == needle[last];
    return 2 * commonness(needle[k]) + (likeAnEnd ? 1 : 0);
  };
  std::size_t best = 1;
  for (std::size_t k = 2; k < last; ++k) {
    if (score(k) < score(best)) best = k;
  }
  return best;
}

// The last byte of hay equal to byte: memrchr where the C library has it.
const void* lastByte(ByteView hay, std::uint8_t byte) {
#if defined(__GLIBC__)
  return ::memrchr(hay.data(), byte, hay.size());
#else
  return search_detail::lastBytePlain(hay, byte);
#endif
}

std::size_t offsetOf(const void* hit, ByteView hay) {
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - hay.data());
}

std::int64_t toPosition(std::size_t offset) { return static_cast<std::int64_t>(offset); }

// The candidates of needle in hay, for one of the scans: the filter and
// the whole comparison behind it, kept outside the scan's loop.
class NeedleScan {
 public:
  NeedleScan(ByteView hay, ByteView needle)
      : hay_(hay), needle_(needle), filter_(needleFilter(needle, 0, whole_)) {}

  const ByteFilter& filter() const { return filter_; }
  std::size_t end() const { return hay_.size() - needle_.size() + 1; }
  bool operator()(std::size_t at) const {
    return whole_ || std::memcmp(hay_.data() + at, needle_.data(), needle_.size()) == 0;
  }

 private:
  ByteView hay_;
  ByteView needle_;
  bool whole_ = false;
  ByteFilter filter_;
};

}  // namespace

ByteFilter needleFilter(ByteView needle, std::size_t at, bool& whole) {
  ByteFilter filter;
  whole = needle.size() <= ByteFilter::kMostPlaces;
  if (whole) {
    for (std::size_t k = 0; k < needle.size(); ++k) filter.place(at + k, needle[k]);
    return filter;
  }
  const std::size_t inner = innerAnchor(needle);
  // The rarest byte first: a step fails on it soonest.
  filter.place(at + inner, needle[inner]);
  filter.place(at, needle[0]);
  filter.place(at + needle.size() - 1, needle.back());
  return filter;
}

namespace search_detail {

std::size_t findFirstWith(ScanKernel kernel, ByteView hay, ByteView needle) {
  const NeedleScan scan(hay, needle);
  return firstPassingWith(kernel, hay, scan.filter(), scan.end(), CandidateCheck(scan));
}

std::size_t findLastWith(ScanKernel kernel, ByteView hay, ByteView needle) {
  const NeedleScan scan(hay, needle);
  return lastPassingWith(kernel, hay, scan.filter(), scan.end(), CandidateCheck(scan));
}

const void* lastBytePlain(ByteView hay, std::uint8_t byte) {
  for (std::size_t at = hay.size(); at > 0; --at) {
    if (hay[at - 1] == byte) return hay.data() + at - 1;
  }
  return nullptr;
}

}  // namespace search_detail

std::size_t findFirst(ByteView hay, ByteView needle) {
  if (needle.size() > hay.size()) return kNoMatch;
  if (needle.empty()) return 0;
  if (needle.size() == 1) {
    const void* hit = std::memchr(hay.data(), needle[0], hay.size());
    return hit == nullptr ? kNoMatch : offsetOf(hit, hay);
  }
  const NeedleScan scan(hay, needle);
  return firstPassing(hay, scan.filter(), scan.end(), CandidateCheck(scan));
}

std::size_t findLast(ByteView hay, ByteView needle) {
  if (needle.size() > hay.size()) return kNoMatch;
  if (needle.empty()) return hay.size();
  if (needle.size() == 1) {
    const void* hit = lastByte(hay, needle[0]);
    return hit == nullptr ? kNoMatch : offsetOf(hit, hay);
  }
  const NeedleScan scan(hay, needle);
  return lastPassing(hay, scan.filter(), scan.end(), CandidateCheck(scan));
}

std::optional<std::int64_t> searchForward(OpenFile& file, std::int64_t size, ByteView needle,
                                          std::int64_t from, std::int64_t last,
                                          SearchProgress& progress, std::size_t block) {
  const auto m = toPosition(needle.size());
  const auto step = toPosition(std::max<std::size_t>(block, 1));
  const auto reader = file.scanReader(size, ScanDirection::kForward);
  for (std::int64_t pos = from; pos <= last;) {
    const std::int64_t hi = std::min(last, pos + step - 1);
    // Only positions whose window lies wholly inside the file can match.
    const std::int64_t lo = std::max<std::int64_t>(pos, 0);
    const std::int64_t top = std::min(hi, size - m);
    if (lo <= top) {
      const std::size_t at =
          findFirst(reader->bytes(lo, static_cast<std::size_t>(top - lo + m)), needle);
      if (at != kNoMatch) {
        const std::int64_t match = lo + toPosition(at);
        if (match > pos) progress.passed(pos, match - 1);
        return match;
      }
    }
    progress.passed(pos, hi);
    pos = hi + 1;
  }
  return std::nullopt;
}

std::optional<std::int64_t> searchBackward(OpenFile& file, std::int64_t size, ByteView needle,
                                           std::int64_t from, std::int64_t last,
                                           SearchProgress& progress, std::size_t block) {
  const auto m = toPosition(needle.size());
  const auto step = toPosition(std::max<std::size_t>(block, 1));
  const auto reader = file.scanReader(size, ScanDirection::kBackward);
  for (std::int64_t pos = from; pos >= last;) {
    const std::int64_t lo = std::max(last, pos - step + 1);
    const std::size_t at =
        findLast(reader->bytes(lo, static_cast<std::size_t>(pos - lo + m)), needle);
    if (at != kNoMatch) {
      const std::int64_t match = lo + toPosition(at);
      if (match < pos) progress.passed(pos, match + 1);
      return match;
    }
    progress.passed(pos, lo);
    pos = lo - 1;
  }
  return std::nullopt;
}

SearchedSave openForSearch(FileSystem& files, const std::string& path) {
  SearchedSave save{files.open(path, Access::kReadWrite)};
  save.size = save.file->size();
  // Every position the editor records, the money field's (up to 255 bytes
  // behind a marker) included, must fit 32 bits.
  if (save.size > std::numeric_limits<std::int32_t>::max() - 255) {
    save.file->close();
    throw FileError(path, "open", "the file is too large (the editor takes saves below 2 GiB)");
  }
  return save;
}

}  // namespace dm
