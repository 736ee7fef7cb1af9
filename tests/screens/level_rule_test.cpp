#include "screens/level_rule.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace dm {
namespace {

// Thresholds 1000, 2000, ... 13000; hero 3 gains 3 points a level.
class LevelRuleTest : public ::testing::Test {
 protected:
  void derive(std::int32_t exp) {
    block_.newcrecord.exp = exp;
    levelrule(lang_, 3, block_, level_);
  }

  Ls lang_ = test::sampleTable();
  HeroBlock block_;
  LevelState level_;
};

TEST_F(LevelRuleTest, IntervalsAndTheirBounds) {
  const struct {
    std::int32_t exp;
    int lev;
    std::int32_t ne;
  } cases[] = {
      {1000, 2, 2000},    {1999, 2, 2000},    {2000, 3, 3000},
      {12000, 13, 13000}, {12999, 13, 13000}, {5500, 6, 6000},
  };
  block_.crecord.lev = 2;
  block_.crecord.pts = 10;
  for (const auto& c : cases) {
    derive(c.exp);
    EXPECT_EQ(block_.newcrecord.lev, c.lev) << c.exp;
    EXPECT_EQ(level_.ne, c.ne) << c.exp;
    EXPECT_EQ(block_.newcrecord.pts, 10 + (c.lev - 2) * 3) << c.exp;
  }
}

TEST_F(LevelRuleTest, NoMatchKeepsLevelAndNextExperience) {
  block_.crecord.lev = block_.newcrecord.lev = 4;
  derive(999);
  EXPECT_EQ(level_.ne, 0);  // nothing has matched in this run yet
  EXPECT_EQ(block_.newcrecord.lev, 4);
  derive(7000);
  derive(13000);  // at the top threshold: no interval
  EXPECT_EQ(block_.newcrecord.lev, 8);
  EXPECT_EQ(level_.ne, 8000);
  EXPECT_EQ(block_.newcrecord.pts, 12);  // points follow the kept level
  derive(3500);                          // back into an interval: level and points return
  EXPECT_EQ(block_.newcrecord.lev, 4);
  EXPECT_EQ(block_.newcrecord.pts, 0);
}

TEST_F(LevelRuleTest, PointsComeFromTheLoadedValuesAndMayGoNegative) {
  block_.crecord.lev = block_.newcrecord.lev = 5;
  block_.crecord.pts = 1;
  derive(3000);  // one level below
  EXPECT_EQ(block_.newcrecord.pts, -2);
  derive(3000);  // never accumulates
  EXPECT_EQ(block_.newcrecord.pts, -2);
  EXPECT_EQ(level_.pts, -3);
}

TEST_F(LevelRuleTest, LastMatchingIntervalWinsInAnUnsortedTable) {
  lang_.lcap = {0, 100000, 0, 100000, 0, 100000, 0, 100000, 0, 100000, 0, 100000, 0};
  derive(50);
  EXPECT_EQ(block_.newcrecord.lev, 12);
  EXPECT_EQ(level_.ne, 100000);
}

TEST_F(LevelRuleTest, PointArithmeticWrapsAtSixteenBits) {
  lang_.spts[2] = 30000;
  block_.crecord.lev = block_.newcrecord.lev = 1;
  block_.crecord.pts = 0;
  derive(2000);  // two levels up: 60000 wraps
  EXPECT_EQ(block_.newcrecord.pts, static_cast<std::int16_t>(60000));
}

}  // namespace
}  // namespace dm
