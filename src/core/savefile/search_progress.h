// How far a search has got, told as it goes so that a screen can show it.
// The positions told are those the progress line of the search shows.
#pragma once

#include <cstdint>

namespace dm {

class SearchProgress {
 public:
  virtual ~SearchProgress() = default;
  // The search went through these positions, one step at a time from first
  // to last (upwards or downwards). A run ends here: a display may bring
  // itself up to date.
  virtual void passed(std::int64_t first, std::int64_t last) = 0;
  // The search stands at this position.
  virtual void reached(std::int64_t position) = 0;
};

// For searches that nobody watches.
class NoProgress final : public SearchProgress {
 public:
  void passed(std::int64_t, std::int64_t) override {}
  void reached(std::int64_t) override {}
};

}  // namespace dm
