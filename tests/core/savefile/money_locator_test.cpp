/*
 * Plants markers and balances at known places in small saves and checks where two searches for the
 * balance field stop. The marker scan goes up from the lead hero and takes the field's distance
 * from a byte before the marker; the value search goes down from where that scan stopped and looks
 * for the typed balance. They pass on their place in SearchState and their result in MoneyState,
 * so a test sets these before it searches again. The random tests at the end compare the
 * block-wise code with reference searches.
 */
#include "core/savefile/money_locator.h"

#include <gtest/gtest.h>

#include <random>

#include "core/savefile/hero_locator.h"
#include "support/checked_file_system.h"
#include "support/fixtures.h"
#include "support/reference_searches.h"

namespace dm {
namespace {

using test::Bytes;
using test::putBalance;

const std::string kSave = "save0.sav";
// Small, so that every test crosses block boundaries.
constexpr std::size_t kBlock = 5;
// Longer than kBlock, so no single block holds a whole marker. The scan looks for
// table_.moneyMarker, so the sample table must hold this same text.
const std::string kMarker = "$PURSE$";

class MoneyLocatorTest : public ::testing::Test {
 protected:
  void save(const Bytes& bytes) { test::writeFile(kSave, bytes); }
  // Also forgets the lead hero and the start of the value search, so a case sets those after this
  // call. The file and table_ stay as they are.
  void restart() {
    s_ = SearchState();
    m_ = MoneyState();
    progress_.shown.clear();
  }
  bool scan() {
    return findMoneyMarker(systemFileSystem(), kSave, table_, s_, m_, progress_, kBlock);
  }
  BalanceSearch byValue(std::int32_t balance) {
    m_.typedBalance = balance;
    return findBalance(systemFileSystem(), kSave, s_, m_, progress_, kBlock);
  }
  std::optional<std::int64_t> lastShown() const {
    if (progress_.shown.empty()) return std::nullopt;
    return progress_.shown.back();
  }
  // The field's position, 0 when unknown.
  std::int64_t field() const { return m_.field.position(); }

  test::ScratchDir dir_;
  TextTable table_ = test::sampleTable();
  test::ShownPositions progress_;
  SearchState s_;
  MoneyState m_;
};

// The byte at 1000 - 8 = 992 holds 16, so the field is at 1000 + 16 = 1016, where 2C 01 00 00,
// lowest byte first, is 300.
TEST_F(MoneyLocatorTest, OffsetByteEightBeforeTheMarkerLocatesTheBalance) {
  Bytes bytes(2000, 0);
  test::putBytes(bytes, 1000, kMarker);
  bytes[992] = 16;
  bytes[1016] = 0x2C;
  bytes[1017] = 0x01;
  save(bytes);
  s_.hero(1) = HeroPosition::foundAt(500);
  EXPECT_TRUE(scan());
  EXPECT_EQ(field(), 1016);
  EXPECT_EQ(m_.storedBalance, 300);
  EXPECT_EQ(s_.lastPositionTried, 992);
  EXPECT_EQ(lastShown(), 992);
}

// Offset 255 must lead to 1000 + 255 = 1255; read as a signed byte it would be -1 and lead to 999.
// Offset 7 is the first place behind the marker, and smaller offsets get no planted balance
// because it would overwrite the marker.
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
    if (c.offset >= kMarker.size()) putBalance(bytes, 1000 + c.offset, c.balance);
    save(bytes);
    restart();
    scan();
    EXPECT_EQ(field(), 1000 + c.offset);
    EXPECT_EQ(m_.storedBalance, c.balance) << int{c.offset};
  }
}

// The scan starts one past the lead: from 599 the marker at 600 counts and gives 600 + 20 = 620,
// from 600 it is passed over and 1200 gives 1220. A marker at 7 has no byte eight places before it
// and does not match; one at 8 takes its offset from byte 0 and gives 28.
TEST_F(MoneyLocatorTest, TheFirstMarkerAfterTheLeadHeroCounts) {
  struct Case {
    std::vector<std::size_t> markers;
    HeroPosition lead;
    std::int64_t field;  // 0: not found
  };
  // Each marker's offset byte is 20; the marker before 8 has none.
  const Case cases[] = {
      {{600, 1200}, HeroPosition(), 620},
      {{600, 1200}, HeroPosition::foundAt(599), 620},
      {{600, 1200}, HeroPosition::foundAt(600), 1220},
      {{600}, HeroPosition::foundAt(600), 0},
      {{3, 600}, HeroPosition(), 620},
      {{7}, HeroPosition::notFound(), 0},
      {{8}, HeroPosition::notFound(), 28},
      {{8}, HeroPosition(), 28},
  };
  for (const Case& c : cases) {
    Bytes bytes(2000, 0);
    for (std::size_t m : c.markers) {
      test::putBytes(bytes, m, kMarker);
      if (m >= 8) bytes[m - 8] = 20;
    }
    save(bytes);
    restart();
    s_.hero(1) = c.lead;
    const bool found = scan();
    SCOPED_TRACE(testing::Message()
                 << testing::PrintToString(c.markers) << " after " << c.lead.origin());
    EXPECT_EQ(found, c.field > 0);
    EXPECT_EQ(field(), c.field);
    if (c.field == 0) {
      EXPECT_EQ(m_.field.state(), MoneyField::State::kNotFound);
      // Every position where the marker fits was examined.
      EXPECT_EQ(s_.lastPositionTried, 2000 - 7);
      EXPECT_EQ(lastShown(), 2000 - 7);
    }
  }
}

// The field is at 50 + 48 = 98, so two of its four bytes exist. FF FF and two zeros make 65535,
// not -1.
TEST_F(MoneyLocatorTest, BalanceBytesPastTheEndReadAsZero) {
  Bytes bytes(100, 0);
  test::putBytes(bytes, 50, kMarker);
  bytes[42] = 48;
  bytes[98] = 0xFF;
  bytes[99] = 0xFF;
  save(bytes);
  scan();
  EXPECT_EQ(field(), 98);
  EXPECT_EQ(m_.storedBalance, 0xFFFF);
}

// The last position tried stays at the lead's 12, since there is no byte to move on to.
TEST_F(MoneyLocatorTest, MarkerScanOfAnEmptyFileExaminesNothing) {
  save({});
  s_.hero(1) = HeroPosition::foundAt(12);
  EXPECT_FALSE(scan());
  EXPECT_EQ(m_.field.state(), MoneyField::State::kNotFound);
  EXPECT_EQ(s_.lastPositionTried, 12);
  EXPECT_EQ(lastShown(), std::nullopt);
}

// An empty marker fits anywhere, so the offset byte alone decides: position 8 is the first that
// has one, at 0, and the field is 8 + 10 = 18.
TEST_F(MoneyLocatorTest, EmptyMarkerMatchesAtTheFirstPositionWithAnOffsetByte) {
  table_.moneyMarker.clear();
  Bytes bytes(100, 0);
  bytes[0] = 10;
  save(bytes);
  scan();
  EXPECT_EQ(field(), 18);
  EXPECT_EQ(s_.lastPositionTried, 0);
}

TEST_F(MoneyLocatorTest, NewBalanceTakesTheFourBytesOfTheFieldAndNoMore) {
  Bytes bytes(100, 0x11);
  save(bytes);
  HeldSave chosen(systemFileSystem(), kSave);
  EXPECT_EQ(
      writeBalance(chosen, 40, -1),
      (ChangeList{
          {40, "balance", {0x11, 0x11, 0x11, 0x11}, {0xFF, 0xFF, 0xFF, 0xFF}, 0x11111111, -1}}));
  for (std::size_t k = 40; k < 44; ++k) bytes[k] = 0xFF;
  EXPECT_EQ(test::readFile(kSave), bytes);
  // Two bytes lie past the end; the same balance again changes nothing.
  EXPECT_EQ(changedByteCount(writeBalance(chosen, 98, 0x01020304)), 2u);
  EXPECT_TRUE(writeBalance(chosen, 98, 0x01020304).empty());
  // The lowest byte comes first: 04 and 03 land at 98 and 99, while 02 and 01 are dropped and the
  // file does not grow.
  bytes[98] = 0x04;
  bytes[99] = 0x03;
  EXPECT_EQ(test::readFile(kSave), bytes);
}

class ValueSearchTest : public MoneyLocatorTest {
 protected:
  // A save of 20000 bytes; the value search starts where a marker scan that
  // found nothing stops.
  void SetUp() override { s_.lastPositionTried = 20000 - 7; }
  Bytes bytes_ = Bytes(20000, 0x11);
};

// The search goes down from 19993 and stops at its first match, so 15000 wins over 12000. From
// such a start 11000 is the last position examined, and a balance at 10999 is missed.
TEST_F(ValueSearchTest, HighestMatchAtOrAbove11000Wins) {
  struct Case {
    std::vector<std::size_t> balances;
    std::int64_t found;  // 0: not found
  };
  const Case cases[] = {
      {{15000}, 15000}, {{12000, 15000}, 15000}, {{11000}, 11000}, {{10999, 5000}, 0}, {{}, 0},
  };
  for (const Case& c : cases) {
    Bytes bytes = bytes_;
    for (std::size_t at : c.balances) putBalance(bytes, at, 123456);
    save(bytes);
    restart();
    s_.lastPositionTried = 20000 - 7;
    m_.field = MoneyField::notFound();
    const BalanceSearch result = byValue(123456);
    SCOPED_TRACE(testing::PrintToString(c.balances));
    if (c.found > 0) {
      EXPECT_EQ(result, BalanceSearch::kFound);
      EXPECT_EQ(field(), c.found);
      EXPECT_EQ(s_.lastPositionTried, c.found);
      EXPECT_EQ(m_.storedBalance, 123456);
      EXPECT_EQ(lastShown(), c.found);
    } else {
      EXPECT_EQ(result, BalanceSearch::kNotFound);
      EXPECT_EQ(m_.field.state(), MoneyField::State::kNotFound);
      EXPECT_EQ(lastShown(), 11000);
    }
  }
}

// From 10500 the window starts one byte into the balance at 10499 and reads 00 00 00 11, which is
// not 77. The search does not go on to 10499 by itself.
TEST_F(ValueSearchTest, StartBelow11000ExaminesOnlyThatPosition) {
  putBalance(bytes_, 10499, 77);
  save(bytes_);
  s_.lastPositionTried = 10500;
  EXPECT_EQ(byValue(77), BalanceSearch::kNotFound);
  EXPECT_EQ(progress_.shown, std::vector<std::int64_t>{10500});
  s_.lastPositionTried = 10499;
  EXPECT_EQ(byValue(77), BalanceSearch::kFound);
  EXPECT_EQ(field(), 10499);
}

// kNoStart means that the search did not run, unlike kNotFound, so the start must stay as it was.
TEST_F(ValueSearchTest, StartAt10000OrLessExaminesNothing) {
  putBalance(bytes_, 9000, 77);
  save(bytes_);
  for (std::int64_t start : {10000, 0, -1}) {
    s_.lastPositionTried = start;
    EXPECT_EQ(byValue(77), BalanceSearch::kNoStart);
    EXPECT_EQ(s_.lastPositionTried, start);
    EXPECT_EQ(lastShown(), std::nullopt);
  }
}

// The window at 19999 holds 2C and three bytes past the end, which count as zeros and make 0x2C.
TEST_F(ValueSearchTest, WindowsPastTheEndCompareWithZeros) {
  bytes_.back() = 0x2C;
  save(bytes_);
  s_.lastPositionTried = 20000 - 1;
  EXPECT_EQ(byValue(0x2C), BalanceSearch::kFound);
  EXPECT_EQ(field(), 20000 - 1);
}

TEST_F(ValueSearchTest, BalancesOfZeroAndMinusOneAreFound) {
  for (std::int32_t balance : {0, -1}) {
    Bytes bytes = bytes_;
    putBalance(bytes, 14000, balance);
    save(bytes);
    s_.lastPositionTried = 20000 - 7;
    EXPECT_EQ(byValue(balance), BalanceSearch::kFound);
    EXPECT_EQ(field(), 14000) << balance;
  }
}

// The seed is fixed, so a failing round comes back on the next run. Results and shown positions
// must not depend on the block size.
TEST(MoneyLocatorBlocks, FindAndShowWhatTheRulesDoOnePositionAtATime) {
  std::mt19937 rng(8086);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // The length is given because the zero byte would end the string early. Markers and files share
  // these four values, which makes matches and near matches likely.
  const std::string alphabet("\x01\0#\x2C", 4);
  test::ScratchDir dir;
  for (int round = 0; round < 300; ++round) {
    TextTable table = test::sampleTable();
    table.moneyMarker.resize(static_cast<std::size_t>(pick(4)));
    for (char& c : table.moneyMarker) c = alphabet[static_cast<std::size_t>(pick(4))];
    // The short files try the cases near both ends; the long ones, 10000 to 11999 bytes, lie
    // around the limits of the value search.
    Bytes bytes(static_cast<std::size_t>(pick(4) == 0 ? pick(40) : 10000 + pick(2000)));
    // Long stretches of zeros, as in a save, and a few of the other bytes.
    for (auto& byte : bytes) {
      byte =
          pick(3) == 0 ? static_cast<std::uint8_t>(alphabet[static_cast<std::size_t>(pick(4))]) : 0;
    }
    test::writeFile(kSave, bytes);
    const std::size_t block = static_cast<std::size_t>(1 + pick(300));

    test::RuleState t;
    // An empty file must not reach the second pick, which would divide by zero.
    t.positions[1] = pick(3) == 0 || bytes.empty() ? -1 : pick(static_cast<int>(bytes.size()));
    SearchState s = test::searchStateOf(t);
    MoneyState m = test::moneyStateOf(t);
    test::ShownPositions blocks;
    std::vector<std::int64_t> oneByOne;
    SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
    findMoneyMarker(systemFileSystem(), kSave, table, s, m, blocks, block);
    test::referenceFindMoneyMarker(table, bytes, t, oneByOne);
    ASSERT_TRUE(test::sameState(s, m, t)) << "the marker scan";
    ASSERT_EQ(blocks.shown, oneByOne) << "the marker scan";
    if (m.field.found()) continue;
    // A balance that occurs somewhere, or one that hardly can.
    if (pick(2) == 0 && !bytes.empty()) {
      m.typedBalance = test::balanceAt(bytes, pick(static_cast<int>(bytes.size())));
    } else {
      m.typedBalance = static_cast<std::int32_t>(rng());
    }
    // Starts from 10000 to 12099 take in the refused 10000, the lower end 11000 and places past
    // the end of the file.
    if (pick(2) == 0) s.lastPositionTried = 10000 + pick(2100);
    t.lastTried = static_cast<std::int32_t>(s.lastPositionTried);
    t.typed = m.typedBalance;
    // Every place the search would stop at, the one it takes first.
    const std::size_t most = static_cast<std::size_t>(pick(5));
    const BalancePlaces every =
        findEveryBalance(systemFileSystem(), kSave, s, m.typedBalance, most, block);
    std::vector<std::int64_t> holding;
    std::vector<std::int64_t> tried;
    // The search again from below each place found, as far down as the
    // first one went.
    const std::int32_t floor = std::min(t.lastTried, 11000);
    // The reference leaves the place it found in left.lastTried, and the step down starts the next
    // search just below it. Without the floor, a match at 11000 would be followed by a search from
    // 10999, which examines that position too.
    for (test::RuleState left = t; left.lastTried >= floor; --left.lastTried) {
      if (test::referenceFindBalance(bytes, left, tried) != BalanceSearch::kFound) break;
      holding.push_back(left.lastTried);
    }
    EXPECT_EQ(every.count, holding.size()) << "every balance";
    holding.resize(std::min(holding.size(), most));
    EXPECT_EQ(every.positions, holding) << "every balance";
    EXPECT_EQ(findBalance(systemFileSystem(), kSave, s, m, blocks, block),
              test::referenceFindBalance(bytes, t, oneByOne));
    ASSERT_TRUE(test::sameState(s, m, t)) << "the value search";
    ASSERT_EQ(blocks.shown, oneByOne) << "the value search";
  }
}

// The single pass must leave the state that the two reference scans leave one after the other.
// Their order counts, because the marker scan starts from the lead hero's position.
TEST(MoneyLocatorBlocks, OnePassLeavesWhatTheLeadScanThenTheMarkerScanLeave) {
  std::mt19937 rng(1994);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string alphabet("\x01\0#K", 4);
  const auto text = [&](int length) {
    std::string t(static_cast<std::size_t>(length), ' ');
    for (char& c : t) c = alphabet[static_cast<std::size_t>(pick(4))];
    return t;
  };
  test::ScratchDir dir;
  for (int round = 0; round < 1500; ++round) {
    TextTable table = test::sampleTable();
    table.moneyMarker = text(pick(5));
    table.heroMarker = text(pick(3));
    // Now and then a lead key around the lead scan's margin.
    table.heroIds[0] = round % 8 == 0 ? text(28 + pick(4)) : text(pick(3));
    Bytes bytes(static_cast<std::size_t>(pick(6) == 0 ? pick(40) : 100 + pick(3000)));
    for (auto& byte : bytes) {
      byte =
          pick(4) == 0 ? static_cast<std::uint8_t>(alphabet[static_cast<std::size_t>(pick(4))]) : 0;
    }
    for (int plants = pick(4); plants > 0 && !bytes.empty(); --plants) {
      const std::string& what = pick(2) == 0 ? table.moneyMarker : heroSearchKey(table, 1);
      const auto at = static_cast<std::size_t>(pick(static_cast<int>(bytes.size())));
      // Cut at the end of the file: a three-byte needle at 98 of 100 bytes leaves its first two, a
      // match that must not count.
      test::putBytes(bytes, at, what.substr(0, bytes.size() - at));
    }
    test::writeFile(kSave, bytes);
    const std::size_t block = static_cast<std::size_t>(1 + pick(200));

    test::RuleState t;
    std::vector<std::int64_t> shown;
    test::referenceLeadScan(table, bytes, t, shown);
    test::referenceFindMoneyMarker(table, bytes, t, shown);
    SearchState s;
    MoneyState m;
    test::CheckedFileSystem files;
    SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
    EXPECT_EQ(findLeadHeroThenMoneyMarker(files, kSave, table, s, m, block), t.moneyKnown == 1);
    ASSERT_TRUE(test::sameState(s, m, t));
    // The pass down reads each block once, with the longer of the needles
    // behind it.
    const std::int64_t tail = static_cast<std::int64_t>(
        std::max(heroSearchKey(table, 1).size(), table.moneyMarker.size()));
    const std::int64_t blocks = std::ssize(bytes) / static_cast<std::int64_t>(block) + 1;
    // With 1000 bytes, blocks of 100 and a longest needle of 4, the bound is 1000 + 11 * 4 + 20 =
    // 1064, where two full passes would read about 2000. Long keys, empty markers and tiny files
    // are left out of this check.
    if (heroSearchKey(table, 1).size() < 30 && !table.moneyMarker.empty() && bytes.size() >= 30) {
      EXPECT_LE(files.bytesRead(), std::ssize(bytes) + blocks * tail + 20);
    }
  }
}

}  // namespace
}  // namespace dm
