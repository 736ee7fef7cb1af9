/*
 * Draws the menu of save slots into a scripted console and checks the text, place and colour of
 * its rows, and which slots the catalogue then counts as present. The saves are small byte arrays
 * with just a title in them.
 */
#include "terminal/screens/save_menu.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/screen_checks.h"
#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

using test::shows;

TEST(SaveMenu, ListsEverySlotInItsColour) {
  test::ScratchDir dir;
  test::Bytes save(40, 0);
  // The count at offset 24 is one more than the title's characters: 4 for the three of "Day".
  save[24] = 4;
  test::putBytes(save, 28, "Day");
  test::writeFile("save0.sav", save);
  save[24] = 0;
  test::writeFile("save3.sav", save);
  ScriptedConsole con;
  SlotCatalogue slots;
  drawSaveMenu(con, systemFileSystem(), test::sampleTable(), slots);
  const Screen& s = con.screen();
  EXPECT_TRUE(shows(s, 5, 8, "Choose a save", Colour::kBlue));
  EXPECT_TRUE(shows(s, 14, 10, "A : Day", Colour::kBlack));
  EXPECT_TRUE(shows(s, 14, 11, "Q : empty slot", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 14, 12, "1 : empty slot", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 14, 13, "2 : ", Colour::kBlack));  // present with an empty title
  // The check above passes for a title as well, so this one makes sure that nothing follows the
  // colon.
  EXPECT_EQ(test::trimmedRow(s, 13, 14), "2 :");
  EXPECT_TRUE(shows(s, 14, 17, "6 : empty slot", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 5, 19, "Press a slot key", Colour::kBlue));
  EXPECT_TRUE(shows(s, 5, 21, "ESC - leave", Colour::kRed));
  // Slots count from 1 and files from 0: save3.sav is slot 4, on key 2.
  EXPECT_TRUE(slots.slotPresent(1));
  EXPECT_FALSE(slots.slotPresent(2));
  EXPECT_TRUE(slots.slotPresent(4));
}

TEST(SaveMenu, LongTitleRunsOnToTheNextRow) {
  test::ScratchDir dir;
  test::Bytes save(200, 'x');
  save[24] = 71;  // 70 characters from column 18
  test::writeFile("save0.sav", save);
  ScriptedConsole con;
  SlotCatalogue slots;
  drawSaveMenu(con, systemFileSystem(), test::sampleTable(), slots);
  // Columns 18 to 80 take 63 characters and the other 7 begin the next row. They end before column
  // 14, where that row's own entry starts.
  EXPECT_EQ(test::textAt(con.screen(), 18, 10, 63), std::string(63, 'x'));
  EXPECT_EQ(test::textAt(con.screen(), 1, 11, 7), std::string(7, 'x'));
  EXPECT_EQ(test::textAt(con.screen(), 8, 11, 6), "      ");
}

}  // namespace
}  // namespace dm
