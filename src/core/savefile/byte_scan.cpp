/*
 * Finds the first or last offset in a byte buffer that passes a cheap byte filter and then the
 * caller's own check. firstPassing and lastPassing choose a kernel once; its step function tests
 * 64 offsets at a time and returns a bit mask of those that pass the filter, and firstByStep or
 * lastByStep hands them to the check in search order. What is left over, fewer than 64 offsets,
 * goes through the plain loop, so the kernels agree on the result. No kernel tests bounds: for
 * every offset c below to, c + filter.reach() must not exceed the buffer's size.
 */
#include "core/savefile/byte_scan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// AVX2 where the compiler can build it beside the portable code and the
// program asks the processor at run time. Not with MinGW's GCC, which spills
// 32-byte vectors to a stack that Windows aligns to 16 bytes only.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__clang__) || defined(__GNUC__)) && !(defined(_WIN32) && !defined(__clang__))
#define DM_SCAN_AVX2 1
#include <immintrin.h>
// Lets the marked functions use AVX2 while the rest of the file is built for the general target.
// Every function that uses the intrinsics needs the mark, or the compiler refuses to inline them,
// and none may run before the processor has been asked.
#define DM_AVX2 __attribute__((target("avx2")))
#endif

namespace dm {

// Adds the condition that the byte at candidate + offset equals byte. The count is not tested
// against the arrays' size, so the caller must stay within it; the vector kernels serve one to
// four places. The plain loop tests places in the order added, so an uncommon byte placed first
// rejects sooner.
void ByteFilter::place(std::size_t offset, std::uint8_t byte) {
  at[places] = offset;
  want[places] = byte;
  ++places;
}

// How many bytes from a candidate on the filter may read. Places at 0 and 5 with a set at 2 give
// the largest of 1, 6 and 3, so 6. A filter without conditions reads nothing and gives 0.
std::size_t ByteFilter::reach() const {
  std::size_t most = set.empty() ? 0 : setAt + 1;
  for (std::size_t k = 0; k < places; ++k) most = std::max(most, at[k] + 1);
  return most;
}

namespace {

// Candidates a vector step looks at: the bits of one 64-bit mask.
constexpr std::size_t kStep = 64;

// The reference for what passing means: every place matches and, unless the set is empty, the byte
// at setAt is one of its members.
bool passesPlain(const std::uint8_t* hay, const ByteFilter& filter, std::size_t c) {
  for (std::size_t k = 0; k < filter.places; ++k) {
    if (hay[c + filter.at[k]] != filter.want[k]) return false;
  }
  return filter.set.empty() ||
         std::find(filter.set.begin(), filter.set.end(), hay[c + filter.setAt]) != filter.set.end();
}

// Searches [from, to), and an empty range gives kNoMatch. The filter runs first, so the check,
// which may cost more, sees just the offsets that passed.
std::size_t firstPlain(ByteView hay, const ByteFilter& filter, std::size_t from, std::size_t to,
                       const CandidateCheck& check) {
  for (std::size_t c = from; c < to; ++c) {
    if (passesPlain(hay.data(), filter, c) && check(c)) return c;
  }
  return kNoMatch;
}

std::size_t lastPlain(ByteView hay, const ByteFilter& filter, std::size_t to,
                      const CandidateCheck& check) {
  // Stepping down before the test keeps the unsigned offset from passing below 0 and leaves to
  // itself out of the search.
  while (to > 0) {
    --to;
    if (passesPlain(hay.data(), filter, to) && check(to)) return to;
  }
  return kNoMatch;
}

// The vector kernels find the next step of kStep candidates with at least
// one passing the filter, and nothing else: the loop that does it calls
// nothing, so the filter stays in registers. Going up, a step covers
// [base, base + kStep) and the next one is searched from base; going down,
// it covers [top - kStep, top). The mask has bit k for the candidate at the
// step's first offset + k; it is 0 when fewer than kStep candidates are left.
using NextStep = std::size_t (*)(const std::uint8_t* hay, const ByteFilter& filter,
                                 std::size_t from, std::size_t to, std::uint64_t& mask);

std::size_t firstByStep(NextStep next, ByteView hay, const ByteFilter& filter, std::size_t to,
                        const CandidateCheck& check) {
  std::size_t base = 0;
  for (;;) {
    std::uint64_t mask = 0;
    base = next(hay.data(), filter, base, to, mask);
    // A mask of 0 means that fewer than 64 candidates remain, not just that one step had no hit;
    // base then stands where the plain loop must take over.
    if (mask == 0) break;
    // Lowest bit first keeps the offsets ascending, and mask & (mask - 1) drops that bit. With
    // mask 10100 in binary, base + 2 is checked, then base + 4.
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t c = base + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (check(c)) return c;
    }
    // Each hit of this step was refused by the check, so the search goes on behind it.
    base += kStep;
  }
  // The tail. With to = 150 the steps cover 0 to 63 and 64 to 127, and this covers 128 to 149.
  return firstPlain(hay, filter, base, to, check);
}

// The mirror of firstByStep: steps are cut from the upper end, so the remainder lies at the start.
// With to = 150 they cover 86 to 149 and 22 to 85, and lastPlain does 21 down to 0.
std::size_t lastByStep(NextStep next, ByteView hay, const ByteFilter& filter, std::size_t to,
                       const CandidateCheck& check) {
  std::size_t top = to;
  for (;;) {
    std::uint64_t mask = 0;
    top = next(hay.data(), filter, 0, top, mask);
    if (mask == 0) break;
    while (mask != 0) {
      // The highest bit is the last candidate of the step: bit 63 stands for top - 1. The builtin
      // is undefined for 0, which the loop condition rules out.
      const int bit = 63 - __builtin_clzll(mask);
      const std::size_t c = top - kStep + static_cast<std::size_t>(bit);
      if (check(c)) return c;
      mask &= ~(std::uint64_t{1} << bit);
    }
    top -= kStep;
  }
  return lastPlain(hay, filter, top, check);
}

#if defined(__SSE2__)
// Sixteen candidates at a time. The set is tested member by member: the
// portable kernel has no byte shuffle.
template <std::size_t N, bool kSet>
class Sse2Filter {
 public:
  // Each place gets its own pointer, moved on by the place's offset, so that one base addresses
  // the same 16 candidates in every comparison. The set must not have more than
  // ByteFilter::kMostInSet members, the size of set_.
  Sse2Filter(const std::uint8_t* hay, const ByteFilter& filter) : members_(filter.set.size()) {
    for (std::size_t k = 0; k < N; ++k) {
      from_[k] = hay + filter.at[k];
      want_[k] = _mm_set1_epi8(static_cast<char>(filter.want[k]));
    }
    setFrom_ = hay + filter.setAt;
    for (std::size_t k = 0; k < members_; ++k) {
      set_[k] = _mm_set1_epi8(static_cast<char>(filter.set[k]));
    }
  }

  std::uint64_t mask(std::size_t base) const {
    std::uint64_t all = 0;
    for (std::size_t part = 0; part < kStep / 16; ++part) {
      // Widened to 64 bits before the shift, since parts 2 and 3 move by 32 and 48. Candidate base
      // + 37 ends up as bit 5 of part 2.
      all |= std::uint64_t{mask16(base + 16 * part)} << (16 * part);
    }
    return all;
  }

 private:
  // The unaligned load is needed because base plus a place's offset can be any address.
  static __m128i load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }
  // Equal bytes become 0xFF and the conditions are joined by AND, so a candidate's top bit
  // survives if all hold; movemask collects these bits. Place 0 is compared outside the loop, so N
  // must be at least 1.
  unsigned mask16(std::size_t base) const {
    __m128i all = _mm_cmpeq_epi8(load(from_[0] + base), want_[0]);
    for (std::size_t k = 1; k < N; ++k) {
      all = _mm_and_si128(all, _mm_cmpeq_epi8(load(from_[k] + base), want_[k]));
    }
    if constexpr (kSet) {
      const __m128i bytes = load(setFrom_ + base);
      __m128i in = _mm_setzero_si128();
      for (std::size_t k = 0; k < members_; ++k) {
        in = _mm_or_si128(in, _mm_cmpeq_epi8(bytes, set_[k]));
      }
      all = _mm_and_si128(all, in);
    }
    return static_cast<unsigned>(_mm_movemask_epi8(all));
  }

  __m128i want_[N]{};  // plain arrays: std::array would drop the vector attributes
  __m128i set_[ByteFilter::kMostInSet]{};
  const std::uint8_t* from_[N]{};
  const std::uint8_t* setFrom_ = nullptr;
  std::size_t members_;
};

// The filter object is built anew on each call, that is once per step with a hit, so a filter that
// passes often also pays for this setup often.
template <std::size_t N, bool kSet>
std::size_t nextUpSse2(const std::uint8_t* hay, const ByteFilter& filter, std::size_t from,
                       std::size_t to, std::uint64_t& mask) {
  const Sse2Filter<N, kSet> scan(hay, filter);
  // The difference is unsigned, so from must not exceed to; going on by whole steps keeps it so.
  // All 64 candidates lie below to, so the loads read no byte that the plain loop could not also
  // read.
  for (; to - from >= kStep; from += kStep) {
    mask = scan.mask(from);
    if (mask != 0) return from;
  }
  return from;
}

// Returns the end of the step, not its start; lastByStep takes kStep off to get offsets. The lower
// bound is unnamed because the search runs down to 0.
template <std::size_t N, bool kSet>
std::size_t nextDownSse2(const std::uint8_t* hay, const ByteFilter& filter, std::size_t,
                         std::size_t top, std::uint64_t& mask) {
  const Sse2Filter<N, kSet> scan(hay, filter);
  for (; top >= kStep; top -= kStep) {
    mask = scan.mask(top - kStep);
    if (mask != 0) return top;
  }
  return top;
}
#endif

#if defined(DM_SCAN_AVX2)
// Thirty-two candidates at a time; the set is tested by its bytes' halves
// (nibbles), whatever its size: the low half picks which high halves the set
// has with it, the high half picks its own bit.
template <std::size_t N, bool kSet>
class Avx2Filter {
 public:
  DM_AVX2 Avx2Filter(const std::uint8_t* hay, const ByteFilter& filter) {
    for (std::size_t k = 0; k < N; ++k) {
      from_[k] = hay + filter.at[k];
      want_[k] = _mm256_set1_epi8(static_cast<char>(filter.want[k]));
    }
    setFrom_ = hay + filter.setAt;
    // A table byte has 8 bits but there are 16 high halves, so index 0 serves high halves 0 to 7
    // and index 1 serves 8 to 15. Both are filled at 0 and at 16 because the AVX2 shuffle looks up
    // within each 16-byte lane separately.
    alignas(32) std::uint8_t lowTable[2][32] = {};
    alignas(32) std::uint8_t highBits[2][32] = {};
    for (const std::uint8_t byte : filter.set) {
      const int high = byte >> 4;
      for (const int lane : {0, 16}) {
        // Member 0xA3 has high half 10 and low half 3, so bit 2 is set in lowTable[1][3] and
        // lowTable[1][19].
        lowTable[high / 8][lane + (byte & 15)] |= static_cast<std::uint8_t>(1u << (high % 8));
      }
    }
    // Does not depend on the set: it turns a high half into its bit, 10 into bit 2 of table 1, and
    // leaves 0 in the other table.
    for (int high = 0; high < 16; ++high) {
      for (const int lane : {0, 16}) {
        highBits[high / 8][lane + high] = static_cast<std::uint8_t>(1u << (high % 8));
      }
    }
    for (int half = 0; half < 2; ++half) {
      lowTable_[half] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lowTable[half]));
      highBits_[half] = _mm256_load_si256(reinterpret_cast<const __m256i*>(highBits[half]));
    }
  }

  DM_AVX2 std::uint64_t mask(std::size_t base) const {
    return mask32(base) | (std::uint64_t{mask32(base + 32)} << 32);
  }

 private:
  static DM_AVX2 __m256i load(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }
  DM_AVX2 std::uint32_t mask32(std::size_t base) const {
    __m256i all = _mm256_cmpeq_epi8(load(from_[0] + base), want_[0]);
    for (std::size_t k = 1; k < N; ++k) {
      all = _mm256_and_si256(all, _mm256_cmpeq_epi8(load(from_[k] + base), want_[k]));
    }
    if constexpr (kSet) {
      const __m256i bytes = load(setFrom_ + base);
      const __m256i nibble = _mm256_set1_epi8(0x0F);
      const __m256i low = _mm256_and_si256(bytes, nibble);
      // There is no shift for single bytes, so 16-bit units are shifted and the mask removes the
      // bits that come in from the neighbouring byte. Indices below 16 also matter to the shuffle,
      // which gives 0 where an index has its top bit set.
      const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
      // With 0xA3 in the set, the byte 0xA3 finds bit 2 in both tables of index 1 and passes. The
      // byte 0x23 also maps to bit 2, but in table 0, where the low half 3 has no entry, so the
      // two do not get mixed up.
      const __m256i in = _mm256_or_si256(_mm256_and_si256(_mm256_shuffle_epi8(lowTable_[0], low),
                                                          _mm256_shuffle_epi8(highBits_[0], high)),
                                         _mm256_and_si256(_mm256_shuffle_epi8(lowTable_[1], low),
                                                          _mm256_shuffle_epi8(highBits_[1], high)));
      // A member leaves some bit set, not necessarily the top one that movemask reads, so the
      // bytes equal to 0 are found instead and their candidates are cleared from all.
      all = _mm256_andnot_si256(_mm256_cmpeq_epi8(in, _mm256_setzero_si256()), all);
    }
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(all));
  }

  __m256i want_[N]{};
  __m256i lowTable_[2]{};
  __m256i highBits_[2]{};
  const std::uint8_t* from_[N]{};
  const std::uint8_t* setFrom_ = nullptr;
};

// The same loop as nextUpSse2, written out again because the whole function must carry the AVX2
// mark for the filter's methods to be inlined into it.
template <std::size_t N, bool kSet>
DM_AVX2 std::size_t nextUpAvx2(const std::uint8_t* hay, const ByteFilter& filter, std::size_t from,
                               std::size_t to, std::uint64_t& mask) {
  const Avx2Filter<N, kSet> scan(hay, filter);
  for (; to - from >= kStep; from += kStep) {
    mask = scan.mask(from);
    if (mask != 0) return from;
  }
  return from;
}

template <std::size_t N, bool kSet>
DM_AVX2 std::size_t nextDownAvx2(const std::uint8_t* hay, const ByteFilter& filter, std::size_t,
                                 std::size_t top, std::uint64_t& mask) {
  const Avx2Filter<N, kSet> scan(hay, filter);
  for (; top >= kStep; top -= kStep) {
    mask = scan.mask(top - kStep);
    if (mask != 0) return top;
  }
  return top;
}

// The processor is asked once and the answer kept for later calls.
bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}
#endif

// The step function of a kernel for the filter's shape, or none for the
// plain kernel (and for a filter of no places, which every offset passes).
template <template <std::size_t, bool> class Pick>
NextStep stepFor(const ByteFilter& filter) {
  // Turns the run-time shape of the filter into template arguments, so the step loops have a fixed
  // number of comparisons. More than four places also end in the default case and the plain
  // kernel.
  const bool set = !filter.set.empty();
  switch (filter.places) {
    case 1:
      return set ? Pick<1, true>::step : Pick<1, false>::step;
    case 2:
      return set ? Pick<2, true>::step : Pick<2, false>::step;
    case 3:
      return set ? Pick<3, true>::step : Pick<3, false>::step;
    case 4:
      return set ? Pick<4, true>::step : Pick<4, false>::step;
    default:
      return nullptr;
  }
}

#if defined(__SSE2__)
// A function template cannot be passed as a template argument, so these structs wrap the step
// functions for stepFor.
template <std::size_t N, bool kSet>
struct UpSse2 {
  static constexpr NextStep step = nextUpSse2<N, kSet>;
};
template <std::size_t N, bool kSet>
struct DownSse2 {
  static constexpr NextStep step = nextDownSse2<N, kSet>;
};
#endif
#if defined(DM_SCAN_AVX2)
template <std::size_t N, bool kSet>
struct UpAvx2 {
  static constexpr NextStep step = nextUpAvx2<N, kSet>;
};
template <std::size_t N, bool kSet>
struct DownAvx2 {
  static constexpr NextStep step = nextDownAvx2<N, kSet>;
};
#endif

// A kernel that was not built gives nullptr, and the search then runs plain with the same result.
// The processor is not asked here: kAvx2 may be passed just where availableScanKernels lists it.
NextStep stepOf(ScanKernel kernel, const ByteFilter& filter, bool up) {
  switch (kernel) {
    case ScanKernel::kPlain:
      return nullptr;
    case ScanKernel::kSse2:
#if defined(__SSE2__)
      return up ? stepFor<UpSse2>(filter) : stepFor<DownSse2>(filter);
#else
      return nullptr;
#endif
    case ScanKernel::kAvx2:
#if defined(DM_SCAN_AVX2)
      return up ? stepFor<UpAvx2>(filter) : stepFor<DownAvx2>(filter);
#else
      return nullptr;
#endif
  }
  return nullptr;
}

ScanKernel fastestKernel() {
#if defined(DM_SCAN_AVX2)
  if (hasAvx2()) return ScanKernel::kAvx2;
#endif
#if defined(__SSE2__)
  return ScanKernel::kSse2;
#else
  return ScanKernel::kPlain;
#endif
}

}  // namespace

// Lists what this build and this processor can both run, from the plain kernel up to the widest.
std::vector<ScanKernel> availableScanKernels() {
  std::vector<ScanKernel> kernels = {ScanKernel::kPlain};
#if defined(__SSE2__)
  kernels.push_back(ScanKernel::kSse2);
#endif
#if defined(DM_SCAN_AVX2)
  if (hasAvx2()) kernels.push_back(ScanKernel::kAvx2);
#endif
  return kernels;
}

// The names are literals, so the pointer stays valid; "?" is for a value outside the enumeration.
const char* scanKernelName(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::kPlain:
      return "plain";
    case ScanKernel::kSse2:
      return "SSE2";
    case ScanKernel::kAvx2:
      return "AVX2";
  }
  return "?";
}

namespace search_detail {

// Runs the search with a kernel of the caller's choice, which makes it possible to compare the
// kernels on the same input.
std::size_t firstPassingWith(ScanKernel kernel, ByteView hay, const ByteFilter& filter,
                             std::size_t to, const CandidateCheck& check) {
  const NextStep step = stepOf(kernel, filter, true);
  if (step == nullptr) return firstPlain(hay, filter, 0, to, check);
  return firstByStep(step, hay, filter, to, check);
}

std::size_t lastPassingWith(ScanKernel kernel, ByteView hay, const ByteFilter& filter,
                            std::size_t to, const CandidateCheck& check) {
  const NextStep step = stepOf(kernel, filter, false);
  if (step == nullptr) return lastPlain(hay, filter, to, check);
  return lastByStep(step, hay, filter, to, check);
}

}  // namespace search_detail

std::size_t firstPassing(ByteView hay, const ByteFilter& filter, std::size_t to,
                         const CandidateCheck& check) {
  // Chosen on the first call and kept, so later searches do not repeat the choice; lastPassing
  // keeps its own copy.
  static const ScanKernel kernel = fastestKernel();
  return search_detail::firstPassingWith(kernel, hay, filter, to, check);
}

std::size_t lastPassing(ByteView hay, const ByteFilter& filter, std::size_t to,
                        const CandidateCheck& check) {
  static const ScanKernel kernel = fastestKernel();
  return search_detail::lastPassingWith(kernel, hay, filter, to, check);
}

}  // namespace dm
