#include "core/savefile/hero_locator.h"

#include <gtest/gtest.h>

#include <random>

#include "support/fixtures.h"
#include "support/reference_searches.h"

namespace dm {
namespace {

using test::Bytes;
using State = HeroPosition::State;

const std::string kSave = "save0.sav";
// Small, so that every test crosses block boundaries.
constexpr std::size_t kBlock = 7;

// A save of size zero bytes with the given texts at their positions.
Bytes saveWith(std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> at) {
  Bytes bytes(size, 0);
  for (const auto& [pos, text] : at) test::putBytes(bytes, pos, text);
  return bytes;
}

class HeroLocatorTest : public ::testing::Test {
 protected:
  void save(const Bytes& bytes) { test::writeFile(kSave, bytes); }
  void lead() { findLeadHero(systemFileSystem(), kSave, table_, s_, progress_, kBlock); }
  void find(int hero) { findHero(systemFileSystem(), kSave, table_, s_, hero, progress_, kBlock); }
  // A new search state, as at the start of a run.
  void restart() {
    s_ = SearchState();
    progress_.shown.clear();
  }
  std::string key(int hero) const { return heroSearchKey(table_, hero); }
  // The last position the progress line shows; none when it never was written.
  std::optional<std::int64_t> lastShown() const {
    if (progress_.shown.empty()) return std::nullopt;
    return progress_.shown.back();
  }
  State state(int hero) const { return s_.hero(hero).state(); }
  std::int64_t position(int hero) const { return s_.hero(hero).position(); }

  test::ScratchDir dir_;
  TextTable table_ = test::sampleTable();
  test::ShownPositions progress_;
  SearchState s_;
};

TEST_F(HeroLocatorTest, KeyIsIdentifierThenHeroMarker) {
  EXPECT_EQ(key(1), "ID1_#HERO#");
  EXPECT_EQ(key(13), "ID13_#HERO#");
}

TEST_F(HeroLocatorTest, LeadScanTakesTheLastKeyStartingThirtyBytesBeforeTheEnd) {
  struct Case {
    std::vector<std::size_t> keysAt;
    State state;
    std::int64_t position;
    std::int64_t lastTried;
    std::optional<std::int64_t> shown;  // none: the line is never written
  };
  // A 600-byte save and a 10-byte key: positions 570 down to 0 are tried. A
  // key at 0 is recorded as not searched.
  const Case cases[] = {
      {{100, 500}, State::kFound, 500, 500, 500}, {{570}, State::kFound, 570, 570, std::nullopt},
      {{571}, State::kNotSearched, 0, -1, -1},    {{575}, State::kNotSearched, 0, -1, -1},
      {{590}, State::kNotSearched, 0, -1, -1},    {{}, State::kNotSearched, 0, -1, -1},
      {{0}, State::kNotSearched, 0, 0, 0},        {{0, 575}, State::kNotSearched, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Bytes bytes(600, 0);
    for (std::size_t at : c.keysAt) test::putBytes(bytes, at, key(1));
    save(bytes);
    restart();
    lead();
    SCOPED_TRACE(testing::Message() << "key at " << testing::PrintToString(c.keysAt));
    EXPECT_EQ(state(1), c.state);
    EXPECT_EQ(position(1), c.position);
    EXPECT_EQ(s_.lastPositionTried, c.lastTried);
    EXPECT_EQ(lastShown(), c.shown);
  }
}

TEST_F(HeroLocatorTest, LeadScanTriesOnlyTheFirstPositionForKeysOfThirtyBytesOrMore) {
  struct Case {
    std::size_t idLength;  // the key is six bytes longer
    std::size_t keyAt;
    bool found;
  };
  const Case cases[] = {
      {24, 570, true},  // exactly 30 bytes, at the file size - 30
      {24, 569, false}, {24, 0, false}, {25, 569, false},  // 31 bytes ending at the end of the file
      {25, 570, false},                                    // would run past the end
  };
  for (const Case& c : cases) {
    table_.heroIds[0] = std::string(c.idLength, 'K');
    Bytes bytes(600, 0);
    test::putBytes(bytes, c.keyAt, key(1).substr(0, std::min(key(1).size(), 600 - c.keyAt)));
    save(bytes);
    restart();
    lead();
    SCOPED_TRACE(testing::Message() << c.idLength << " at " << c.keyAt);
    EXPECT_EQ(s_.hero(1).found(), c.found);
    if (c.found) {
      EXPECT_EQ(position(1), 570);
      EXPECT_EQ(lastShown(), std::nullopt);
    } else {
      EXPECT_EQ(s_.lastPositionTried, 569);
      EXPECT_EQ(progress_.shown, std::vector<std::int64_t>{569});
    }
  }
}

TEST_F(HeroLocatorTest, LeadScanTriesNothingInFilesShorterThanThirtyBytes) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{29}}) {
    save(Bytes(size, 0));
    restart();
    lead();
    EXPECT_FALSE(s_.hero(1).searched());
    EXPECT_EQ(s_.lastPositionTried, static_cast<std::int64_t>(size) - 30);
    EXPECT_EQ(lastShown(), std::nullopt);
  }
}

TEST_F(HeroLocatorTest, ForwardSearchFindsAKeyInTheLastBytesThatTheLeadScanMisses) {
  save(saveWith(600, {{575, key(1)}}));
  lead();
  ASSERT_FALSE(s_.hero(1).searched());
  EXPECT_EQ(findHero(systemFileSystem(), kSave, table_, s_, 1, progress_, kBlock),
            HeroPosition::foundAt(575));
  EXPECT_EQ(position(1), 575);
  EXPECT_EQ(s_.anchorHero, 1);
  EXPECT_EQ(s_.lastPositionTried, 575);
  EXPECT_EQ(lastShown(), 575);
}

TEST_F(HeroLocatorTest, AfterTheLeadHeroIsNotFoundSearchesStartAtZero) {
  // Heroes 1 and 2 share a key, at 0. The lead scan records it as not
  // searched; findHero(1) starts at 1 and fails; findHero(2) then starts at
  // 0, records "not searched" again, and the one step from -1 makes hero 2
  // the anchor.
  table_.heroIds[1] = table_.heroIds[0];
  save(saveWith(600, {{0, key(1)}}));
  lead();
  EXPECT_EQ(state(1), State::kNotSearched);
  find(1);
  EXPECT_EQ(state(1), State::kNotFound);
  EXPECT_EQ(s_.lastPositionTried, 590);
  EXPECT_EQ(lastShown(), 590);
  find(2);
  EXPECT_EQ(state(2), State::kNotSearched);
  EXPECT_EQ(s_.anchorHero, 2);
  EXPECT_EQ(s_.lastPositionTried, 0);
  EXPECT_EQ(lastShown(), 0);
}

TEST_F(HeroLocatorTest, AHeroFoundCloserThan1500BytesBecomesTheAnchor) {
  struct Case {
    std::size_t distance;
    int anchor;
    HeroPosition hero3;  // a later search for hero 3, whose key is at 150
  };
  const Case cases[] = {{1499, 2, HeroPosition::notFound()}, {1500, 1, HeroPosition::foundAt(150)}};
  for (const Case& c : cases) {
    save(saveWith(4000, {{100, key(1)}, {100 + c.distance, key(2)}, {150, key(3)}}));
    restart();
    s_.hero(1) = HeroPosition::foundAt(100);
    find(2);
    EXPECT_EQ(position(2), static_cast<std::int64_t>(100 + c.distance));
    EXPECT_EQ(s_.anchorHero, c.anchor) << c.distance;
    find(3);
    EXPECT_EQ(s_.hero(3), c.hero3) << c.distance;
  }
}

TEST_F(HeroLocatorTest, AKeyOnlyBeforeTheAnchorIsNotFound) {
  save(saveWith(2000, {{500, key(2)}, {1000, key(1)}}));
  lead();
  ASSERT_EQ(position(1), 1000);
  find(2);
  EXPECT_EQ(state(2), State::kNotFound);
  EXPECT_EQ(s_.anchorHero, 1);
  EXPECT_EQ(s_.lastPositionTried, 2000 - 10);
  EXPECT_EQ(lastShown(), 1990);
}

TEST_F(HeroLocatorTest, EmptyIdentifierSearchesForTheMarkerAlone) {
  table_.heroIds[1].clear();
  save(saveWith(600, {{100, key(1)}}));
  s_.hero(1) = HeroPosition::foundAt(100);
  find(2);
  EXPECT_EQ(position(2), 104);  // the marker inside hero 1's key
}

TEST_F(HeroLocatorTest, EmptyKeyMatchesAtTheFirstPositionTried) {
  table_.heroIds[0].clear();
  table_.heroIds[1].clear();
  table_.heroMarker.clear();
  save(Bytes(600, 0));
  lead();
  EXPECT_EQ(position(1), 570);
  EXPECT_EQ(lastShown(), std::nullopt);
  find(2);
  EXPECT_EQ(position(2), 571);
  EXPECT_EQ(s_.lastPositionTried, 571);
  EXPECT_EQ(progress_.shown, std::vector<std::int64_t>{571});
}

TEST_F(HeroLocatorTest, ForwardSearchInAnEmptyFileTriesNothing) {
  save({});
  lead();
  EXPECT_FALSE(s_.hero(1).searched());
  s_.hero(1) = HeroPosition::foundAt(40);
  find(2);
  EXPECT_EQ(state(2), State::kNotFound);
  EXPECT_EQ(s_.lastPositionTried, 40);
  EXPECT_EQ(lastShown(), std::nullopt);
}

TEST_F(HeroLocatorTest, ForwardSearchNearTheEndTriesOnlyOnePosition) {
  // Fewer than L + 1 bytes from the anchor on: one position, that cannot match.
  save(saveWith(600, {{591, "ID2_#HERO"}}));
  s_.hero(1) = HeroPosition::foundAt(590);
  find(2);
  EXPECT_EQ(state(2), State::kNotFound);
  EXPECT_EQ(s_.lastPositionTried, 591);
  EXPECT_EQ(progress_.shown, std::vector<std::int64_t>{591});
}

TEST(HeroLocatorBlocks, FindAndShowWhatTheRulesDoOnePositionAtATime) {
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Few byte values, so that keys occur often and overlap.
  const std::string alphabet("ab\0#", 4);
  auto text = [&](int maxLength) {
    std::string t(static_cast<std::size_t>(pick(maxLength + 1)), ' ');
    for (char& c : t) c = alphabet[static_cast<std::size_t>(pick(4))];
    return t;
  };
  test::ScratchDir dir;
  for (int round = 0; round < 400; ++round) {
    TextTable table = test::sampleTable();
    table.heroMarker = text(3);
    for (auto& id : table.heroIds) id = text(round % 10 == 0 ? 30 : 3);
    Bytes bytes(static_cast<std::size_t>(pick(3) == 0 ? pick(40) : pick(2500)));
    for (auto& byte : bytes) {
      byte = static_cast<std::uint8_t>(alphabet[static_cast<std::size_t>(pick(4))]);
    }
    test::writeFile(kSave, bytes);
    const std::size_t block = static_cast<std::size_t>(1 + pick(40));

    SearchState s;
    MoneyState money;
    test::RuleState t;
    test::ShownPositions blocks;
    std::vector<std::int64_t> oneByOne;
    SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
    findLeadHero(systemFileSystem(), kSave, table, s, blocks, block);
    test::referenceLeadScan(table, bytes, t, oneByOne);
    ASSERT_TRUE(test::sameState(s, money, t)) << "the lead scan";
    ASSERT_EQ(blocks.shown, oneByOne) << "the lead scan";
    for (int search = 0; search < 6; ++search) {
      // The driver searches only for heroes not searched for yet.
      const int hero = 1 + pick(kHeroes);
      if (s.hero(hero).searched()) continue;
      findHero(systemFileSystem(), kSave, table, s, hero, blocks, block);
      test::referenceFindHero(table, bytes, t, hero, oneByOne);
      ASSERT_TRUE(test::sameState(s, money, t)) << "findHero";
      ASSERT_EQ(blocks.shown, oneByOne) << "findHero";
    }
  }
}

}  // namespace
}  // namespace dm
