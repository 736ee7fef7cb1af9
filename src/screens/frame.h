// The two pieces several screens share: the header and the warning block.
#pragma once

#include "console/console.h"
#include "text/language.h"

namespace dm {

// Rows 2 to 6: title, the two credit lines, build and version lines. Leaves
// the text colour at 8.
void titles(Console& con, const Ls& lang);
// Rows 14 to 16 of the account page. Leaves the text colour at 3.
void warning(Console& con, const Ls& lang);

// Writes text at (column, row) in the given text colour.
void writeAt(Console& con, int column, int row, int colour, std::string_view text);

}  // namespace dm
