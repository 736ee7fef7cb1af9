// Text from a save or a table never reaches the terminal as a control: the
// programs' text output shows every control as an escape, their JSON keeps
// the exact text.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "e2e/tmux_terminal.h"
#include "support/editor_command.h"
#include "support/fixtures.h"
#include "support/shipped_saves.h"

namespace dm {
namespace {

using test::Bytes;
using test::shellQuote;

// Sets the window title, rings the bell, clears the screen: what a title
// or a name full of escape strings would do if it were printed as it is.
// A line end would forge a row of a table or a line of a report.
const std::string kTitleAttack = "\x1b]2;PWNED\a\x1b[2J\n2  Q  forged";
const std::string kNameAttack = "\x1b]2;PWN\a\n9";  // 10 bytes, a hero name holds 12

class UntrustedTextTest : public ::testing::Test {
 protected:
  UntrustedTextTest() {
    tables_ = test::languageFileOf(test::readFile(test::shippedLanguageFile()));
    tables_.english.heroNames[0] = kNameAttack;
    test::writeFile("language.dat", encodeLanguageFile(tables_));
    Bytes save = test::heroSave(tables_.english, 4000, {{1, 3000}});
    test::putTitle(save, kTitleAttack);
    test::writeFile("save0.sav", save);
  }
  static std::string tool(const std::string& arguments) {
    return test::commandOutput(std::string(test::kNothingInstalled) + " " +
                               shellQuote(test::saveToolPath()) + " " + arguments + " 2>&1");
  }
  static bool holdsControls(const std::string& text) {
    for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      if ((b < 0x20 && b != '\n') || b == 0x7F) return true;
    }
    return false;
  }

  test::ScratchDir dir_;
  LanguageFile tables_;
};

TEST_F(UntrustedTextTest, TextOutputShowsEveryControlAsAnEscape) {
  const struct {
    std::string arguments;
    std::string shown;
    long lines;  // how many the output has; 0: not counted
  } cases[] = {
      {"slots", "\\u001b]2;PWNED\\u0007\\u001b[2J\\u000a2  Q  forged", 9},
      {"heroes 1", "\\u001b]2;PWN\\u0007\\u000a9", 0},
      {"show 1 1", "hero 1 \\u001b]2;PWN\\u0007\\u000a9", 0},
      {"set 1 1 life=9 --dry-run", "hero 1 \\u001b]2;PWN\\u0007\\u000a9", 0},
      // A message that quotes an argument.
      {"show " + shellQuote("\x1b[2J\nforged") + " 1", "no slot is '\\u001b[2J\\u000aforged'", 2},
  };
  for (const auto& c : cases) {
    const std::string out = tool(c.arguments);
    EXPECT_FALSE(holdsControls(out)) << c.arguments;
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.arguments << "\n" << out;
    if (c.lines != 0) {
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.lines) << c.arguments << "\n" << out;
    }
  }
}

TEST_F(UntrustedTextTest, JsonKeepsTheExactText) {
  const nlohmann::json slots = nlohmann::json::parse(tool("--json slots"));
  EXPECT_EQ(slots["slots"][0]["title"], kTitleAttack);
  const nlohmann::json heroes = nlohmann::json::parse(tool("--json heroes 1"));
  EXPECT_EQ(heroes["heroes"][0]["name"], kNameAttack);
  EXPECT_FALSE(holdsControls(tool("--json heroes 1")));
}

// The lines after the farewell name the hero written; the terminal's title
// stays as it was.
TEST_F(UntrustedTextTest, TheEditorsLinesAfterTheFarewellShowEscapes) {
  test::TmuxTerminal term(dir_.path());
  const std::string titleBefore = term.format("#{pane_title}");
  term.run(shellQuote(test::editorPath()) + " --no-backup; echo EXIT=$?");
  ASSERT_TRUE(test::openSlotA(term)) << term.capture();
  term.type("1");  // hero 1
  ASSERT_TRUE(term.waitForText(test::trimmed(tables_.english.escWithoutSaving))) << term.capture();
  term.type("19");  // life: 9
  term.key("Enter");
  ASSERT_TRUE(term.waitForText("\u2502 9")) << term.capture();
  term.key("Enter");
  ASSERT_TRUE(term.waitForText("M. "));
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0")) << term.capture();
  EXPECT_NE(
      term.captureJoined().find("dunmarrow-ce: save0.sav: hero 1 \\u001b]2;PWN\\u0007\\u000a9 "
                                "written (2 bytes changed)"),
      std::string::npos)
      << term.captureJoined();
  EXPECT_EQ(term.format("#{pane_title}"), titleBefore);
}

}  // namespace
}  // namespace dm
