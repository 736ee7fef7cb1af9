// The syntax of a typed number: an optional sign, then decimal digits or "$"
// and hexadecimal digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dm {

// Decimal values must lie in the 32-bit signed range; hexadecimal ones must
// fit 32 bits and are taken as the bit pattern ("$FFFFFFFF" is -1), and a
// "-" before them negates that pattern with wrap-around ("-$10" is -16).
std::optional<std::int32_t> parseNumberWord(std::string_view word);

// The same numbers as a command line writes them: besides those forms, "0x"
// and hexadecimal digits, as the shell writes them ("0x1F" is "$1F").
std::optional<std::int32_t> parseArgumentNumber(std::string_view word);

}  // namespace dm
