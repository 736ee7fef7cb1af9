// How the screen model reaches a terminal, kept free of the terminal itself:
// colour numbers, colour pairs, and the cells that changed since the last
// frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "terminal/console/screen.h"

namespace dm {

// What the terminal can show: 16 text colours, 8 (bright text then comes
// from bold), or none.
enum class ColourDepth { kSixteen, kEight, kNone };

// Curses numbers red 1 and blue 4 where the PC has blue 1 and red 4.
constexpr int cursesColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8);
}

struct CellStyle {
  int pair = 0;
  bool bold = false;
  bool operator==(const CellStyle&) const = default;
};

struct PairColours {
  int fg = 0;
  int bg = 0;
  bool operator==(const PairColours&) const = default;
};

// Pairs are numbered bg * 16 + fg (bg * 8 + fg on 8 colours), so pair 0 is
// black on black.
int pairCount(ColourDepth depth);
PairColours pairColours(int pair, ColourDepth depth);
CellStyle cellStyle(const Cell& cell, ColourDepth depth);

// A terminal drawn one cell at a time; positions count from 1.
class CellSink {
 public:
  virtual ~CellSink() = default;
  virtual void drawCell(int column, int row, const Cell& cell) = 0;
  virtual void placeCursor(int column, int row) = 0;
};

// Remembers what the terminal shows, so a frame sends only the cells that
// changed.
class ScreenRenderer {
 public:
  // Sends the changed cells (every cell after invalidate()) and the cursor;
  // returns how many cells were sent.
  int render(const Screen& model, CellSink& sink);
  // The terminal shows something else now (a resize, a return from Ctrl+Z).
  void invalidate() { valid_ = false; }
  bool valid() const { return valid_; }

 private:
  std::array<Cell, kColumns * kRows> drawn_{};
  bool valid_ = false;
};

// The rows from the one above the first text down to the row above the
// cursor, in UTF-8, trailing blanks cut, one line each: what stays standing
// when the program leaves. Control bytes show as blanks.
std::string textAboveCursor(const Screen& screen);

}  // namespace dm
