#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "support/fixtures.h"
#include "support/screen_checks.h"
#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using test::trimmedRow;

TEST(LineInput, ReadsTheAcceptedNumberSyntax) {
  const struct {
    std::string keys;
    std::int32_t value;
  } cases[] = {
      {"  -12\r", -12},       {"$1F\r", 31},
      {"$1f\r", 31},          {"+5\r", 5},
      {"-$10\r", -16},        {"$FFFFFFFF\r", -1},
      {"2147483647\r", kMax}, {"-2147483648\r", kMin},
      {"\t7\r", 7},           {std::string("\0;8\r", 4), 8},  // F1 is no character
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.keys);
    EXPECT_EQ(con.readNumber(kMin, kMax), c.value) << c.keys;
    EXPECT_EQ(con.keysLeft(), 0u) << c.keys;
  }
}

TEST(LineInput, RefusedWordsAreTypedAgain) {
  const struct {
    std::string first;
    std::int32_t min, max;
  } cases[] = {
      {"abc", kMin, kMax},         {"$100000000", kMin, kMax}, {"2147483648", kMin, kMax},
      {"-2147483649", kMin, kMax}, {"+", kMin, kMax},          {"$", kMin, kMax},
      {"1x", kMin, kMax},          {"99999", -32768, 32767},   {"-32769", -32768, 32767},
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.first + "\r");
    con.moveCursor(5, 10);
    EXPECT_THROW(con.readNumber(c.min, c.max), ScriptEnded) << c.first;
    // The echo is gone and the cursor is back where the line began.
    EXPECT_EQ(trimmedRow(con.screen(), 10), "") << c.first;
    EXPECT_EQ(con.screen().column(), 5) << c.first;
    EXPECT_EQ(con.screen().row(), 10) << c.first;
    con.feed("-7\r");
    EXPECT_EQ(con.readNumber(c.min, c.max), -7) << c.first;
    EXPECT_EQ(trimmedRow(con.screen(), 10), "    -7") << c.first;
  }
}

TEST(LineInput, RefusedEchoIsFoundAfterTheLineScrolledUp) {
  ScriptedConsole con("abc\r5\r");
  con.moveCursor(1, 25);
  con.write("end");
  con.moveCursor(4, 25);
  EXPECT_EQ(con.readNumber(kMin, kMax), 5);
  EXPECT_EQ(trimmedRow(con.screen(), 24), "end5");
  EXPECT_EQ(con.screen().row(), 25);
}

TEST(LineInput, TheRestOfALineAnswersTheNextNumber) {
  ScriptedConsole con("+7 8\r");
  EXPECT_EQ(con.readNumber(kMin, kMax), 7);
  EXPECT_EQ(con.readNumber(kMin, kMax), 8);  // the script has no more keys to wait for
  EXPECT_THROW(con.readNumber(kMin, kMax), ScriptEnded);
}

// A line end on the last row would scroll the header away.
TEST(LineInput, LinesWithoutAWordAreNotTakenAndMoveNothing) {
  ScriptedConsole con("\r  \r\r");
  con.moveCursor(3, 25);
  EXPECT_THROW(con.readNumber(kMin, kMax), ScriptEnded);
  EXPECT_EQ(con.screen().scrolls(), 0);
  EXPECT_EQ(con.screen().column(), 3);
  EXPECT_EQ(con.screen().row(), 25);
  EXPECT_EQ(trimmedRow(con.screen(), 25), "");
}

TEST(LineInput, EditingKeys) {
  const struct {
    std::string keys;
    std::optional<std::int32_t> value;  // none: the prompt was left
    std::string echo;
  } cases[] = {
      {"12\x08"
       "3\r",
       13, "13"},
      {"12\x13"
       "3\r",
       13, "13"},                              // Ctrl+S
      {std::string("12\0K3\r", 6), 13, "13"},  // Left
      {"\x08\x08"
       "4\r",
       4, "4"},  // nothing to remove
      {"12\x1b"
       "5\r",
       5, "5"},
      {"12\x01"
       "5\r",
       5, "5"},  // Ctrl+A
      {"1\x02"
       "2\r",
       12, "12"},  // other controls are ignored
      {"\r\r"
       "7\r",
       7, "7"},  // Enter on an empty line is not taken
      {"  \r"
       "7\r",
       7, "7"},                          // nor on blanks, which are rubbed out
      {"\x1b", std::nullopt, ""},        // Esc on an empty line leaves
      {"12\x1b\x1b", std::nullopt, ""},  // the first Esc clears the line
      {"  \x1b\x1b", std::nullopt, ""},
      {"\x01\x1b", std::nullopt, ""},  // Ctrl+A never leaves
  };
  for (const auto& c : cases) {
    const std::string name = testing::PrintToString(c.keys);
    ScriptedConsole con(c.keys);
    con.moveCursor(1, 2);
    EXPECT_EQ(con.readNumber(kMin, kMax), c.value) << name;
    EXPECT_EQ(con.keysLeft(), 0u) << name;
    EXPECT_EQ(trimmedRow(con.screen(), 2), c.echo) << name;
    // Only a line that was taken ends with a line end.
    EXPECT_EQ(con.screen().column(), 1) << name;
    EXPECT_EQ(con.screen().row(), c.value ? 3 : 2) << name;
  }
}

TEST(LineInput, RemovedCharactersAreBlankedWithTheCursorOnThem) {
  const std::string keysBefore[] = {"123\x08", "123\x1b", "123\x01"};
  const int cursorColumn[] = {12, 10, 10};
  for (int k = 0; k < 3; ++k) {
    ScriptedConsole con(keysBefore[k]);
    con.moveCursor(10, 3);
    EXPECT_THROW(con.readNumber(kMin, kMax), ScriptEnded);
    EXPECT_EQ(trimmedRow(con.screen(), 3), k == 0 ? "         12" : "") << k;
    EXPECT_EQ(con.screen().column(), cursorColumn[k]) << k;
    EXPECT_EQ(con.screen().row(), 3) << k;
  }
}

TEST(LineInput, RecallTakesThePreviousLine) {
  const struct {
    std::string second;
    std::int32_t value;
  } cases[] = {
      {"\x04\x04\r", 12},  {std::string("\0M\r", 3), 1},  // Right
      {"\x06\r", 123},     {"9\x06\r", 923},              // the rest from where the new line stands
      {"\x06\x04\r", 123}, {"\r\x06\r", 123},  // a line that was not taken is no previous line
      {"  \r\x06\r", 123},
  };
  for (const auto& c : cases) {
    ScriptedConsole con("123\r" + c.second);
    EXPECT_EQ(con.readNumber(kMin, kMax), 123);
    EXPECT_EQ(con.readNumber(kMin, kMax), c.value) << testing::PrintToString(c.second);
  }
}

TEST(LineInput, LinesHoldAtMost126Characters) {
  ScriptedConsole con(std::string(130, '0') + "\r");
  EXPECT_EQ(con.readNumber(kMin, kMax), 0);
  EXPECT_EQ(trimmedRow(con.screen(), 1), std::string(80, '0'));
  EXPECT_EQ(trimmedRow(con.screen(), 2), std::string(46, '0'));
  EXPECT_EQ(con.screen().row(), 3);
  // Words are at most 32 characters: 126 zeros give four numbers.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(con.readNumber(kMin, kMax), 0);
  EXPECT_THROW(con.readNumber(kMin, kMax), ScriptEnded);
}

}  // namespace
}  // namespace dm
