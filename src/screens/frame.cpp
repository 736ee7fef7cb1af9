/*
 * Puts text at fixed screen positions; the header and the warning block both go through one helper
 * that sets colour and place before writing.
 */
#include "screens/frame.h"

namespace dm {

// Callers may go on with a plain write, which continues after this text in the same colour.
void writeAt(Console& con, int column, int row, int colour, std::string_view text) {
  con.setTextColour(colour);
  con.moveCursor(column, row);
  con.write(text);
}

void titles(Console& con, const Ls& lang) {
  writeAt(con, 3, 2, 0, lang.title);
  writeAt(con, 3, 3, 1, lang.copyright[0]);
  writeAt(con, 3, 4, 1, lang.copyright[1]);
  writeAt(con, 3, 5, 8, lang.bld);
  writeAt(con, 3, 6, 8, lang.ver);
}

void warning(Console& con, const Ls& lang) {
  writeAt(con, 3, 14, 4, lang.warning[0]);
  writeAt(con, 5, 15, 3, lang.warning[1]);
  writeAt(con, 5, 16, 3, lang.warning[2]);
}

}  // namespace dm
