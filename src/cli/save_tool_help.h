// The help texts of dunmarrow-save.
#pragma once

#include <string>
#include <string_view>

namespace dm {

// The program's help, or a command's (empty command: the program's).
std::string saveToolHelp(std::string_view command);

}  // namespace dm
