// The inner loop of every search: offsets of a buffer whose bytes pass a
// cheap filter (a few bytes at fixed places, and maybe one byte of a small
// set), found many at a time with vector instructions and handed one by one
// to a check that compares them whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dm {

using ByteView = std::span<const std::uint8_t>;

inline constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// What a candidate at offset c must show: hay[c + at[k]] == want[k] for each
// of the places, and, with a set, one of its bytes at c + setAt.
struct ByteFilter {
  static constexpr std::size_t kMostPlaces = 4;
  static constexpr std::size_t kMostInSet = 16;

  std::array<std::size_t, kMostPlaces> at{};
  std::array<std::uint8_t, kMostPlaces> want{};
  std::size_t places = 0;
  std::size_t setAt = 0;
  std::vector<std::uint8_t> set;  // empty: no set; kMostInSet distinct bytes at most

  void place(std::size_t offset, std::uint8_t byte);
  // Every byte the check behind the filter needs lies below c + reach.
  std::size_t reach() const;
};

// Called for each offset that passes the filter, in the scan's order; true
// ends the scan there.
class CandidateCheck {
 public:
  template <class Check>
  explicit CandidateCheck(const Check& check)
      : context_(&check), call_([](const void* context, std::size_t offset) {
          return (*static_cast<const Check*>(context))(offset);
        }) {}
  bool operator()(std::size_t offset) const { return call_(context_, offset); }

 private:
  const void* context_;
  bool (*call_)(const void*, std::size_t);
};

// The first (last) offset below `to` that passes the filter and the check,
// or kNoMatch. Each offset checked leaves filter.reach() bytes inside hay.
std::size_t firstPassing(ByteView hay, const ByteFilter& filter, std::size_t to,
                         const CandidateCheck& check);
std::size_t lastPassing(ByteView hay, const ByteFilter& filter, std::size_t to,
                        const CandidateCheck& check);

// The ways the machine can run the scans; the fastest it has is used, and
// the tests hold the others to the same answers.
enum class ScanKernel { kPlain, kSse2, kAvx2 };
std::vector<ScanKernel> availableScanKernels();
const char* scanKernelName(ScanKernel kernel);

namespace search_detail {
std::size_t firstPassingWith(ScanKernel kernel, ByteView hay, const ByteFilter& filter,
                             std::size_t to, const CandidateCheck& check);
std::size_t lastPassingWith(ScanKernel kernel, ByteView hay, const ByteFilter& filter,
                            std::size_t to, const CandidateCheck& check);
}  // namespace search_detail

}  // namespace dm
