#include "terminal/screens/progress_line.h"

namespace dm {
namespace {

constexpr ScreenPosition kProgressAt{3, 2};

// The last value, stepping from v towards to, that is written as wide as v.
std::int64_t endOfRun(std::int64_t v, std::int64_t to) {
  const bool up = to > v;
  const bool negative = v < 0;
  std::int64_t magnitude = negative ? -v : v;
  std::int64_t low = 1;  // the smallest magnitude with v's digit count
  while (low * 10 <= magnitude) low *= 10;
  const std::int64_t high = low * 10 - 1;
  std::int64_t end = 0;
  if (up) {
    end = negative ? (low == 1 ? -1 : -low) : high;
  } else {
    end = negative ? -high : (low == 1 ? 0 : low);
  }
  return up ? std::min(end, to) : std::max(end, to);
}

}  // namespace

void ProgressLine::passed(std::int64_t from, std::int64_t to) {
  std::int64_t v = from;
  for (;;) {
    const std::int64_t end = endOfRun(v, to);
    reached(end);
    if (end == to) break;
    v = to > end ? end + 1 : end - 1;
  }
  if (console_.refreshDue()) console_.refresh();
}

void ProgressLine::reached(std::int64_t position) {
  console_.setTextColour(Colour::kBlue);
  console_.moveCursor(kProgressAt);
  console_.write(prefix_);
  console_.writeNumber(position);
  console_.write("    ");
}

}  // namespace dm
