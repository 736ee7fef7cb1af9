/*
 * Exercises the Screen model by itself, with no terminal: the tests set cursor and colours, write,
 * and read back cells, row text, cursor and scroll count. Cursor and colours persist between
 * calls, so the order of calls decides where text lands and how it looks. Columns and rows count
 * from 1, while substr on a row's text counts from 0.
 */
#include "terminal/console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace dm {
namespace {

bool rowIs(const Screen& s, int row, std::uint8_t ch, int fg, int bg) {
  for (int column = 1; column <= kColumns; ++column) {
    if (!(s.at(column, row) ==
          Cell{ch, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)}))
      return false;
  }
  return true;
}

TEST(Screen, StartsBlankLightGreyOnBlackWithTheCursorHome) {
  const Screen s;
  for (int row = 1; row <= kRows; ++row) EXPECT_TRUE(rowIs(s, row, ' ', 7, 0)) << row;
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(s.row(), 1);
}

TEST(Screen, BackgroundKeepsItsThreeLowBits) {
  Screen s;
  // The value is kept modulo 8: 12 is 1100 in binary and leaves 100, which is 4.
  const struct { int asked, got; } cases[] = {{15, 7}, {0, 0}, {7, 7}, {8, 0}, {12, 4}};
  for (const auto& c : cases) {
    s.setBackground(c.asked);
    EXPECT_EQ(s.background(), c.got) << c.asked;
  }
  s.setTextColour(12);
  EXPECT_EQ(s.textColour(), 12);
}

TEST(Screen, TextWrapsAfterColumn80) {
  Screen s;
  s.moveCursor(78, 3);
  s.setTextColour(4);
  // Columns 78 to 80 take "abc"; the d wraps to column 1 of row 4 and leaves the cursor on column
  // 2.
  s.write("abcd");
  EXPECT_EQ(s.rowText(3).substr(77), "abc");
  EXPECT_EQ(s.at(80, 3), (Cell{'c', 4, 0}));
  EXPECT_EQ(s.rowText(4).substr(0, 2), "d ");
  EXPECT_EQ(s.column(), 2);
  EXPECT_EQ(s.row(), 4);
}

TEST(Screen, WritingPastRow25ScrollsInTheCurrentColours) {
  Screen s;
  s.moveCursor(1, 1);
  s.write("top");
  s.moveCursor(1, 2);
  s.write("second");
  s.moveCursor(79, 25);
  s.setTextColour(1);
  s.setBackground(7);
  // x and y fill columns 79 and 80 of row 25. The z needs a further row, so the screen moves up by
  // one and z lands on the new bottom row, whose blanks take 1 on 7.
  s.write("xyz");
  EXPECT_EQ(s.scrolls(), 1);
  EXPECT_EQ(s.rowText(1).substr(0, 6), "second");
  EXPECT_EQ(s.rowText(24).substr(78), "xy");
  EXPECT_EQ(s.at(1, 25), (Cell{'z', 1, 7}));
  for (int column = 2; column <= kColumns; ++column) EXPECT_EQ(s.at(column, 25), (Cell{' ', 1, 7}));
  EXPECT_EQ(s.column(), 2);
  EXPECT_EQ(s.row(), 25);

  s.endLine();  // end line on row 25 scrolls too
  EXPECT_EQ(s.scrolls(), 2);
  EXPECT_TRUE(rowIs(s, 25, ' ', 1, 7));
  EXPECT_EQ(s.at(1, 24), (Cell{'z', 1, 7}));
  EXPECT_EQ(s.column(), 1);
}

TEST(Screen, MoveCursorIgnoresPositionsOffTheScreen) {
  Screen s;
  s.moveCursor(10, 5);
  const struct { int column, row; } outside[] = {{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}};
  for (const auto& p : outside) {
    s.moveCursor(p.column, p.row);
    EXPECT_EQ(s.column(), 10) << p.column << "," << p.row;
    EXPECT_EQ(s.row(), 5) << p.column << "," << p.row;
  }
  s.moveCursor(80, 25);
  EXPECT_EQ(s.column(), 80);
  EXPECT_EQ(s.row(), 25);
}

TEST(Screen, ClearBlanksInTheCurrentColoursAndGoesHome) {
  Screen s;
  s.moveCursor(5, 5);
  s.write("text");
  s.setTextColour(0);
  s.setBackground(15);
  s.clear();
  for (int row = 1; row <= kRows; ++row) EXPECT_TRUE(rowIs(s, row, ' ', 0, 7)) << row;
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(s.row(), 1);
}

TEST(Screen, FillStopsAtTheEndOfTheScreenAndLeavesTheCursor) {
  Screen s;
  s.moveCursor(3, 3);
  // Two of the ten cells fit, columns 79 and 80; the other eight are dropped without a wrap or a
  // scroll.
  s.fill(79, 25, 10, '#');
  EXPECT_EQ(s.rowText(25).substr(78), "##");
  EXPECT_EQ(s.scrolls(), 0);
  EXPECT_EQ(s.column(), 3);
  EXPECT_EQ(s.row(), 3);
}

}  // namespace
}  // namespace dm
