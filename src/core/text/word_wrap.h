// Text broken into lines at its blanks, for the help texts and for notices on
// a terminal of any width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dm {

// The words of text (runs of anything but a blank) in lines of at most
// firstWidth characters for the first line and width for the others, one
// blank between two words; a word longer than a whole line is cut there.
std::vector<std::string> wrapWords(std::string_view text, std::size_t firstWidth,
                                   std::size_t width);

}  // namespace dm
