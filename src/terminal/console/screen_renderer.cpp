/*
 * Sends a sink the cells that differ from those last drawn, then the cursor's place, and numbers
 * colour pairs to suit the colour depth. pairColours() and cellStyle() must keep to one numbering:
 * background times the count of text colours, plus the text colour. The rows above the cursor can
 * also be taken out as UTF-8 text.
 */
#include "terminal/console/screen_renderer.h"

#include <vector>

#include "core/text/cp866.h"
#include "core/text/utf8.h"

namespace dm {
namespace {

int textColours(ColourDepth depth) { return depth == ColourDepth::kSixteen ? 16 : 8; }

}  // namespace

int pairCount(ColourDepth depth) {
  return depth == ColourDepth::kNone ? 0 : textColours(depth) * 8;
}

PairColours pairColours(int pair, ColourDepth depth) {
  const int n = textColours(depth);
  return {cursesColour(pair % n), cursesColour(pair / n)};
}

CellStyle cellStyle(const Cell& cell, ColourDepth depth) {
  const bool bright = cell.fg >= 8;
  switch (depth) {
    case ColourDepth::kSixteen:
      return {cell.bg * 16 + cell.fg, false};
    case ColourDepth::kEight:
      // The bright text colours fold onto the dark ones and the flag keeps the difference: text 15
      // on background 2 gives pair 23 with bright set.
      return {cell.bg * 8 + (cell.fg & 7), bright};
    case ColourDepth::kNone:
      break;
  }
  return {0, bright};
}

int ScreenRenderer::render(const Screen& model, CellSink& sink) {
  int sent = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = model.at(column, row);
      Cell& drawn = drawn_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
      // While valid_ is false every cell is sent, whatever drawn_ holds.
      if (valid_ && drawn == cell) continue;
      sink.drawCell(column, row, cell);
      drawn = cell;
      ++sent;
    }
  }
  valid_ = true;
  sink.placeCursor(model.column(), model.row());
  return sent;
}

std::string textAboveCursor(const Screen& screen) {
  std::vector<std::string> lines;
  for (int row = 1; row < screen.row(); ++row) {
    std::string line;
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t ch = screen.at(column, row).ch;
      appendUtf8(line, ch < 0x20 || ch == 0x7F ? U' ' : cp866ToUnicode(ch));
    }
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
  }
  // From one row above the first text on, so a screen that opens with an
  // empty line (the farewell does) keeps it.
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  if (first == lines.size()) return {};
  std::string text;
  for (std::size_t k = first > 0 ? first - 1 : 0; k < lines.size(); ++k) text += lines[k] + '\n';
  return text;
}

}  // namespace dm
