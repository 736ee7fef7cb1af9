#include "terminal/screens/progress_line.h"

#include <gtest/gtest.h>

#include "support/screen_checks.h"
#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

// A run told at once leaves the screen as writing the line for each of its
// positions would, whatever widths the numbers pass through.
TEST(ProgressLine, ARunEndsAsOneLinePerPositionWould) {
  const struct {
    std::string prefix;
    std::int64_t from;
    std::int64_t to;
  } cases[] = {
      {"Hero1 at ", 5, 5},
      {"Hero1 at ", 8, 12},
      {"Hero1 at ", 95, 1003},
      {"Hero1 at ", 1003, 95},
      {"Hero1 at ", 12, -12},
      {"Hero1 at ", -12, 3},
      {"Purse at ", 99999, 100000},
      {"", 0, 10},
      {std::string(74, '.'), 7, 120},
      {std::string(76, ','), 1200, 980},
  };
  for (const auto& c : cases) {
    ScriptedConsole once;
    ScriptedConsole each;
    ProgressLine(once, c.prefix).passed(c.from, c.to);
    ProgressLine line(each, c.prefix);
    const std::int64_t step = c.to >= c.from ? 1 : -1;
    for (std::int64_t p = c.from;; p += step) {
      line.reached(p);
      if (p == c.to) break;
    }
    EXPECT_TRUE(once.screen() == each.screen())
        << c.prefix.size() << ": " << c.from << ".." << c.to;
  }
}

TEST(ProgressLine, WritesTheTextThePositionAndFourBlanksInBlue) {
  ScriptedConsole con;
  con.moveCursor(3, 2);
  con.write("Hero1 at 123456789");
  ProgressLine(con, "Hero1 at ").reached(42);
  // The blanks take away the digits of a longer number written before.
  EXPECT_TRUE(test::shows(con.screen(), 3, 2, "Hero1 at 42    ", Colour::kBlue));
  EXPECT_EQ(test::trimmedRow(con.screen(), 2), "  Hero1 at 42    789");
}

}  // namespace
}  // namespace dm
