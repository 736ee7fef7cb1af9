/*
 * Scores each candidate name by edit distance: slipsBetween fills a table of distances between
 * prefixes, and nearestName keeps the lowest score that stays under a limit set by the typed
 * name's length.
 */
#include "lang/nearest_name.h"

#include <algorithm>
#include <vector>

namespace dm {
namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The slips that turn a into b: the optimal string alignment distance.
std::size_t slipsBetween(std::string_view a, std::string_view b) {
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * width);
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * width + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + changed});
      // A swap costs one slip instead of two changes: "ne" against "en" takes the 0 of the empty
      // prefixes and adds 1.
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
          folded(a[i - 2]) == folded(b[j - 1])) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

}  // namespace

std::optional<std::string_view> nearestName(std::string_view typed,
                                            std::span<const std::string_view> names) {
  std::optional<std::string_view> nearest;
  // One more than the slips allowed: 7 characters give 7 / 3 + 1 = 3, so 2 pass; a name of 1 or 2
  // characters still gets 1.
  std::size_t fewest = std::max<std::size_t>(typed.size(), 3) / 3 + 1;
  for (const std::string_view name : names) {
    const std::size_t slips = slipsBetween(typed, name);
    // Strict, so on a tie the earlier name stays.
    if (slips < fewest) {
      fewest = slips;
      nearest = name;
    }
  }
  return nearest;
}

}  // namespace dm
