/*
 * Checks the byte searches against slow, plain versions that try one offset after another. The
 * first tests compare buffer searches and scan kernels on random bytes; the next ones run the
 * block searches over a file in memory and compare the match, the positions reported as passed and
 * the sizes of the reads. The last group runs four whole searches on a save on disk, with faults,
 * an excessive size or a truncation in the middle. The random generators have fixed seeds, so a
 * failing round comes back on the next run.
 */
#include "core/savefile/byte_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>

#include "core/files/file_error.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/money_locator.h"
#include "support/checked_file_system.h"
#include "support/fixtures.h"

namespace dm {
namespace {

using test::Bytes;

std::size_t naiveFirst(const Bytes& hay, const Bytes& needle) {
  // Adding the needle's size on the left avoids an unsigned subtraction that would wrap when the
  // needle is longer than the buffer; then the loop does not run and kNoMatch is returned. An
  // empty needle matches at 0.
  for (std::size_t at = 0; at + needle.size() <= hay.size(); ++at) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(at)))
      return at;
  }
  return kNoMatch;
}

std::size_t naiveLast(const Bytes& hay, const Bytes& needle) {
  std::size_t last = kNoMatch;
  // The bound lets at reach hay.size() when the needle is empty, so an empty needle is last found
  // just behind the final byte.
  for (std::size_t at = 0; at + needle.size() <= hay.size(); ++at) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(at)))
      last = at;
  }
  return last;
}

// Random bytes from a few values, zeros most of all, so that needles occur
// often, partly and overlapping.
class Bytemaker {
 public:
  explicit Bytemaker(unsigned seed) : rng_(seed) {}
  // Gives 0 to n - 1. n must be above 0, since the remainder by zero is undefined; callers with a
  // size that may be 0 add to it first.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  Bytes make(std::size_t n) {
    static constexpr std::uint8_t kValues[] = {0x00, 0x00, 0x00, 0xFF, 0x01, 'A'};
    Bytes bytes(n);
    for (auto& b : bytes) b = kValues[pick(6)];
    return bytes;
  }

 private:
  std::mt19937 rng_;
};

TEST(FindInBuffer, AgreesWithComparingEveryOffset) {
  Bytemaker maker(1);
  for (int round = 0; round < 20000; ++round) {
    const Bytes hay = maker.make(static_cast<std::size_t>(maker.pick(90)));
    // Needles have 0 to 6 bytes, and up to 39 in one round of 50. The buffer may be shorter than
    // the needle, so empty buffers and needles that cannot fit are compared too.
    const Bytes needle =
        maker.make(static_cast<std::size_t>(round % 50 == 0 ? maker.pick(40) : maker.pick(7)));
    ASSERT_EQ(findFirst(hay, needle), naiveFirst(hay, needle))
        << testing::PrintToString(hay) << " / " << testing::PrintToString(needle);
    ASSERT_EQ(findLast(hay, needle), naiveLast(hay, needle))
        << testing::PrintToString(hay) << " / " << testing::PrintToString(needle);
  }
}

TEST(FindInBuffer, EveryKernelAgreesWithComparingEveryOffset) {
  Bytemaker maker(3);
  for (const ScanKernel kernel : availableScanKernels()) {
    SCOPED_TRACE(scanKernelName(kernel));
    for (int round = 0; round < 5000; ++round) {
      // Long enough to fill a few vector steps and leave a tail.
      const Bytes hay = maker.make(static_cast<std::size_t>(maker.pick(300)));
      // The kernels are called directly here with needles of 2 to 8 bytes that fit the buffer;
      // rounds with a longer needle are skipped. Empty and one-byte needles go through findFirst
      // and findLast in the test above.
      const Bytes needle = maker.make(static_cast<std::size_t>(2 + maker.pick(7)));
      if (needle.size() > hay.size()) continue;
      ASSERT_EQ(search_detail::findFirstWith(kernel, hay, needle), naiveFirst(hay, needle))
          << testing::PrintToString(hay) << " / " << testing::PrintToString(needle);
      ASSERT_EQ(search_detail::findLastWith(kernel, hay, needle), naiveLast(hay, needle))
          << testing::PrintToString(hay) << " / " << testing::PrintToString(needle);
    }
  }
  for (int round = 0; round < 2000; ++round) {
    const Bytes hay = maker.make(static_cast<std::size_t>(maker.pick(90)));
    const std::uint8_t byte = hay.empty() ? 0 : hay[0];
    // lastBytePlain answers with a pointer, null for no match, so it is turned into an offset
    // before the comparison. Taking the buffer's own first byte guarantees a match unless the
    // buffer is empty.
    const auto* plain = static_cast<const std::uint8_t*>(search_detail::lastBytePlain(hay, byte));
    ASSERT_EQ(plain == nullptr ? kNoMatch : static_cast<std::size_t>(plain - hay.data()),
              findLast(hay, Bytes{byte}));
  }
}

TEST(FindInBuffer, EveryKernelPassesTheSameOffsetsThroughAFilterWithASet) {
  Bytemaker maker(4);
  for (const ScanKernel kernel : availableScanKernels()) {
    SCOPED_TRACE(scanKernelName(kernel));
    for (int round = 0; round < 3000; ++round) {
      const Bytes hay = maker.make(static_cast<std::size_t>(maker.pick(300)));
      ByteFilter filter;
      // One to four places are asked for, at offsets 1 to 4 from the candidate. The candidate's
      // own byte, offset 0, is left to the set.
      for (int k = 1 + maker.pick(4); k > 0; --k) {
        filter.place(static_cast<std::size_t>(1 + maker.pick(4)), maker.make(1)[0]);
      }
      filter.set = maker.make(static_cast<std::size_t>(maker.pick(4)));
      if (filter.reach() > hay.size()) continue;
      // The number of candidates whose places all lie inside the buffer. With 10 bytes and a reach
      // of 5, to is 6 and the candidates are 0 to 5. The check above keeps the subtraction from
      // wrapping.
      const std::size_t to = hay.size() - filter.reach() + 1;
      // Every other passing offset is turned down, so that the scans go on
      // past candidates.
      std::vector<std::size_t> wanted;
      for (std::size_t c = 0; c < to; ++c) {
        // An empty set puts no condition on the candidate's first byte; otherwise that byte has to
        // be one of the set's.
        bool passes = filter.set.empty() ||
                      std::find(filter.set.begin(), filter.set.end(), hay[c]) != filter.set.end();
        for (std::size_t k = 0; k < filter.places; ++k) {
          passes = passes && hay[c + filter.at[k]] == filter.want[k];
        }
        if (passes) wanted.push_back(c);
      }
      std::vector<std::size_t> up;
      std::vector<std::size_t> down;
      const auto takeSecond = [](std::vector<std::size_t>& seen) {
        // Records each candidate offered and accepts the second. The vector is held by reference,
        // so up and down show afterwards which candidates a scan offered and in what order.
        return [&seen](std::size_t c) {
          seen.push_back(c);
          return seen.size() == 2;
        };
      };
      const auto upCheck = takeSecond(up);
      const auto downCheck = takeSecond(down);
      const std::size_t first =
          search_detail::firstPassingWith(kernel, hay, filter, to, CandidateCheck(upCheck));
      const std::size_t last =
          search_detail::lastPassingWith(kernel, hay, filter, to, CandidateCheck(downCheck));
      const std::vector<std::size_t> firstTwo(
          wanted.begin(), wanted.begin() + std::min<std::ptrdiff_t>(2, std::ssize(wanted)));
      // Reverse iterators give the two highest offsets, highest first, as the downward scan should
      // offer them. If 3, 8 and 9 pass, up is 3, 8 and down is 9, 8, and both scans return 8. With
      // fewer than two passing offsets nothing is accepted and the result is kNoMatch.
      const std::vector<std::size_t> lastTwo(
          wanted.rbegin(), wanted.rbegin() + std::min<std::ptrdiff_t>(2, std::ssize(wanted)));
      ASSERT_EQ(up, firstTwo) << testing::PrintToString(hay);
      ASSERT_EQ(down, lastTwo) << testing::PrintToString(hay);
      ASSERT_EQ(first, wanted.size() >= 2 ? wanted[1] : kNoMatch);
      ASSERT_EQ(last, wanted.size() >= 2 ? wanted[wanted.size() - 2] : kNoMatch);
    }
  }
}

TEST(FindInBuffer, EmptyNeedleOccursAtBothEnds) {
  const Bytes hay(5, 0);
  EXPECT_EQ(findFirst(hay, {}), 0u);
  EXPECT_EQ(findLast(hay, {}), 5u);
  EXPECT_EQ(findLast({}, {}), 0u);
}

// A file in memory that counts how it is read.
class MemoryFile : public OpenFile {
 public:
  explicit MemoryFile(Bytes bytes) : bytes_(std::move(bytes)) {}
  std::int64_t size() override { return std::ssize(bytes_); }
  FileIdentity identity() override { return {.size = size()}; }
  // A search has no business changing the file, so reserve, setOwnership and writeAt fail the test
  // when called.
  void reserve(std::int64_t, std::int64_t) override { ADD_FAILURE(); }
  bool tryLock(LockKind) override { return true; }
  FileOwnership ownership() override { return {}; }
  void setOwnership(const FileOwnership&) override { ADD_FAILURE(); }
  std::size_t readAt(std::int64_t pos, std::span<std::uint8_t> data) override {
    ++reads;
    // Counts the bytes asked for, not those delivered, so a request that runs past the end is
    // measured in full.
    largestRead = std::max(largestRead, data.size());
    if (pos >= size()) return 0;
    // A read over the end comes back short: with 10 bytes, 5 asked for at position 8 give 2.
    // Nothing is filled with zeros here; that is left to the reader above the file.
    const std::size_t n = std::min(data.size(), bytes_.size() - static_cast<std::size_t>(pos));
    if (n > 0) std::memcpy(data.data(), bytes_.data() + pos, n);
    return n;
  }
  void writeAt(std::int64_t, std::span<const std::uint8_t>) override { ADD_FAILURE(); }
  void sync() override {}
  void close() override {}

  int reads = 0;
  std::size_t largestRead = 0;

 private:
  Bytes bytes_;
};

// What a search told: the positions passed in the order given, and the
// longest run told at once.
class Report final : public SearchProgress {
 public:
  void passed(std::int64_t first, std::int64_t last) override {
    // Both ends belong to the run, and a backward search gives the higher one first. For passed(9,
    // 6) the step is -1, the run is 4 long and 9, 8, 7, 6 are noted.
    const std::int64_t step = last >= first ? 1 : -1;
    longestRun = std::max(longestRun, static_cast<std::size_t>((last - first) * step + 1));
    for (std::int64_t p = first;; p += step) {
      missed.push_back(p);
      if (p == last) break;
    }
  }
  void reached(std::int64_t) override { ADD_FAILURE() << "a plain search reaches no position"; }

  std::vector<std::int64_t> missed;
  std::size_t longestRun = 0;
};

// Whether needle lies at p, with bytes past the end read as 0 when padded.
bool naiveMatch(const Bytes& bytes, const Bytes& needle, std::int64_t p, bool padded) {
  if (p < 0) return false;
  // Without padding the whole needle must lie inside the file. With padding it may hang over the
  // end, or start behind it, where a needle of zeros still matches.
  if (!padded && p + std::ssize(needle) > std::ssize(bytes)) return false;
  for (std::size_t k = 0; k < needle.size(); ++k) {
    const std::size_t at = static_cast<std::size_t>(p) + k;
    if ((at < bytes.size() ? bytes[at] : 0) != needle[k]) return false;
  }
  return true;
}

TEST(BlockSearch, FindsAndReportsWhatTryingEachPositionWould) {
  Bytemaker maker(2);
  for (int round = 0; round < 3000; ++round) {
    const Bytes bytes = maker.make(static_cast<std::size_t>(maker.pick(120)));
    const Bytes needle = maker.make(static_cast<std::size_t>(maker.pick(6)));
    const auto size = std::ssize(bytes);
    const std::size_t block = static_cast<std::size_t>(1 + maker.pick(20));
    const bool forward = round % 2 == 0;
    // Ranges may leave the file at either end: a forward one can start at -3, and both kinds can
    // reach 9 positions past the size.
    const std::int64_t a = maker.pick(static_cast<int>(size) + 10) - (forward ? 3 : 0);
    const std::int64_t b = maker.pick(static_cast<int>(size) + 10);
    const std::int64_t from = forward ? std::min(a, b) : std::max(a, b);
    const std::int64_t last = forward ? std::max(a, b) : std::min(a, b);

    std::optional<std::int64_t> want;
    std::vector<std::int64_t> wantMissed;
    for (std::int64_t p = from; forward ? p <= last : p >= last; p += forward ? 1 : -1) {
      // The two directions differ at the end of the file: the backward search treats missing bytes
      // as zeros, while the forward one takes whole matches only.
      if (naiveMatch(bytes, needle, p, !forward)) {
        want = p;
        break;
      }
      // The position of the match is not among those passed; the loop has stopped before it would
      // be added.
      wantMissed.push_back(p);
    }
    MemoryFile file(bytes);
    Report report;
    const auto got = forward ? searchForward(file, size, needle, from, last, report, block)
                             : searchBackward(file, size, needle, from, last, report, block);
    SCOPED_TRACE(testing::Message()
                 << (forward ? "forward " : "backward ") << from << ".." << last << " block "
                 << block << " needle " << testing::PrintToString(needle) << " in "
                 << testing::PrintToString(bytes));
    ASSERT_EQ(got, want);
    ASSERT_EQ(report.missed, wantMissed);
    // However long the range, progress is told in runs of at most one block of positions.
    ASSERT_LE(report.longestRun, block);
  }
}

TEST(BlockSearch, ReadsTheFileInBlocks) {
  const std::size_t block = 4096;
  const Bytes needle = {'K', 'E', 'Y'};
  for (bool forward : {true, false}) {
    MemoryFile file(Bytes(1 << 20, 0));
    const std::int64_t last = (1 << 20) - 3;
    NoProgress ignore;
    const auto got = forward ? searchForward(file, 1 << 20, needle, 0, last, ignore, block)
                             : searchBackward(file, 1 << 20, needle, last, 0, ignore, block);
    EXPECT_FALSE(got);
    // The 1 MiB file holds 256 blocks of 4096 bytes, and one more read is allowed. A read may take
    // needle.size() - 1 = 2 bytes beyond its block, enough for a match that crosses the edge.
    EXPECT_LE(file.reads, (1 << 20) / static_cast<int>(block) + 1);
    EXPECT_LE(file.largestRead, block + needle.size() - 1);
  }
}

// Progress that nobody watches, but for a step taken once at its first report.
class FirstReportProgress final : public SearchProgress {
 public:
  std::function<void()> onFirstReport;
  void passed(std::int64_t, std::int64_t) override { report(); }
  void reached(std::int64_t) override { report(); }

 private:
  void report() {
    if (!onFirstReport) return;
    // The step is moved out and the member cleared before the call, so it runs once even if it
    // leads to another report. An empty onFirstReport afterwards is the sign that progress was
    // told. The explicit nullptr is needed because a moved-from std::function need not be empty.
    const auto step = std::move(onFirstReport);
    onFirstReport = nullptr;
    step();
  }
};

// The reader gives the file's bytes (zeros past its end), each at the same
// place in a page of memory as in a page of the file, whatever the stretch
// and the stretches before it: the system copies out of its cache five
// times slower otherwise.
TEST(ScanReaderTest, EachByteLandsAtItsPlaceInAPage) {
  Bytes bytes(3 << 20);
  // i * 7 alone repeats every 256 bytes, which would make all pages alike and hide a read from the
  // wrong page. Adding i / 251 shifts the pattern along the file.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  MemoryFile file(bytes);
  const auto reader = file.scanReader(std::ssize(bytes), ScanDirection::kBackward);
  // The stretches jump back and forth, although the reader was asked for the backward direction.
  // Two run past the end of the file, one starts on the last byte of a page, and the lengths go
  // from 1 byte to 1 MiB.
  const struct {
    std::int64_t pos;
    std::size_t count;
  } stretches[] = {{(3 << 20) - 5000, 1 << 20}, {37, 1},      {4095, 4097}, {1 << 20, 1 << 20},
                   {(3 << 20) - 10, 4096},      {0, 1 << 20}, {10000, 2}};
  for (const auto& stretch : stretches) {
    SCOPED_TRACE(stretch.pos);
    const auto got = reader->bytes(stretch.pos, stretch.count);
    ASSERT_EQ(got.size(), stretch.count);
    // Position 10000, for example, lies 1808 bytes into its page of the file, so its byte must lie
    // 1808 bytes into a page of memory.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(got.data()) % 4096,
              static_cast<std::uintptr_t>(stretch.pos) % 4096);
    for (std::size_t i = 0; i < got.size(); ++i) {
      const auto at = static_cast<std::size_t>(stretch.pos) + i;
      ASSERT_EQ(got[i], at < bytes.size() ? bytes[at] : 0) << at;
    }
  }
}

// What the searches need besides the file system.
struct SearchContext {
  TextTable table = test::sampleTable();
  SearchState s;
  MoneyState money;
  FirstReportProgress progress;
};

struct Search {
  const char* name;
  void (*run)(SearchContext&, FileSystem&);
};

const Search kSearches[] = {
    {"lead hero scan",
     [](SearchContext& c, FileSystem& f) {
       findLeadHero(f, "save0.sav", c.table, c.s, c.progress);
     }},
    {"hero search", [](SearchContext& c,
                       FileSystem& f) { findHero(f, "save0.sav", c.table, c.s, 2, c.progress); }},
    {"money marker scan",
     [](SearchContext& c, FileSystem& f) {
       findMoneyMarker(f, "save0.sav", c.table, c.s, c.money, c.progress);
     }},
    {"value search",
     [](SearchContext& c, FileSystem& f) {
       // Set inside the run, on a context made for this one search, so the other searches do not
       // see it.
       c.s.lastPositionTried = 20000;
       findBalance(f, "save0.sav", c.s, c.money, c.progress);
     }},
};

class EverySearchTest : public ::testing::Test {
 protected:
  test::ScratchDir dir_;
};

TEST_F(EverySearchTest, OpensTheSaveOnceAndWritesNothing) {
  test::writeFile("save0.sav", Bytes(30000, 0));
  for (const Search& search : kSearches) {
    // New for each search, so the list of calls and the count of opens belong to that search
    // alone.
    test::CheckedFileSystem files;
    SearchContext context;
    search.run(context, files);
    const auto& calls = files.calls();
    EXPECT_EQ(
        std::count(calls.begin(), calls.end(), test::FileCall{"save0.sav", test::FileOp::kOpen}), 1)
        << search.name;
    for (const test::FileCall& call : calls) {
      EXPECT_NE(call.op, test::FileOp::kWrite) << search.name;
    }
  }
}

TEST_F(EverySearchTest, ReportsAFailedReadOrClose) {
  test::writeFile("save0.sav", Bytes(30000, 0));
  for (const test::FileOp op : {test::FileOp::kRead, test::FileOp::kClose}) {
    for (const Search& search : kSearches) {
      // Makes the first read or the first close of the save fail. A failed close has to come out
      // as a FileError too, even though the bytes were read by then.
      test::CheckedFileSystem files("save0.sav", op, 1);
      SearchContext context;
      EXPECT_THROW(search.run(context, files), FileError) << search.name << " " << test::opName(op);
    }
  }
}

TEST_F(EverySearchTest, RefusesSavesWhosePositionsCouldPass32Bits) {
  // Sparse files: nothing is written but their length. The largest save
  // leaves room for a money field 255 bytes behind its last position.
  const std::int64_t largest = (std::int64_t{1} << 31) - 256;
  test::writeFile("save0.sav", {});
  // The size is 2147483392, so the last position is 2147483391 and 255 bytes behind it is
  // 2147483646, which still fits a signed 32-bit number. This size must open; one byte more must
  // be refused by each search.
  ASSERT_EQ(::truncate("save0.sav", largest), 0);
  EXPECT_EQ(openForSearch(systemFileSystem(), "save0.sav").size, largest);
  ASSERT_EQ(::truncate("save0.sav", largest + 1), 0);
  for (const Search& search : kSearches) {
    SearchContext context;
    try {
      search.run(context, systemFileSystem());
      ADD_FAILURE() << search.name << " searched a file too large";
    } catch (const FileError& e) {
      EXPECT_EQ(e.operation(), "open");
      EXPECT_EQ(e.reason(), "the file is too large (the editor takes saves below 2 GiB)");
    }
  }
}

// Another program may cut the save short while it is searched. The reads
// then come back short; the searches take what is missing as zeros and end
// as usual, where a mapped file would have died of SIGBUS.
TEST_F(EverySearchTest, EndsAsUsualWhenTheSaveIsCutShortWhileSearched) {
  for (const Search& search : kSearches) {
    // Written anew for each search, because the one before has left the file 100 bytes long. At 8
    // MiB there is a lot left to lose when the first report cuts it.
    test::writeFile("save0.sav", Bytes(8 << 20, 0x11));
    SearchContext context;
    context.progress.onFirstReport = [] { EXPECT_EQ(::truncate("save0.sav", 100), 0); };
    EXPECT_NO_THROW(search.run(context, systemFileSystem())) << search.name;
    // Shows that the cut took place; a search that never reported would otherwise pass on an
    // untouched file.
    EXPECT_FALSE(context.progress.onFirstReport) << search.name << " told no progress";
  }
}

}  // namespace
}  // namespace dm
