/*
 * Drives the hero menu with scripted keys and checks what it draws and what it puts into the
 * Choice. The drawing depends on the table's hero count and the search results, while the keys are
 * taken whatever the list shows. Each script holds a choosing key or Esc, since other keys leave
 * the menu waiting.
 */
#include "terminal/screens/hero_menu.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/screen_checks.h"
#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

using test::shows;

Choice runMenu(ScriptedConsole& con, const TextTable& table, const SearchState& search = {}) {
  Choice choice;
  heroMenu(con, table, search, choice);
  return choice;
}

TEST(HeroMenu, EntriesStandInTwoColumnsColouredBySearchResult) {
  TextTable table = test::sampleTable();
  SearchState search;
  // Only a hero marked as not found is greyed; one with no result yet, such as hero 1, is as black
  // as one found.
  search.hero(2) = HeroPosition::notFound();
  search.hero(3) = HeroPosition::foundAt(500);
  ScriptedConsole con("\x1b");
  runMenu(con, table, search);
  const Screen& s = con.screen();
  EXPECT_TRUE(shows(s, 5, 8, "Who?", Colour::kBlue));
  EXPECT_TRUE(shows(s, 8, 10, "1. Hero1", Colour::kBlack));
  EXPECT_TRUE(shows(s, 8, 11, "2. Hero2", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 8, 12, "3. Hero3", Colour::kBlack));
  EXPECT_TRUE(shows(s, 8, 16, "7. Hero7", Colour::kBlack));
  // Heroes 1 to 7 fill rows 10 to 16 on the left and hero 8 starts again at row 10, so hero 10,
  // under key A, stands in row 10 + 2 = 12.
  EXPECT_TRUE(shows(s, 25, 10, "8. Hero8", Colour::kBlack));
  EXPECT_TRUE(shows(s, 25, 12, "A. Hero10", Colour::kBlack));
  EXPECT_TRUE(shows(s, 25, 15, "D. Hero13", Colour::kBlack));
  EXPECT_TRUE(shows(s, 8, 18, "M. Money", Colour::kBlack));
  EXPECT_TRUE(shows(s, 8, 20, "ESC - leave", Colour::kRed));
}

TEST(HeroMenu, HeroCountDecidesTheEntriesDrawn) {
  // The counts sit at the edges: 7 fills the left column, 8 opens the right one, 13 fills it, 14
  // still shows D, and zero or less draws none of the three entries looked at.
  const struct {
    std::int16_t heroCount;
    bool row16, column25, row15;
  } cases[] = {{7, true, false, false}, {8, true, true, false},   {13, true, true, true},
               {14, true, true, true},  {0, false, false, false}, {-3, false, false, false}};
  for (const auto& c : cases) {
    TextTable table = test::sampleTable();
    table.heroCount = c.heroCount;
    ScriptedConsole con("\x1b");
    runMenu(con, table);
    EXPECT_EQ(test::textAt(con.screen(), 8, 16, 1) == "7", c.row16) << c.heroCount;
    EXPECT_EQ(test::textAt(con.screen(), 25, 10, 1) == "8", c.column25) << c.heroCount;
    EXPECT_EQ(test::textAt(con.screen(), 25, 15, 1) == "D", c.row15) << c.heroCount;
    EXPECT_TRUE(shows(con.screen(), 8, 18, "M. Money", Colour::kBlack)) << c.heroCount;
  }
}

TEST(HeroMenu, KeysChooseWhateverTheListShows) {
  const struct {
    std::string keys;
    int i;  // 1 to 13 a hero, 14 the money, 0 nothing
    // Keys still unread afterwards: the menu returns at the first choice or Esc, so the 5 behind
    // Esc stays.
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
    TextTable table = test::sampleTable();
    // Only five heroes are listed, yet 9 and D still choose heroes 9 and 13.
    table.heroCount = 5;
    ScriptedConsole con(c.keys);
    const Choice choice = runMenu(con, table);
    const int chosen = choice.entry == MenuEntry::kMoney  ? 14
                       : choice.entry == MenuEntry::kHero ? choice.hero
                                                          : 0;
    EXPECT_EQ(chosen, c.i) << c.keys;
    EXPECT_EQ(con.keysLeft(), c.left) << c.keys;
  }
}

TEST(HeroMenu, EscReturnsWithNoChoice) {
  ScriptedConsole con("\x1b");
  const Choice choice = runMenu(con, test::sampleTable());
  EXPECT_EQ(choice.lastKey, kEsc);
  EXPECT_EQ(choice.entry, MenuEntry::kNothing);
}

}  // namespace
}  // namespace dm
