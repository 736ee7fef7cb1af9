/*
 * Checks the two searches that find hero records in a save by their text key. The lead scan walks
 * backwards from 30 bytes before the end to find hero 1; findperson walks forwards from the
 * position after the anchor, recad[a], to find any hero. Both leave their result in SearchState,
 * where recad holds 0 for not searched and -1 for not found, and sp is where the search stopped.
 * The tests fix single cases first; the last one runs random saves through these block-reading
 * searches and through plain one-position-at-a-time models, and expects equal state and equal
 * screens.
 */
#include "savefile/hero_locator.h"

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
constexpr std::size_t kBlock = 7;

// A save of size zero bytes with the given texts at their positions.
Bytes saveWith(std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> at) {
  Bytes bytes(size, 0);
  for (const auto& [pos, text] : at) test::putBytes(bytes, pos, text);
  return bytes;
}

class HeroLocatorTest : public ::testing::Test {
 protected:
  // Has to come before lead and find, which read the save from the file and not from memory.
  void save(const Bytes& bytes) { test::writeFile(kSave, bytes); }
  void lead() { leadHeroScan(*con_, posixFileSystem(), lang_, kSave, s_, kBlock); }
  void find(int hero) { findperson(*con_, posixFileSystem(), lang_, kSave, s_, hero, kBlock); }
  // A new console and search state, as at the start of a run.
  void restart() {
    con_ = std::make_unique<ScriptedConsole>();
    s_ = SearchState();
  }
  const Screen& screen() const { return con_->screen(); }
  std::string key(int hero) const { return searchKey(lang_, hero); }
  // Whether the progress line shows text, in blue.
  bool progressShows(const std::string& text) const { return test::progressShows(screen(), text); }
  bool screenBlank() const { return test::screenBlank(screen()); }

  test::ScratchDir dir_;
  Ls lang_ = test::sampleTable();
  std::unique_ptr<ScriptedConsole> con_ = std::make_unique<ScriptedConsole>();
  SearchState s_;
};

TEST_F(HeroLocatorTest, KeyIsIdentifierThenHeroMarker) {
  EXPECT_EQ(key(1), "ID1_#HERO#");
  EXPECT_EQ(key(13), "ID13_#HERO#");
}

// The progress line is written after a miss, with the next position to try. A key at 570 matches
// at once and leaves the screen blank; a key at 500 is found after the miss at 501 has already
// shown 500. Not found and found at 0 both leave recad at 0, and sp tells them apart: -1 against
// 0.
TEST_F(HeroLocatorTest, LeadScanTakesTheLastKeyStartingThirtyBytesBeforeTheEnd) {
  struct Case {
    std::vector<std::size_t> keysAt;
    std::int32_t recad;
    std::int32_t sp;
    std::string progress;  // empty: the line is never written
  };
  // A 600-byte save and a 10-byte key: positions 570 down to 0 are tried.
  const Case cases[] = {
      {{100, 500}, 500, 500, "Hero1 at 500"},
      {{570}, 570, 570, ""},
      {{571}, 0, -1, "Hero1 at -1"},
      {{575}, 0, -1, "Hero1 at -1"},
      {{590}, 0, -1, "Hero1 at -1"},
      {{}, 0, -1, "Hero1 at -1"},
      {{0}, 0, 0, "Hero1 at 0"},
      {{0, 575}, 0, 0, "Hero1 at 0"},
  };
  for (const Case& c : cases) {
    Bytes bytes(600, 0);
    for (std::size_t at : c.keysAt) test::putBytes(bytes, at, key(1));
    save(bytes);
    restart();
    lead();
    SCOPED_TRACE(testing::Message() << "key at " << testing::PrintToString(c.keysAt));
    EXPECT_EQ(s_.recad[1], c.recad);
    EXPECT_EQ(s_.sp, c.sp);
    if (c.progress.empty()) {
      EXPECT_TRUE(screenBlank());
    } else {
      EXPECT_TRUE(progressShows(c.progress)) << test::trimmedRow(screen(), 2);
    }
  }
}

// The scan stops once a read has reached the end of the file. From 570 in a 600-byte save, a key
// of 30 bytes or more does just that, so after one miss the position drops to 569, is shown, and
// is not tried. A 29-byte key would end at 599 and the scan would go on.
TEST_F(HeroLocatorTest, LeadScanTriesOnlyTheFirstPositionForKeysOfThirtyBytesOrMore) {
  struct Case {
    std::size_t idLength;  // the key is six bytes longer
    std::size_t keyAt;
    std::int32_t recad;
  };
  const Case cases[] = {
      {24, 570, 570},                            // exactly 30 bytes, at the file size - 30
      {24, 569, 0},   {24, 0, 0}, {25, 569, 0},  // 31 bytes ending at the end of the file
      {25, 570, 0},                              // would run past the end
  };
  for (const Case& c : cases) {
    lang_.id[0] = std::string(c.idLength, 'K');
    Bytes bytes(600, 0);
    // Cuts the key to what is left of the file: 31 bytes at 570 become 30, a key that lacks its
    // last byte.
    test::putBytes(bytes, c.keyAt, key(1).substr(0, std::min(key(1).size(), 600 - c.keyAt)));
    save(bytes);
    restart();
    lead();
    SCOPED_TRACE(testing::Message() << c.idLength << " at " << c.keyAt);
    EXPECT_EQ(s_.recad[1], c.recad);
    if (c.recad == 0) {
      EXPECT_EQ(s_.sp, 569);
      EXPECT_TRUE(progressShows("Hero1 at 569"));
    } else {
      EXPECT_TRUE(screenBlank());
    }
  }
}

TEST_F(HeroLocatorTest, LeadScanTriesNothingInFilesShorterThanThirtyBytes) {
  for (std::size_t size : {0, 1, 29}) {
    save(Bytes(size, 0));
    restart();
    lead();
    EXPECT_EQ(s_.recad[1], 0);
    // The start position is already negative, -30, -29 and -1 here, so the loop does not run and
    // no progress is written.
    EXPECT_EQ(s_.sp, static_cast<std::int32_t>(size) - 30);
    EXPECT_TRUE(screenBlank());
  }
}

TEST_F(HeroLocatorTest, ForwardSearchFindsAKeyInTheLastBytesThatTheLeadScanMisses) {
  save(saveWith(600, {{575, key(1)}}));
  lead();
  ASSERT_EQ(s_.recad[1], 0);
  // The lead scan left 0 in recad[1], so this search starts at 1 and goes on to the last position
  // where the key fits, 590, well past the 570 where the lead scan began.
  find(1);
  EXPECT_EQ(s_.recad[1], 575);
  EXPECT_EQ(s_.a, 1);
  EXPECT_EQ(s_.sp, 575);
  EXPECT_TRUE(progressShows("Hero1 at 575"));
}

TEST_F(HeroLocatorTest, AfterTheLeadHeroIsNotFoundSearchesStartAtZero) {
  // Heroes 1 and 2 share a key, at 0. The lead scan records 0 there, "not
  // searched yet"; findperson(1) starts at 1 and fails; findperson(2) then
  // starts at 0, records 0, and the one step from -1 makes hero 2 the anchor.
  lang_.id[1] = lang_.id[0];
  save(saveWith(600, {{0, key(1)}}));
  lead();
  EXPECT_EQ(s_.recad[1], 0);
  find(1);
  EXPECT_EQ(s_.recad[1], -1);
  // The last position at which the 10-byte key fits in 600 bytes.
  EXPECT_EQ(s_.sp, 590);
  EXPECT_TRUE(progressShows("Hero1 at 590"));
  find(2);
  EXPECT_EQ(s_.recad[2], 0);
  EXPECT_EQ(s_.a, 2);
  EXPECT_EQ(s_.sp, 0);
  EXPECT_TRUE(progressShows("Hero2 at 0"));
}

// The anchor decides where the next search starts. At a distance of 1499 hero 2 becomes the
// anchor, so the search for hero 3 starts at 1600 and misses the key at 150. At 1500 hero 1 stays
// the anchor, and the search from 101 finds it.
TEST_F(HeroLocatorTest, AHeroFoundCloserThan1500BytesBecomesTheAnchor) {
  struct Case {
    std::size_t distance;
    std::int16_t anchor;
    std::int32_t hero3;  // a later search for hero 3, whose key is at 150
  };
  const Case cases[] = {{1499, 2, -1}, {1500, 1, 150}};
  for (const Case& c : cases) {
    save(saveWith(4000, {{100, key(1)}, {100 + c.distance, key(2)}, {150, key(3)}}));
    restart();
    s_.recad[1] = 100;
    find(2);
    EXPECT_EQ(s_.recad[2], static_cast<std::int32_t>(100 + c.distance));
    EXPECT_EQ(s_.a, c.anchor) << c.distance;
    find(3);
    EXPECT_EQ(s_.recad[3], c.hero3) << c.distance;
  }
}

TEST_F(HeroLocatorTest, AKeyOnlyBeforeTheAnchorIsNotFound) {
  save(saveWith(2000, {{500, key(2)}, {1000, key(1)}}));
  lead();
  ASSERT_EQ(s_.recad[1], 1000);
  find(2);
  EXPECT_EQ(s_.recad[2], -1);
  EXPECT_EQ(s_.a, 1);
  // The search does not wrap round to the start: it goes from 1001 to the last position where the
  // key fits, and hero 2's key at 500 stays unseen.
  EXPECT_EQ(s_.sp, 2000 - 10);
  EXPECT_TRUE(progressShows("Hero2 at 1990"));
}

TEST_F(HeroLocatorTest, EmptyIdentifierSearchesForTheMarkerAlone) {
  lang_.id[1].clear();
  save(saveWith(600, {{100, key(1)}}));
  s_.recad[1] = 100;
  find(2);
  // "ID1_" takes the four bytes from 100 to 103, so the marker starts at 104.
  EXPECT_EQ(s_.recad[2], 104);  // the marker inside hero 1's key
}

// An empty key equals an empty read. The lead scan stops at 570 before it writes any progress,
// while the forward search steps to 571, matches, and writes progress after the match too.
TEST_F(HeroLocatorTest, EmptyKeyMatchesAtTheFirstPositionTried) {
  lang_.id[0].clear();
  lang_.id[1].clear();
  lang_.marker[0].clear();
  save(Bytes(600, 0));
  lead();
  EXPECT_EQ(s_.recad[1], 570);
  EXPECT_TRUE(screenBlank());
  find(2);
  EXPECT_EQ(s_.recad[2], 571);
  EXPECT_EQ(s_.sp, 571);
  EXPECT_TRUE(progressShows("Hero2 at 571"));
}

TEST_F(HeroLocatorTest, ForwardSearchInAnEmptyFileTriesNothing) {
  save({});
  lead();
  EXPECT_EQ(s_.recad[1], 0);
  s_.recad[1] = 40;
  find(2);
  EXPECT_EQ(s_.recad[2], -1);
  // No step was taken, so sp is the anchor's own position. The text colour is set all the same,
  // before the loop is entered.
  EXPECT_EQ(s_.sp, 40);
  EXPECT_TRUE(screenBlank());
  EXPECT_EQ(screen().textColour(), 1);
}

TEST_F(HeroLocatorTest, ForwardSearchNearTheEndTriesOnlyOnePosition) {
  // Fewer than L + 1 bytes from the anchor on: one position, that cannot match.
  save(saveWith(600, {{591, "ID2_#HERO"}}));
  s_.recad[1] = 590;
  find(2);
  EXPECT_EQ(s_.recad[2], -1);
  EXPECT_EQ(s_.sp, 591);
  EXPECT_TRUE(progressShows("Hero2 at 591"));
}

TEST_F(HeroLocatorTest, ForwardSearchClearsTheScreenFirst) {
  save(saveWith(600, {{300, key(4)}}));
  // Row 20 is away from the progress line, so what is written here would stay if the search did
  // not clear the whole screen.
  con_->moveCursor(1, 20);
  con_->write("left over");
  find(4);
  EXPECT_EQ(test::trimmedRow(screen(), 20), "");
  EXPECT_TRUE(progressShows("Hero4 at 300"));
}

// The searches as the game's tool ran them: one position at a time, reading
// the key's bytes one by one and writing the progress line each time.
class OneByOneFile {
 public:
  // Keeps a reference, so the bytes have to outlive this object.
  explicit OneByOneFile(const Bytes& bytes) : bytes_(bytes) {}
  // True as soon as a read has taken the last byte, without an attempt to read beyond it; in an
  // empty file it is true from the start.
  bool eof() const { return pos_ >= std::ssize(bytes_); }
  // Near the end it returns fewer than n bytes, which cannot equal a full key. The position left
  // behind is what eof tests, so each call also decides whether the caller's loop goes on.
  std::string readAt(std::int64_t p, std::size_t n) {
    pos_ = p;
    std::string got;
    for (std::size_t k = 0; k < n; ++k) {
      if (pos_ < 0 || pos_ >= std::ssize(bytes_)) continue;
      got.push_back(static_cast<char>(bytes_[static_cast<std::size_t>(pos_++)]));
    }
    return got;
  }

 private:
  const Bytes& bytes_;
  std::int64_t pos_ = 0;
};

void oneByOneLeadScan(Console& con, const Ls& lang, const Bytes& bytes, SearchState& s) {
  OneByOneFile file(bytes);
  ProgressLine progress(con, lang.name[0] + lang.searchforper);
  const std::string key = searchKey(lang, 1);
  std::int64_t p = std::ssize(bytes) - 30;
  while (!file.eof() && p >= 0) {
    // The match is tested before the step down and the progress line, so the position found is not
    // written again.
    if (file.readAt(p, key.size()) == key) {
      s.recad[1] = static_cast<std::int32_t>(p);
      break;
    }
    --p;
    progress.show(p);
  }
  s.sp = static_cast<std::int32_t>(p);
}

void oneByOneFindperson(Console& con, const Ls& lang, const Bytes& bytes, SearchState& s, int b) {
  OneByOneFile file(bytes);
  // Read before recad[b] is set to -1. When b is the anchor itself, the other order would start
  // the search at 0 and not at the position after the old one.
  std::int64_t p = s.recad[s.a];
  con.clearScreen();
  const std::string key = searchKey(lang, b);
  s.recad[b] = -1;
  con.setTextColour(1);
  ProgressLine progress(con, lang.name[b - 1] + lang.searchforper);
  while (!file.eof() && s.recad[b] < 0) {
    ++p;
    if (file.readAt(p, key.size()) == key) {
      s.recad[b] = static_cast<std::int32_t>(p);
      // With b as the anchor the difference is 0, so it stays the anchor. With an anchor that was
      // not found, at -1, a key at 0 is a distance of 1.
      if (s.recad[b] - s.recad[s.a] < 1500) s.a = static_cast<std::int16_t>(b);
    }
    progress.show(p);
  }
  s.sp = static_cast<std::int32_t>(p);
}

TEST(HeroLocatorBlocks, ShowAndFindWhatOneByOneSearchesDo) {
  // A fixed seed and a plain remainder give the same rounds on every run and with every standard
  // library; the standard's distributions do not promise that.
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
    Ls lang = test::sampleTable();
    lang.marker[0] = text(3);
    // Every tenth round allows identifiers of up to 30 bytes, so that some keys reach the length
    // at which the lead scan tries a single position.
    for (auto& id : lang.id) id = text(round % 10 == 0 ? 30 : 3);
    // A third of the saves are under 40 bytes, around the 30 the lead scan needs; the others can
    // be long enough to separate heroes by 1500 bytes or more.
    Bytes bytes(static_cast<std::size_t>(pick(3) == 0 ? pick(40) : pick(2500)));
    for (auto& byte : bytes)
      byte = static_cast<std::uint8_t>(alphabet[static_cast<std::size_t>(pick(4))]);
    test::writeFile(kSave, bytes);
    const std::size_t block = static_cast<std::size_t>(1 + pick(40));

    ScriptedConsole blocks;
    ScriptedConsole oneByOne;
    blocks.setRefreshEvery(pick(4));
    SearchState s;
    SearchState t;
    SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
    leadHeroScan(blocks, posixFileSystem(), lang, kSave, s, block);
    oneByOneLeadScan(oneByOne, lang, bytes, t);
    // Records differences in state with EXPECT and returns whether the screens agree, because
    // ASSERT cannot be used in a function that returns a value. The caller's ASSERT then ends the
    // test at the first round whose screens differ.
    auto same = [&](const char* after) {
      EXPECT_EQ(s.recad, t.recad) << after;
      EXPECT_EQ(s.a, t.a) << after;
      EXPECT_EQ(s.sp, t.sp) << after;
      return blocks.screen() == oneByOne.screen();
    };
    ASSERT_TRUE(same("the lead scan"));
    for (int search = 0; search < 6; ++search) {
      // The driver searches only for heroes not searched for yet.
      const int hero = 1 + pick(kHeroes);
      if (s.recad[hero] != 0) continue;
      findperson(blocks, posixFileSystem(), lang, kSave, s, hero, block);
      oneByOneFindperson(oneByOne, lang, bytes, t, hero);
      ASSERT_TRUE(same("findperson"));
    }
  }
}

}  // namespace
}  // namespace dm
