/*
 * Checks drawing by replaying it: edits go to one Screen, a ScreenRenderer sends the differences
 * to a FakeTerminal, and the terminal must then equal the model, cursor included. The renderer
 * remembers what it last sent, so the same renderer and terminal serve the whole run of edits, and
 * a new terminal needs invalidate() first. Two further tests cover colour pairs and the plain text
 * taken from above the cursor.
 */
#include "terminal/console/screen_renderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace dm {
namespace {

// A terminal that just keeps what it is sent.
struct FakeTerminal : CellSink {
  std::array<Cell, kColumns * kRows> cells{};
  int column = 0;
  int row = 0;

  void drawCell(int c, int r, const Cell& cell) override {
    // Positions count from 1 and the array from 0, row by row: column 3 of row 2 is index 80 + 2 =
    // 82.
    cells[static_cast<std::size_t>((r - 1) * kColumns + c - 1)] = cell;
  }
  void placeCursor(int c, int r) override {
    column = c;
    row = r;
  }
  bool shows(const Screen& model) const {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        if (!(cells[static_cast<std::size_t>((r - 1) * kColumns + c - 1)] == model.at(c, r)))
          return false;
      }
    }
    return column == model.column() && row == model.row();
  }
};

int changedCells(const Screen& before, const Screen& after) {
  int changed = 0;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) changed += before.at(c, r) == after.at(c, r) ? 0 : 1;
  }
  return changed;
}

TEST(ScreenRenderer, FramesSendOnlyChangedCellsAndEndLikeAFullDraw) {
  const std::function<void(Screen&)> edits[] = {
      [](Screen&) {},
      [](Screen& s) {
        s.moveCursor(3, 2);
        s.setTextColour(12);
        s.write("Title");
      },
      [](Screen& s) { s.setBackground(7); },  // colours alone change no cell
      [](Screen& s) { s.clear(); },
      [](Screen& s) {
        s.moveCursor(1, 25);
        s.write("bottom");
        s.endLine();  // scrolls
      },
      [](Screen& s) {
        // The scroll took "bottom" from row 25 to row 24, so this write changes six cells, in
        // their text colour alone.
        s.moveCursor(1, 24);
        s.setTextColour(1);
        s.write("bottom");  // same bytes, other colour
      },
  };
  Screen model;
  ScreenRenderer renderer;
  FakeTerminal terminal;
  EXPECT_EQ(renderer.render(model, terminal), kColumns * kRows);
  for (const auto& edit : edits) {
    // The edits build on one another; the copy lets the test count the cells this one changed.
    const Screen before = model;
    edit(model);
    EXPECT_EQ(renderer.render(model, terminal), changedCells(before, model));
    EXPECT_TRUE(terminal.shows(model));
  }
  renderer.invalidate();
  FakeTerminal fresh;
  EXPECT_EQ(renderer.render(model, fresh), kColumns * kRows);
  EXPECT_TRUE(fresh.shows(model));
}

TEST(CellStyle, PcColoursMapToCursesColoursAndPairs) {
  // The two orders swap the bits for red and blue and keep the bright bit: 12 (1100) becomes 9
  // (1001).
  const int curses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(cursesColour(pc), curses[pc]) << pc;

  EXPECT_EQ(pairCount(ColourDepth::kSixteen), 128);
  EXPECT_EQ(pairCount(ColourDepth::kEight), 64);
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const Cell cell{'x', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
      const CellStyle sixteen = cellStyle(cell, ColourDepth::kSixteen);
      EXPECT_FALSE(sixteen.bold);
      EXPECT_EQ(pairColours(sixteen.pair, ColourDepth::kSixteen),
                (PairColours{curses[fg], curses[bg]}));
      // Eight colours: bright text is the dark colour in bold.
      const CellStyle eight = cellStyle(cell, ColourDepth::kEight);
      // Text colour 12 becomes bold on 12 & 7 = 4, which is curses colour 1.
      EXPECT_EQ(eight.bold, fg >= 8);
      EXPECT_LT(eight.pair, 64);
      EXPECT_EQ(pairColours(eight.pair, ColourDepth::kEight),
                (PairColours{curses[fg & 7], curses[bg]}));
    }
  }
  // Pair 0 cannot be set like the others: it is the one that is black on black.
  EXPECT_EQ(cellStyle(Cell{' ', 0, 0}, ColourDepth::kSixteen).pair, 0);
  EXPECT_EQ(cellStyle(Cell{' ', 8, 0}, ColourDepth::kEight), (CellStyle{0, true}));
}

TEST(TextAboveCursor, FromTheRowAboveTheFirstTextDownToTheCursorRow) {
  Screen screen;
  EXPECT_EQ(textAboveCursor(screen), "");
  screen.moveCursor(3, 3);
  screen.write("Goodbye   ");
  screen.moveCursor(1, 5);
  screen.write("\x8A\xE2\xAE\x1b!");  // "Кто", Esc, "!"
  screen.moveCursor(1, 7);
  screen.write("on the cursor row");
  // Row 3 has the first text, so the result starts with the empty row 2. Trailing blanks go, Esc
  // becomes a space, and row 7, where the cursor stands, is left out.
  EXPECT_EQ(textAboveCursor(screen), "\n  Goodbye\n\n\xD0\x9A\xD1\x82\xD0\xBE !\n\n");
  screen.moveCursor(1, 1);
  EXPECT_EQ(textAboveCursor(screen), "");
}

}  // namespace
}  // namespace dm
