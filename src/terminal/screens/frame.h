// The two pieces several screens share: the header and the warning block.
#pragma once

#include <string_view>

#include "core/text/text_table.h"
#include "terminal/console/console.h"

namespace dm {

// Rows 2 to 6: title, the two credit lines, build and version lines. Leaves
// the text colour dark grey.
void drawHeader(Console& con, const TextTable& table);
// Rows 14 to 16 of the account page. Leaves the text colour cyan.
void drawWarning(Console& con, const TextTable& table);

// Writes text at a position in the given text colour.
void writeAt(Console& con, ScreenPosition at, Colour colour, std::string_view text);

// Where the screens with a header put their heading.
constexpr ScreenPosition kHeadingAt{5, 8};

}  // namespace dm
