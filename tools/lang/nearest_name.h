// The name that a misspelt one was meant to be, for "did you mean ...?".
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace dm {

// The name nearest to typed, counting a character added, dropped, changed
// or swapped with its neighbour as one slip, letter case as none; none when
// even the nearest takes more than a slip for every three characters.
std::optional<std::string_view> nearestName(std::string_view typed,
                                            std::span<const std::string_view> names);

}  // namespace dm
