// Searching a save for a byte string, forwards or backwards, one block of
// the file at a time. A search tells the positions it passed without a match
// block by block, so that a screen can show its progress as if it had looked
// at one position at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_system.h"
#include "core/savefile/byte_scan.h"
#include "core/savefile/search_progress.h"

namespace dm {

inline ByteView bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Positions a search covers per read; small enough that a refresh of the
// screen comes round often, large enough that reads cost little.
inline constexpr std::size_t kSearchBlock = std::size_t{1} << 20;

// The first and the last offset at which needle occurs in hay, or kNoMatch.
// An empty needle occurs at every offset from 0 to hay.size().
std::size_t findFirst(ByteView hay, ByteView needle);
std::size_t findLast(ByteView hay, ByteView needle);

// The filter a candidate for needle (two bytes or more), placed at offset
// `at` of the candidate, must pass before it is compared whole: every byte
// of a needle of up to four, otherwise its first, its last and the least
// common of the others. Whether it holds the whole needle goes into whole.
ByteFilter needleFilter(ByteView needle, std::size_t at, bool& whole);

// Tries from, from + 1, ..., last (from <= last) and returns the first
// position at which the whole needle lies inside the file (of size bytes)
// and equals it. Every position tried before the match, or every one when
// there is none, is told to progress as passed, at most block positions at a
// time.
std::optional<std::int64_t> searchForward(OpenFile& file, std::int64_t size, ByteView needle,
                                          std::int64_t from, std::int64_t last,
                                          SearchProgress& progress,
                                          std::size_t block = kSearchBlock);

// Tries from, from - 1, ..., last (0 <= last <= from) and returns the first
// match in that order. Bytes at or past the end of the file read as 0, so a
// window that reaches past the end compares with zeros there.
std::optional<std::int64_t> searchBackward(OpenFile& file, std::int64_t size, ByteView needle,
                                           std::int64_t from, std::int64_t last,
                                           SearchProgress& progress,
                                           std::size_t block = kSearchBlock);

// The save at path, opened for reading and writing as every operation on a
// save is, with its size. Positions are 32-bit: a save too large for them
// cannot be searched and raises FileError.
struct SearchedSave {
  std::unique_ptr<OpenFile> file;
  std::int64_t size = 0;
};
SearchedSave openForSearch(FileSystem& files, const std::string& path);

// findFirst and findLast by the kernel given, and the loop that stands in
// for memrchr where the C library lacks it; the tests hold them to the same
// answers.
namespace search_detail {
std::size_t findFirstWith(ScanKernel kernel, ByteView hay, ByteView needle);
std::size_t findLastWith(ScanKernel kernel, ByteView hay, ByteView needle);
const void* lastBytePlain(ByteView hay, std::uint8_t byte);
}  // namespace search_detail

}  // namespace dm
