// The help texts of dunmarrow-save.
#pragma once

#include <string>
#include <string_view>

namespace dm {

#ifndef DM_VERSION
#define DM_VERSION "0"
#endif
inline constexpr const char* kSaveToolVersion = DM_VERSION;

// The program's help, or a command's (empty command: the program's).
std::string saveToolHelp(std::string_view command);

}  // namespace dm
