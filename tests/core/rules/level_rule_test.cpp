/*
 * Checks the rule that turns a hero's experience into a level, a next-level threshold and skill
 * points. A test sets the values read, then applies the rule to one experience after another on
 * the same hero and level state, so whatever one call leaves unchanged is still there for the
 * next. Points are computed from the read half of the hero, and results go to the edited half and
 * the level state.
 */
#include "core/rules/level_rule.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace dm {
namespace {

// Thresholds 1000, 2000, ... 13000; hero 3 gains 3 points a level.
class LevelRuleTest : public ::testing::Test {
 protected:
  // Replaces only the edited experience before applying the rule; the tests of an unmatched
  // experience depend on the rest being left over from the previous call.
  void derive(std::int32_t experience) {
    hero_.edited.experience = experience;
    applyLevelRule(table_, 3, hero_, level_);
  }

  TextTable table_ = test::sampleTable();
  HeroEdit hero_;
  LevelState level_;
};

TEST_F(LevelRuleTest, IntervalsAndTheirBounds) {
  const struct {
    std::int32_t experience;
    int level;
    std::int32_t nextLevelAt;
  } cases[] = {
      {1000, 2, 2000},    {1999, 2, 2000},    {2000, 3, 3000},
      {12000, 13, 13000}, {12999, 13, 13000}, {5500, 6, 6000},
  };
  // The edited level needs no start value here, since each experience below lies in an interval
  // and overwrites it.
  hero_.read.level = 2;
  hero_.read.skillPoints = 10;
  for (const auto& c : cases) {
    derive(c.experience);
    EXPECT_EQ(hero_.edited.level, c.level) << c.experience;
    EXPECT_EQ(level_.nextLevelAt, c.nextLevelAt) << c.experience;
    EXPECT_EQ(hero_.edited.skillPoints, 10 + (c.level - 2) * 3) << c.experience;
  }
}

TEST_F(LevelRuleTest, NoMatchKeepsLevelAndNextExperience) {
  // Both halves start at 4: without a match the edited level is kept, and the points are counted
  // from the level read.
  hero_.read.level = hero_.edited.level = 4;
  derive(999);
  EXPECT_EQ(level_.nextLevelAt, 0);  // nothing has matched in this run yet
  EXPECT_EQ(hero_.edited.level, 4);
  derive(7000);
  derive(13000);  // at the top threshold: no interval
  EXPECT_EQ(hero_.edited.level, 8);
  EXPECT_EQ(level_.nextLevelAt, 8000);
  EXPECT_EQ(hero_.edited.skillPoints, 12);  // points follow the kept level
  derive(3500);                             // back into an interval: level and points return
  EXPECT_EQ(hero_.edited.level, 4);
  EXPECT_EQ(hero_.edited.skillPoints, 0);
}

TEST_F(LevelRuleTest, PointsComeFromTheLoadedValuesAndMayGoNegative) {
  hero_.read.level = hero_.edited.level = 5;
  hero_.read.skillPoints = 1;
  derive(3000);  // one level below
  // Level 4 against the 5 read gives 1 - 3 = -2; adding to the edited points instead would give -5
  // on the second call.
  EXPECT_EQ(hero_.edited.skillPoints, -2);
  derive(3000);  // never accumulates
  EXPECT_EQ(hero_.edited.skillPoints, -2);
  EXPECT_EQ(level_.pointsGained, -3);
}

TEST_F(LevelRuleTest, LastMatchingIntervalWinsInAnUnsortedTable) {
  table_.levelThresholds = {0, 100000, 0, 100000, 0, 100000, 0, 100000, 0, 100000, 0, 100000, 0};
  derive(50);
  // The matching intervals start at even indexes up to 10, and the level is the start index plus
  // 2.
  EXPECT_EQ(hero_.edited.level, 12);
  EXPECT_EQ(level_.nextLevelAt, 100000);
}

TEST_F(LevelRuleTest, PointArithmeticWrapsAtSixteenBits) {
  table_.pointsPerLevel[2] = 30000;
  hero_.read.level = hero_.edited.level = 1;
  hero_.read.skillPoints = 0;
  derive(2000);  // two levels up: 60000 wraps
  EXPECT_EQ(hero_.edited.skillPoints, static_cast<std::int16_t>(60000));
}

}  // namespace
}  // namespace dm
