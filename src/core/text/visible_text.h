// Text on its way to a terminal or a plain-text file, with every control
// character shown instead of acted on, so that no byte of a save or of a
// table can set a window title or clear a screen. One rule for every
// program: a control character (U+0000 to U+001F but the line end, U+007F,
// U+0080 to U+009F) is written as "\u001b", a byte that is no part of
// UTF-8 as "\xff". JSON escapes its characters the same way, so a JSON
// document stays exactly what it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dm {

std::string visibleText(std::string_view text);

// The same for a text that stands on one line of the output: a title, a
// name, a path, a message quoting an argument. Its line end is shown as
// "\u000a" too, so that it can neither break a line nor forge one.
std::string visibleLine(std::string_view text);

// The streaming form: appends to out what the complete characters at the
// start of text give, and returns how many bytes that took. Without final,
// a character cut off at the end waits for the rest of its bytes.
std::size_t appendVisible(std::string_view text, bool final, std::string& out,
                          bool keepLineEnds = true);

}  // namespace dm
