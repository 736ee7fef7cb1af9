#include "core/savefile/byte_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "core/files/file_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dm {
namespace {

#if defined(__SSE2__)
// How common a byte is in a save: zeros and 0xFF fill most of one, small
// numbers come next. A search anchors on the least common bytes of its needle.
int commonness(std::uint8_t byte) {
  if (byte == 0x00) return 3;
  if (byte == 0xFF) return 2;
  if (byte < 0x10) return 1;
  return 0;
}

// The offsets of the needle (size 2 or more) whose bytes a candidate must
// show before it is compared whole. A needle of up to four bytes is tested
// whole, so that even a balance of 0 among zeros costs no comparisons; a
// longer one by its least common byte and, apart from it, the least common
// byte of another value (or its far end).
struct Anchors {
  std::array<std::size_t, 4> at{};
  std::size_t count = 0;
};

Anchors pickAnchors(ByteView needle) {
  Anchors anchors;
  if (needle.size() <= anchors.at.size()) {
    for (std::size_t k = 0; k < needle.size(); ++k) anchors.at[k] = k;
    anchors.count = needle.size();
    return anchors;
  }
  std::size_t first = 0;
  for (std::size_t k = 1; k < needle.size(); ++k) {
    if (commonness(needle[k]) < commonness(needle[first])) first = k;
  }
  std::size_t second = first == 0 ? needle.size() - 1 : 0;
  bool distinct = needle[second] != needle[first];
  for (std::size_t k = 0; k < needle.size(); ++k) {
    if (k == first || needle[k] == needle[first]) continue;
    if (!distinct || commonness(needle[k]) < commonness(needle[second])) {
      second = k;
      distinct = true;
    }
  }
  anchors.at[0] = first;
  anchors.at[1] = second;
  anchors.count = 2;
  return anchors;
}

#endif

bool matchesAt(ByteView hay, std::size_t at, ByteView needle) {
  return std::memcmp(hay.data() + at, needle.data(), needle.size()) == 0;
}

#if defined(__SSE2__)
// Tests sixteen candidates at once by N anchor bytes.
template <std::size_t N>
class Probe {
 public:
  Probe(ByteView hay, ByteView needle, const Anchors& anchors) {
    for (std::size_t k = 0; k < N; ++k) {
      bytes_[k] = hay.data() + anchors.at[k];
      want_[k] = _mm_set1_epi8(static_cast<char>(needle[anchors.at[k]]));
    }
  }

  // Bit k set: every anchor byte fits for the candidate at base + k.
  unsigned candidates(std::size_t base) const {
    __m128i all = _mm_cmpeq_epi8(load(0, base), want_[0]);
    for (std::size_t k = 1; k < N; ++k) {
      all = _mm_and_si128(all, _mm_cmpeq_epi8(load(k, base), want_[k]));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(all));
  }

 private:
  __m128i load(std::size_t k, std::size_t base) const {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_[k] + base));
  }

  std::array<const std::uint8_t*, N> bytes_{};
  __m128i want_[N]{};  // a plain array: std::array would drop the vector attributes
};

template <std::size_t N>
std::size_t scanFirst(ByteView hay, ByteView needle, const Anchors& anchors, std::size_t to) {
  const Probe<N> probe(hay, needle, anchors);
  std::size_t from = 0;
  for (; to - from >= 16; from += 16) {
    for (unsigned mask = probe.candidates(from); mask != 0; mask &= mask - 1) {
      const std::size_t at = from + static_cast<std::size_t>(__builtin_ctz(mask));
      if (matchesAt(hay, at, needle)) return at;
    }
  }
  for (; from < to; ++from) {
    if (matchesAt(hay, from, needle)) return from;
  }
  return kNoMatch;
}

template <std::size_t N>
std::size_t scanLast(ByteView hay, ByteView needle, const Anchors& anchors, std::size_t to) {
  const Probe<N> probe(hay, needle, anchors);
  for (; to >= 16; to -= 16) {
    for (unsigned mask = probe.candidates(to - 16); mask != 0;) {
      const int bit = 31 - __builtin_clz(mask);
      const std::size_t at = to - 16 + static_cast<std::size_t>(bit);
      if (matchesAt(hay, at, needle)) return at;
      mask &= ~(1u << bit);
    }
  }
  while (to > 0) {
    --to;
    if (matchesAt(hay, to, needle)) return to;
  }
  return kNoMatch;
}
#endif

// The first or last offset below to at which a needle of two or more bytes
// occurs; every such offset leaves room for the whole needle.
std::size_t firstBelow(ByteView hay, ByteView needle, std::size_t to) {
#if defined(__SSE2__)
  const Anchors anchors = pickAnchors(needle);
  if (anchors.count == 2) return scanFirst<2>(hay, needle, anchors, to);
  if (anchors.count == 3) return scanFirst<3>(hay, needle, anchors, to);
  return scanFirst<4>(hay, needle, anchors, to);
#else
  return search_detail::firstBelowPlain(hay, needle, to);
#endif
}

std::size_t lastBelow(ByteView hay, ByteView needle, std::size_t to) {
#if defined(__SSE2__)
  const Anchors anchors = pickAnchors(needle);
  if (anchors.count == 2) return scanLast<2>(hay, needle, anchors, to);
  if (anchors.count == 3) return scanLast<3>(hay, needle, anchors, to);
  return scanLast<4>(hay, needle, anchors, to);
#else
  return search_detail::lastBelowPlain(hay, needle, to);
#endif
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

}  // namespace

namespace search_detail {

std::size_t firstBelowPlain(ByteView hay, ByteView needle, std::size_t to) {
  for (std::size_t at = 0; at < to; ++at) {
    if (matchesAt(hay, at, needle)) return at;
  }
  return kNoMatch;
}

std::size_t lastBelowPlain(ByteView hay, ByteView needle, std::size_t to) {
  while (to > 0) {
    --to;
    if (matchesAt(hay, to, needle)) return to;
  }
  return kNoMatch;
}

const void* lastBytePlain(ByteView hay, std::uint8_t byte) {
  for (std::size_t at = hay.size(); at > 0; --at) {
    if (hay[at - 1] == byte) return hay.data() + at - 1;
  }
  return nullptr;
}

}  // namespace search_detail

void readBlock(OpenFile& file, std::int64_t size, std::int64_t pos, std::vector<std::uint8_t>& buf,
               std::size_t count) {
  buf.resize(count);
  std::size_t got = 0;
  if (pos < size && count > 0) got = file.readAt(pos, std::span(buf.data(), count));
  std::fill(buf.begin() + static_cast<std::ptrdiff_t>(got), buf.end(), std::uint8_t{0});
}

std::size_t findFirst(ByteView hay, ByteView needle) {
  if (needle.size() > hay.size()) return kNoMatch;
  if (needle.empty()) return 0;
  if (needle.size() == 1) {
    const void* hit = std::memchr(hay.data(), needle[0], hay.size());
    return hit == nullptr ? kNoMatch : offsetOf(hit, hay);
  }
  return firstBelow(hay, needle, hay.size() - needle.size() + 1);
}

std::size_t findLast(ByteView hay, ByteView needle) {
  if (needle.size() > hay.size()) return kNoMatch;
  if (needle.empty()) return hay.size();
  if (needle.size() == 1) {
    const void* hit = lastByte(hay, needle[0]);
    return hit == nullptr ? kNoMatch : offsetOf(hit, hay);
  }
  return lastBelow(hay, needle, hay.size() - needle.size() + 1);
}

std::optional<std::int64_t> searchForward(OpenFile& file, std::int64_t size, ByteView needle,
                                          std::int64_t from, std::int64_t last,
                                          SearchProgress& progress, std::size_t block) {
  const auto m = toPosition(needle.size());
  const auto step = toPosition(std::max<std::size_t>(block, 1));
  std::vector<std::uint8_t> buf;
  for (std::int64_t pos = from; pos <= last;) {
    const std::int64_t hi = std::min(last, pos + step - 1);
    // Only positions whose window lies wholly inside the file can match.
    const std::int64_t lo = std::max<std::int64_t>(pos, 0);
    const std::int64_t top = std::min(hi, size - m);
    if (lo <= top) {
      readBlock(file, size, lo, buf, static_cast<std::size_t>(top - lo + m));
      const std::size_t at = findFirst(buf, needle);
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
  std::vector<std::uint8_t> buf;
  for (std::int64_t pos = from; pos >= last;) {
    const std::int64_t lo = std::max(last, pos - step + 1);
    readBlock(file, size, lo, buf, static_cast<std::size_t>(pos - lo + m));
    const std::size_t at = findLast(buf, needle);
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
