// What the searches of a run remember: where each hero was found, the anchor
// hero of the forward search, and where the last scan stopped.
#pragma once

#include <array>
#include <cstdint>

#include "core/text/text_table.h"

namespace dm {

// What the searches know of one hero's search key.
class HeroPosition {
 public:
  enum class State { kNotSearched, kNotFound, kFound };

  HeroPosition() = default;
  static HeroPosition notFound() { return HeroPosition(State::kNotFound, 0); }
  // A key at the very start of the save is recorded as not searched, which
  // the rules cannot tell apart from it: the hero is searched for again the
  // next time it is chosen.
  static HeroPosition foundAt(std::int64_t position) {
    return position == 0 ? HeroPosition() : HeroPosition(State::kFound, position);
  }

  State state() const { return state_; }
  bool searched() const { return state_ != State::kNotSearched; }
  bool found() const { return state_ == State::kFound; }
  // The position of the key's first byte; 0 unless found.
  std::int64_t position() const { return position_; }
  // The position the forward search counts from when this hero is the
  // anchor, and the one the anchor rule measures from: the key's position,
  // 0 before any search, -1 after one that failed.
  std::int64_t origin() const { return state_ == State::kNotFound ? -1 : position_; }

  bool operator==(const HeroPosition&) const = default;

 private:
  HeroPosition(State state, std::int64_t position) : state_(state), position_(position) {}

  State state_ = State::kNotSearched;
  std::int64_t position_ = 0;
};

struct SearchState {
  std::array<HeroPosition, kHeroes> heroes{};  // hero k at index k - 1
  int anchorHero = 1;                          // the forward search starts behind it
  std::int64_t lastPositionTried = 0;          // where the last scan stopped

  HeroPosition& hero(int k) { return heroes[static_cast<std::size_t>(k - 1)]; }
  const HeroPosition& hero(int k) const { return heroes[static_cast<std::size_t>(k - 1)]; }
  const HeroPosition& anchor() const { return hero(anchorHero); }

  bool operator==(const SearchState&) const = default;
};

}  // namespace dm
