/*
 * Places coloured text on the console for the screens. Positions are column, then row, so {3, 2}
 * is column 3 of row 2. The colour set by writeAt stays on afterwards, and callers that go on with
 * con.write rely on that.
 */
#include "terminal/screens/frame.h"

namespace dm {

void writeAt(Console& con, ScreenPosition at, Colour colour, std::string_view text) {
  con.setTextColour(colour);
  con.moveCursor(at);
  con.write(text);
}

void drawHeader(Console& con, const TextTable& table) {
  writeAt(con, {3, 2}, Colour::kBlack, table.editorTitle);
  writeAt(con, {3, 3}, Colour::kBlue, table.creditLines[0]);
  writeAt(con, {3, 4}, Colour::kBlue, table.creditLines[1]);
  writeAt(con, {3, 5}, Colour::kDarkGrey, table.buildLine);
  writeAt(con, {3, 6}, Colour::kDarkGrey, table.versionLine);
}

void drawWarning(Console& con, const TextTable& table) {
  writeAt(con, {3, 14}, Colour::kRed, table.warningLines[0]);
  writeAt(con, {5, 15}, Colour::kCyan, table.warningLines[1]);
  writeAt(con, {5, 16}, Colour::kCyan, table.warningLines[2]);
}

}  // namespace dm
