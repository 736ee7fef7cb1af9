/*
 * Runs heromenu on a scripted console and checks the picture it leaves and the Choice it fills in.
 * Each test makes its own text table, scripts the keys and reads the outcome from the Choice, the
 * screen or the count of unread keys. The drawing tests script a lone Escape, which ends the menu
 * once it has drawn.
 */
#include "screens/hero_menu.h"

#include <gtest/gtest.h>

#include "console/scripted_console.h"
#include "support/fixtures.h"

namespace dm {
namespace {

using test::shows;

Choice runMenu(ScriptedConsole& con, const Ls& lang, const SearchState& search = {}) {
  Choice choice;
  heromenu(con, lang, search, choice);
  return choice;
}

TEST(HeroMenu, EntriesStandInTwoColumnsColouredBySearchResult) {
  Ls lang = test::sampleTable();
  SearchState search;
  search.recad[2] = -1;  // searched and not found
  // A found position draws in colour 0, the same as the entries left untouched here; the -1 above
  // gives colour 8.
  search.recad[3] = 500;
  ScriptedConsole con("\x1b");
  runMenu(con, lang, search);
  const Screen& s = con.screen();
  EXPECT_TRUE(shows(s, 5, 8, "Who?", 1));
  EXPECT_TRUE(shows(s, 8, 10, "1. Hero1", 0));
  EXPECT_TRUE(shows(s, 8, 11, "2. Hero2", 8));
  EXPECT_TRUE(shows(s, 8, 12, "3. Hero3", 0));
  EXPECT_TRUE(shows(s, 8, 16, "7. Hero7", 0));
  EXPECT_TRUE(shows(s, 25, 10, "8. Hero8", 0));
  EXPECT_TRUE(shows(s, 25, 12, "A. Hero10", 0));
  EXPECT_TRUE(shows(s, 25, 15, "D. Hero13", 0));
  EXPECT_TRUE(shows(s, 8, 18, "M. Money", 0));
  EXPECT_TRUE(shows(s, 8, 20, "ESC - leave", 4));
}

TEST(HeroMenu, HeroCountDecidesTheEntriesDrawn) {
  // Seven heroes fill rows 10 to 16 on the left, the eighth opens the column at 25, and the
  // thirteenth ends it at row 15.
  const struct {
    std::int16_t hn;
    bool row16, column25, row15;
  } cases[] = {{7, true, false, false}, {8, true, true, false},   {13, true, true, true},
               {14, true, true, true},  {0, false, false, false}, {-3, false, false, false}};
  for (const auto& c : cases) {
    Ls lang = test::sampleTable();
    lang.hn = c.hn;
    ScriptedConsole con("\x1b");
    runMenu(con, lang);
    EXPECT_EQ(test::textAt(con.screen(), 8, 16, 1) == "7", c.row16) << c.hn;
    EXPECT_EQ(test::textAt(con.screen(), 25, 10, 1) == "8", c.column25) << c.hn;
    EXPECT_EQ(test::textAt(con.screen(), 25, 15, 1) == "D", c.row15) << c.hn;
    EXPECT_TRUE(shows(con.screen(), 8, 18, "M. Money", 0)) << c.hn;
  }
}

TEST(HeroMenu, KeysChooseWhateverTheListShows) {
  // The count is 5, yet 9, A and D still choose heroes beyond it. Escape stands in a literal of
  // its own because \x would take the 5 as another hex digit.
  const struct {
    std::string keys;
    int i;
    std::size_t left;
  } cases[] = {
      {"9", 9, 0},
      {"1", 1, 0},
      {"a", 10, 0},
      {"A", 10, 0},
      {"d", 13, 0},
      {"D", 13, 0},
      {"m", 14, 0},
      {"M", 14, 0},
      {"0EZ \r5", 5, 0},
      {std::string("\0;", 2) + "3", 3, 0},
      {"\x1b"
       "5",
       0, 1},
  };
  for (const auto& c : cases) {
    Ls lang = test::sampleTable();
    lang.hn = 5;
    ScriptedConsole con(c.keys);
    const Choice choice = runMenu(con, lang);
    EXPECT_EQ(choice.i, c.i) << c.keys;
    EXPECT_EQ(con.keysLeft(), c.left) << c.keys;
  }
}

TEST(HeroMenu, EscReturnsWithNoChoice) {
  ScriptedConsole con("\x1b");
  const Choice choice = runMenu(con, test::sampleTable());
  EXPECT_EQ(choice.kp, kEsc);
  EXPECT_EQ(choice.i, 0);
}

}  // namespace
}  // namespace dm
