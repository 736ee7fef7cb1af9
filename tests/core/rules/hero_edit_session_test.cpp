/*
 * Drives an edit session for one hero through changes of experience and attributes and checks what
 * the session derives from them: level, next-level threshold and skill points. A test fills the
 * record as if it came from a save, opens a session on it, sets fields by name and compares the
 * edited record with the one read. What outlives a single hero, the next-level value and the
 * granted talent, passes to a later session through the carry.
 */
#include "core/rules/hero_edit_session.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace dm {
namespace {

// The lookup result is dereferenced unchecked, so the name must be one the field table holds.
const HeroField& field(std::string_view name) { return *heroFieldNamed(name); }

// Thresholds 1000, 2000, ... 13000; hero 3 gains 3 points a level.
class HeroEditSessionTest : public ::testing::Test {
 protected:
  // Builds a new session for hero 3 from the present contents of the fixture, so a test changes
  // table_ and read_ before calling this.
  HeroEditSession open(const EditCarry& carry = {}) { return {table_, 3, read_, carry}; }

  TextTable table_ = test::sampleTable();
  HeroRecord read_;
};

TEST_F(HeroEditSessionTest, TheLevelFollowsTheExperienceIntervalByInterval) {
  const struct {
    std::int32_t experience;
    int level;
    std::int32_t nextLevelAt;
  } cases[] = {
      {1000, 2, 2000},    {1999, 2, 2000},    {2000, 3, 3000},
      {12000, 13, 13000}, {12999, 13, 13000}, {5500, 6, 6000},
  };
  read_.level = 2;
  read_.skillPoints = 10;
  read_.experience = 1500;
  HeroEditSession session = open();
  for (const auto& c : cases) {
    session.set(field("experience"), c.experience);
    EXPECT_EQ(session.edited().level, c.level) << c.experience;
    EXPECT_EQ(session.nextLevelAt(), c.nextLevelAt) << c.experience;
    EXPECT_EQ(session.editedValue(field("next-level")), c.nextLevelAt) << c.experience;
    // Points are the 10 read plus 3 for each level above the 2 read: 5500 gives level 6, so 10 + 4
    // * 3 = 22.
    EXPECT_EQ(session.edited().skillPoints, 10 + (c.level - 2) * 3) << c.experience;
  }
}

TEST_F(HeroEditSessionTest, AnExperienceInNoIntervalKeepsLevelAndNextExperience) {
  read_.level = 4;
  read_.experience = 999;
  HeroEditSession session = open();
  EXPECT_EQ(session.nextLevelAt(), 0);  // nothing has matched in this run yet
  EXPECT_EQ(session.edited().level, 4);
  session.set(field("experience"), 7000);
  session.set(field("experience"), 13000);  // at the top threshold: no interval
  // 13000 ends the last interval and starts none, so level 8 and threshold 8000 stay from the 7000
  // set before it.
  EXPECT_EQ(session.edited().level, 8);
  EXPECT_EQ(session.nextLevelAt(), 8000);
  EXPECT_EQ(session.edited().skillPoints, 12);  // points follow the kept level
  session.set(field("experience"), 3500);       // back into an interval
  EXPECT_EQ(session.edited().level, 4);
  EXPECT_EQ(session.edited().skillPoints, 0);
}

TEST_F(HeroEditSessionTest, TheNextLevelOfAnEarlierHeroCarriesOver) {
  read_.experience = 50;  // below every threshold
  // Without a match the 7000 handed in stays; 2500 below does match and replaces it with 3000,
  // which the session then hands on.
  EXPECT_EQ(open({0, 7000}).nextLevelAt(), 7000);
  read_.experience = 2500;
  HeroEditSession session = open({0, 7000});
  EXPECT_EQ(session.nextLevelAt(), 3000);
  EXPECT_EQ(session.carry(), (EditCarry{0, 3000}));
}

TEST_F(HeroEditSessionTest, PointsComeFromTheValuesReadAndMayGoNegative) {
  read_.level = 5;
  read_.skillPoints = 1;
  read_.experience = 4500;
  HeroEditSession session = open();
  session.set(field("experience"), 3000);  // one level below
  // 3000 starts the interval of level 4, so the points are 1 + (4 - 5) * 3 = -2.
  EXPECT_EQ(session.edited().skillPoints, -2);
  EXPECT_EQ(session.pointsGained(), -3);
  session.set(field("experience"), 3000);  // never accumulates
  EXPECT_EQ(session.edited().skillPoints, -2);
}

TEST_F(HeroEditSessionTest, TheLastMatchingIntervalWinsInAnUnsortedTable) {
  // 50 lies in the pairs that run from 0 to 100000; the pairs between them run backwards and hold
  // nothing. The last match starts at index 10 and gives level 12, where stopping at the first
  // would give level 2.
  table_.levelThresholds = {0, 100000, 0, 100000, 0, 100000, 0, 100000, 0, 100000, 0, 100000, 0};
  read_.experience = 50;
  EXPECT_EQ(open().edited().level, 12);
  EXPECT_EQ(open().nextLevelAt(), 100000);
}

TEST_F(HeroEditSessionTest, PointArithmeticWrapsAtSixteenBits) {
  table_.pointsPerLevel[2] = 30000;
  read_.level = 1;
  read_.experience = 2000;  // two levels up: 60000 wraps
  // As a signed 16-bit value this is 60000 - 65536 = -5536.
  EXPECT_EQ(open().edited().skillPoints, static_cast<std::int16_t>(60000));
}

TEST_F(HeroEditSessionTest, AMainAttributeTakesItsCurrentValueAlong) {
  read_.life = 10;
  read_.currentLife = 4;
  read_.spellResist = 3;
  HeroEditSession session = open();
  session.set(field("life"), 120);
  session.set(field("spell-resist"), 40);
  EXPECT_EQ(session.edited().life, 120);
  // Setting life replaces the current life as well, here 4 by 120, while the record read keeps its
  // own values.
  EXPECT_EQ(session.edited().currentLife, 120);
  EXPECT_EQ(session.edited().spellResist, 40);
  EXPECT_EQ(session.read().life, 10);
  EXPECT_EQ(session.readValue(field("life")), 10);
  EXPECT_THROW(session.set(field("life"), 256), std::out_of_range);
  EXPECT_THROW(session.set(field("level"), 3), std::out_of_range);  // derived, never set
}

TEST_F(HeroEditSessionTest, RestoreBringsBackEveryValueReadAndTheDerivedOnes) {
  read_.level = 3;
  read_.experience = 2500;
  read_.skillPoints = 7;
  HeroEditSession session = open();
  // Taken after opening, when the level rule has already run, because restore has to return to the
  // derived values too.
  const HeroRecord opened = session.edited();
  session.set(field("life"), 99);
  session.set(field("experience"), 9000);
  session.restore();
  EXPECT_EQ(session.edited(), opened);
  EXPECT_EQ(session.nextLevelAt(), 3000);
}

// The grant changes the record read as well as the edited one, so going back to the values read
// keeps it. The carry then brings it into a session whose own record has no talent.
TEST_F(HeroEditSessionTest, TheTalentIsGrantedForThisAndEveryLaterHero) {
  HeroEditSession session = open();
  EXPECT_EQ(session.read().talent, 0);
  session.grantTalent();
  EXPECT_EQ(session.read().talent, kTalentGranted);
  EXPECT_EQ(session.edited().talent, kTalentGranted);
  session.restore();  // Space does not take it back
  EXPECT_EQ(session.edited().talent, kTalentGranted);
  read_.talent = 0;  // the save never holds it
  const HeroEditSession next = open(session.carry());
  EXPECT_EQ(next.read().talent, kTalentGranted);
  EXPECT_EQ(next.edited().talent, kTalentGranted);
}

}  // namespace
}  // namespace dm
