// The line at (3, 2) in which a search shows the position it has reached.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/savefile/search_progress.h"
#include "terminal/console/console.h"

namespace dm {

class ProgressLine final : public SearchProgress {
 public:
  // prefix: the table texts that stand before the position.
  ProgressLine(Console& console, std::string prefix)
      : console_(console), prefix_(std::move(prefix)) {}

  // Shows the positions from, from +-1, ... up to to, in that order. The
  // screen ends as if the line had been written for every one of them, but
  // only the writes that can leave a trace are made (the last of each run of
  // equal width), so a search over millions of positions stays cheap. The
  // terminal is refreshed when the console says one is due.
  void passed(std::int64_t from, std::int64_t to) override;
  // Writes the line for one position.
  void reached(std::int64_t position) override;

 private:
  Console& console_;
  std::string prefix_;
};

}  // namespace dm
