// The help texts of dunmarrow-save, made from the command table, the field
// table and the languages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"

namespace dm {

std::string programHelp();
std::string commandHelp(const Command& command);

// "set, money and apply"
std::string inWords(const std::vector<std::string_view>& names);

// The text wrapped to lines of at most width characters, each after indent
// blanks (the first after firstIndent).
std::string wrapped(std::string_view text, std::size_t firstIndent, std::size_t indent,
                    std::size_t width = 80);

}  // namespace dm
