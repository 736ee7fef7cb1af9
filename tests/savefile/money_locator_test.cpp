/*
 * Checks the two ways to find the balance in a save. findmoney looks forwards from the lead hero
 * for a marker, and the byte eight before that marker says how far after the marker's start the
 * balance lies. If that fails, valueSearch walks down from sp, where the marker scan stopped, and
 * compares four-byte values with a balance given in money. Both report through recad[kMoneyEntry],
 * mf, smoney and sp. The last test compares them with one-position-at-a-time models on random
 * saves and expects the same state, result and screen.
 */
#include "savefile/money_locator.h"

#include <gtest/gtest.h>

#include <random>

#include "console/scripted_console.h"
#include "screens/progress_line.h"
#include "support/fixtures.h"

namespace dm {
namespace {

using test::Bytes;

const std::string kSave = "save0.sav";
// Small, so that every test crosses block boundaries.
constexpr std::size_t kBlock = 5;
const std::string kMarker = "$PURSE$";

void putBalance(Bytes& bytes, std::size_t at, std::int32_t balance) {
  // The shifts work on the unsigned value, so a negative balance splits into its two's complement
  // bytes: -2 becomes FE FF FF FF. Lowest byte first, 300 becomes 2C 01 00 00.
  const auto value = static_cast<std::uint32_t>(balance);
  for (std::size_t k = 0; k < 4; ++k)
    bytes.at(at + k) = static_cast<std::uint8_t>(value >> (8 * k));
}

// The balance at pos; bytes at or past the end of the file count as 0.
std::int32_t balanceAt(const Bytes& bytes, std::int64_t pos) {
  // Bytes past the end are left out of the sum, which makes them 0. At 98 in a 100-byte save that
  // ends in FF FF the result is 0xFFFF.
  std::uint32_t value = 0;
  for (std::int64_t k = 0; k < 4; ++k) {
    if (pos + k < std::ssize(bytes))
      value |= std::uint32_t{bytes[static_cast<std::size_t>(pos + k)]} << (8 * k);
  }
  return static_cast<std::int32_t>(value);
}

class MoneyLocatorTest : public ::testing::Test {
 protected:
  void save(const Bytes& bytes) { test::writeFile(kSave, bytes); }
  void restart() {
    con_ = std::make_unique<ScriptedConsole>();
    s_ = SearchState();
    m_ = MoneyState();
  }
  void scan() { findmoney(*con_, posixFileSystem(), lang_, kSave, s_, m_, kBlock); }
  // The start is whatever s_.sp holds, so a test sets it first. The balance searched for is passed
  // in through m_.money.
  ValueSearch byValue(std::int32_t balance) {
    m_.money = balance;
    return valueSearch(*con_, posixFileSystem(), lang_, kSave, s_, m_, kBlock);
  }
  const Screen& screen() const { return con_->screen(); }
  bool progressShows(std::int64_t position) const {
    return test::progressShows(screen(), "Purse at " + std::to_string(position));
  }
  bool screenBlank() const { return test::screenBlank(screen()); }
  std::int32_t field() const { return s_.recad[kMoneyEntry]; }

  test::ScratchDir dir_;
  Ls lang_ = test::sampleTable();
  std::unique_ptr<ScriptedConsole> con_ = std::make_unique<ScriptedConsole>();
  SearchState s_;
  MoneyState m_;
};

TEST_F(MoneyLocatorTest, OffsetByteEightBeforeTheMarkerLocatesTheBalance) {
  Bytes bytes(2000, 0);
  test::putBytes(bytes, 1000, kMarker);
  // 992 + 8 + 16 = 1016, where the bytes 2C 01 give 300. After a match sp stays on the offset
  // byte, so 992 is also the position shown.
  bytes[992] = 16;
  bytes[1016] = 0x2C;
  bytes[1017] = 0x01;
  save(bytes);
  s_.recad[1] = 500;
  scan();
  EXPECT_EQ(field(), 1016);
  EXPECT_EQ(m_.smoney, 300);
  EXPECT_EQ(m_.mf, 1);
  EXPECT_EQ(s_.sp, 992);
  EXPECT_TRUE(progressShows(992));
}

// Taken as signed, 255 would point to 999, one byte before the marker, and not to 1255. Offset 7
// is the first byte after the seven-byte marker.
TEST_F(MoneyLocatorTest, OffsetByteIsUnsigned) {
  struct Case {
    std::uint8_t offset;
    std::int32_t balance;
  };
  // Offset 0 reads the marker's own first four bytes.
  const std::int32_t markerBytes = 0x52555024;  // "$PUR"
  const Case cases[] = {{0, markerBytes}, {7, 0x0A0B0C0D}, {255, -2}};
  for (const Case& c : cases) {
    Bytes bytes(2000, 0);
    test::putBytes(bytes, 1000, kMarker);
    bytes[992] = c.offset;
    // A smaller offset lies inside the marker, and writing a balance there would destroy the text
    // the scan looks for.
    if (c.offset >= kMarker.size()) putBalance(bytes, 1000 + c.offset, c.balance);
    save(bytes);
    restart();
    scan();
    EXPECT_EQ(field(), 1000 + c.offset);
    EXPECT_EQ(m_.smoney, c.balance) << int{c.offset};
  }
}

// The scan starts one past recad[1]: with 599 the marker at 600 still counts, with 600 it is
// passed over and the one at 1200 gives 1220. A marker below position 8 has no room for its offset
// byte, so it is skipped and the scan goes on; the marker at 8 uses the byte at 0, and 8 + 20 =
// 28.
TEST_F(MoneyLocatorTest, TheFirstMarkerAfterTheLeadHeroCounts) {
  struct Case {
    std::vector<std::size_t> markers;
    std::int32_t lead;  // recad[1]
    std::int32_t field;
  };
  // Each marker's offset byte is 20; the marker before 8 has none.
  const Case cases[] = {
      {{600, 1200}, 0, 620},
      {{600, 1200}, 599, 620},
      {{600, 1200}, 600, 1220},
      {{600}, 600, -1},
      {{3, 600}, 0, 620},
      {{7}, -1, -1},
      {{8}, -1, 28},
      {{8}, 0, 28},
  };
  for (const Case& c : cases) {
    Bytes bytes(2000, 0);
    for (std::size_t m : c.markers) {
      test::putBytes(bytes, m, kMarker);
      if (m >= 8) bytes[m - 8] = 20;
    }
    save(bytes);
    restart();
    s_.recad[1] = c.lead;
    scan();
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.markers) << " after " << c.lead);
    EXPECT_EQ(field(), c.field);
    EXPECT_EQ(m_.mf, c.field > 0 ? 1 : 0);
    if (c.field < 0) {
      // Every position where the marker fits was examined.
      EXPECT_EQ(s_.sp, 2000 - 7);
      EXPECT_TRUE(progressShows(2000 - 7));
    }
  }
}

TEST_F(MoneyLocatorTest, BalanceBytesPastTheEndReadAsZero) {
  Bytes bytes(100, 0);
  test::putBytes(bytes, 50, kMarker);
  bytes[42] = 48;
  bytes[98] = 0xFF;
  bytes[99] = 0xFF;
  save(bytes);
  scan();
  // 42 + 8 + 48 = 98, so two of the four balance bytes are in the file.
  EXPECT_EQ(field(), 98);
  EXPECT_EQ(m_.smoney, 0xFFFF);
}

TEST_F(MoneyLocatorTest, MarkerScanOfAnEmptyFileExaminesNothing) {
  save({});
  s_.recad[1] = 12;
  con_->write("left over");
  scan();
  EXPECT_EQ(field(), -1);
  EXPECT_EQ(m_.mf, 0);
  // No position was tried, so sp keeps the start taken from recad[1]. The screen is cleared even
  // so.
  EXPECT_EQ(s_.sp, 12);
  EXPECT_TRUE(screenBlank());
}

TEST_F(MoneyLocatorTest, EmptyMarkerMatchesAtTheFirstPositionWithAnOffsetByte) {
  lang_.marker[1].clear();
  Bytes bytes(100, 0);
  bytes[0] = 10;
  save(bytes);
  scan();
  // Position 8 is the first with an offset byte, at 0, so the field is 0 + 8 + 10 = 18.
  EXPECT_EQ(field(), 18);
  EXPECT_EQ(s_.sp, 0);
}

class ValueSearchTest : public MoneyLocatorTest {
 protected:
  // A save of 20000 bytes; the value search starts where a marker scan that
  // found nothing stops.
  void SetUp() override { s_.sp = 20000 - 7; }
  // The fill reads as 0x11111111 at each full window, which is none of the balances searched for,
  // so a match comes from bytes a test has placed.
  Bytes bytes_ = Bytes(20000, 0x11);
};

TEST_F(ValueSearchTest, HighestMatchAtOrAbove11000Wins) {
  struct Case {
    std::vector<std::size_t> balances;
    std::int32_t found;  // -1: not found
  };
  const Case cases[] = {
      {{15000}, 15000}, {{12000, 15000}, 15000}, {{11000}, 11000}, {{10999, 5000}, -1}, {{}, -1},
  };
  for (const Case& c : cases) {
    Bytes bytes = bytes_;
    for (std::size_t at : c.balances) putBalance(bytes, at, 123456);
    save(bytes);
    restart();
    // restart has reset the search state, including the start that SetUp gave.
    s_.sp = 20000 - 7;
    s_.recad[kMoneyEntry] = -1;
    const ValueSearch result = byValue(123456);
    SCOPED_TRACE(testing::PrintToString(c.balances));
    if (c.found > 0) {
      EXPECT_EQ(result, ValueSearch::kFound);
      EXPECT_EQ(field(), c.found);
      EXPECT_EQ(s_.sp, c.found);
      EXPECT_EQ(m_.mf, 1);
      EXPECT_EQ(m_.smoney, 123456);
      EXPECT_TRUE(progressShows(c.found));
    } else {
      EXPECT_EQ(result, ValueSearch::kNotFound);
      // A failed value search leaves the field as it was; the -1 is the one set above.
      EXPECT_EQ(field(), -1);
      EXPECT_EQ(m_.mf, 0);
      EXPECT_TRUE(progressShows(11000));
    }
  }
}

// The lower limit is tested after a miss and the step down, not before the first comparison. A
// start of 10500 is therefore examined once, and the balance at 10499 is missed until the search
// starts right there.
TEST_F(ValueSearchTest, StartBelow11000ExaminesOnlyThatPosition) {
  putBalance(bytes_, 10499, 77);
  save(bytes_);
  s_.sp = 10500;
  EXPECT_EQ(byValue(77), ValueSearch::kNotFound);
  EXPECT_TRUE(progressShows(10500));
  s_.sp = 10499;
  EXPECT_EQ(byValue(77), ValueSearch::kFound);
  EXPECT_EQ(field(), 10499);
}

TEST_F(ValueSearchTest, StartAt10000OrLessExaminesNothing) {
  putBalance(bytes_, 9000, 77);
  save(bytes_);
  for (std::int32_t start : {10000, 0, -1}) {
    s_.sp = start;
    // kNoStart is kept apart from kNotFound: no position was compared, so sp and the screen are
    // untouched even though the balance is in the file at 9000.
    EXPECT_EQ(byValue(77), ValueSearch::kNoStart);
    EXPECT_EQ(s_.sp, start);
    EXPECT_TRUE(screenBlank());
  }
}

TEST_F(ValueSearchTest, WindowsPastTheEndCompareWithZeros) {
  bytes_.back() = 0x2C;
  save(bytes_);
  // At the last byte the window is 2C followed by three bytes past the end, which count as zeros.
  s_.sp = 20000 - 1;
  EXPECT_EQ(byValue(0x2C), ValueSearch::kFound);
  EXPECT_EQ(field(), 20000 - 1);
}

// Neither value may be taken for "no balance" or "not found": the returned ValueSearch tells the
// outcome, not the number.
TEST_F(ValueSearchTest, BalancesOfZeroAndMinusOneAreFound) {
  for (std::int32_t balance : {0, -1}) {
    Bytes bytes = bytes_;
    putBalance(bytes, 14000, balance);
    save(bytes);
    s_.sp = 20000 - 7;
    EXPECT_EQ(byValue(balance), ValueSearch::kFound);
    EXPECT_EQ(field(), 14000) << balance;
  }
}

// The money searches as the game's tool ran them, one position at a time.
void oneByOneFindmoney(Console& con, const Ls& lang, const Bytes& bytes, SearchState& s,
                       MoneyState& m) {
  // recad[1] may be as low as -1, since the loop steps forward before it reads.
  std::int64_t sp = s.recad[1];
  std::int64_t filePos = 0;
  con.clearScreen();
  const std::string& marker = lang.marker[1];
  s.recad[kMoneyEntry] = -1;
  con.setTextColour(1);
  ProgressLine progress(con, lang.searchforacc);
  const auto size = std::ssize(bytes);
  // filePos is where the last read stopped. A read that takes the last byte ends the loop, so the
  // last position tried is the last where a marker that is not empty fits.
  while (filePos < size && s.recad[kMoneyEntry] < 0) {
    ++sp;
    std::string txt;
    for (filePos = sp; filePos < size && std::ssize(txt) < std::ssize(marker); ++filePos) {
      txt.push_back(static_cast<char>(bytes[static_cast<std::size_t>(filePos)]));
    }
    // A short txt cannot equal a longer marker; this matters for an empty marker, which would
    // match even past the end.
    const bool fits = sp + std::ssize(marker) <= size;
    if (fits && txt == marker && sp >= 8) {
      sp -= 8;
      s.recad[kMoneyEntry] =
          static_cast<std::int32_t>(sp + 8 + bytes[static_cast<std::size_t>(sp)]);
      m.smoney = balanceAt(bytes, s.recad[kMoneyEntry]);
    }
    progress.show(sp);
  }
  // A field that was found is at least 8, a marker at 8 with offset 0, so 0 does not occur and the
  // two tests cover both outcomes.
  if (s.recad[kMoneyEntry] < 0) m.mf = 0;
  if (s.recad[kMoneyEntry] > 0) m.mf = 1;
  s.sp = static_cast<std::int32_t>(sp);
}

ValueSearch oneByOneValueSearch(Console& con, const Ls& lang, const Bytes& bytes, SearchState& s,
                                MoneyState& m) {
  if (s.sp <= 10000) return ValueSearch::kNoStart;
  ProgressLine progress(con, lang.searchforacc);
  for (;;) {
    const std::int32_t stored = balanceAt(bytes, s.sp);
    // Shown before the comparison, so the position found is on the screen too.
    progress.show(s.sp);
    if (stored == m.money) {
      s.recad[kMoneyEntry] = s.sp;
      m.mf = 1;
      m.smoney = m.money;
      return ValueSearch::kFound;
    }
    --s.sp;
    // On failure sp has already moved one below the last position compared: 10999 after a start at
    // 11000 or above.
    if (s.sp < 11000) return ValueSearch::kNotFound;
  }
}

TEST(MoneyLocatorBlocks, ShowAndFindWhatOneByOneSearchesDo) {
  std::mt19937 rng(8086);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string alphabet("\x01\0#\x2C", 4);
  test::ScratchDir dir;
  for (int round = 0; round < 300; ++round) {
    Ls lang = test::sampleTable();
    lang.marker[1].resize(static_cast<std::size_t>(pick(4)));
    for (char& c : lang.marker[1]) c = alphabet[static_cast<std::size_t>(pick(4))];
    // Most saves end between 10000 and 11999, around both limits of the value search.
    Bytes bytes(static_cast<std::size_t>(pick(4) == 0 ? pick(40) : 10000 + pick(2000)));
    // Long stretches of zeros, as in a save, and a few of the other bytes.
    for (auto& byte : bytes) {
      byte =
          pick(3) == 0 ? static_cast<std::uint8_t>(alphabet[static_cast<std::size_t>(pick(4))]) : 0;
    }
    test::writeFile(kSave, bytes);
    const std::size_t block = static_cast<std::size_t>(1 + pick(300));

    ScriptedConsole blocks;
    ScriptedConsole oneByOne;
    blocks.setRefreshEvery(pick(4));
    SearchState s;
    // pick(0) would divide by zero, so an empty save gets -1.
    s.recad[1] = pick(3) == 0 || bytes.empty() ? -1 : pick(static_cast<int>(bytes.size()));
    MoneyState m;
    SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
    // Copied after the start position is chosen, so that both searches begin from the same state.
    SearchState t = s;
    MoneyState n = m;
    findmoney(blocks, posixFileSystem(), lang, kSave, s, m, block);
    oneByOneFindmoney(oneByOne, lang, bytes, t, n);
    auto same = [&](const char* after) {
      EXPECT_EQ(s.recad, t.recad) << after;
      EXPECT_EQ(s.sp, t.sp) << after;
      EXPECT_EQ(m.mf, n.mf) << after;
      EXPECT_EQ(m.smoney, n.smoney) << after;
      return blocks.screen() == oneByOne.screen();
    };
    ASSERT_TRUE(same("the marker scan"));
    // The value search is tried after a marker scan that found nothing, so a round with a marker
    // ends here.
    if (m.mf == 1) continue;
    // A balance that occurs somewhere, or one that hardly can.
    if (pick(2) == 0 && bytes.size() > 0) {
      m.money = balanceAt(bytes, pick(static_cast<int>(bytes.size())));
    } else {
      m.money = static_cast<std::int32_t>(rng());
    }
    // Half the rounds replace the start with 10000 to 12099. That covers the refusal at 10000, the
    // single comparison below 11000 and windows that run past the end.
    if (pick(2) == 0) s.sp = 10000 + pick(2100);
    t.sp = s.sp;
    n.money = m.money;
    // The value search does not clear the screen itself, so both are blanked and the comparison
    // covers its own progress line.
    blocks.clearScreen();
    oneByOne.clearScreen();
    EXPECT_EQ(valueSearch(blocks, posixFileSystem(), lang, kSave, s, m, block),
              oneByOneValueSearch(oneByOne, lang, bytes, t, n));
    ASSERT_TRUE(same("the value search"));
  }
}

}  // namespace
}  // namespace dm
