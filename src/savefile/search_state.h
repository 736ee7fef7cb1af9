// What the searches of a run remember: hero and money positions, the anchor
// hero and where the last scan stopped.
#pragma once

#include <array>
#include <cstdint>

namespace dm {

constexpr int kMoneyEntry = 14;

struct SearchState {
  // recad[1..13]: 0 not searched yet, -1 searched and not found, above 0 the
  // position of the hero's search key. recad[14]: the money field, alike.
  // Index 0 is unused so that entries keep their numbers.
  std::array<std::int32_t, 15> recad{};
  std::int16_t a = 1;   // the anchor hero of the forward search
  std::int32_t sp = 0;  // the last position a scan tried
};

}  // namespace dm
