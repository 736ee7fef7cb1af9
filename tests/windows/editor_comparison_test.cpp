// The editor of the Windows build under wine, in tmux beside the Linux
// editor, each on a fresh copy of the demo saves: the same keys give the
// same screens, cell by cell in text and colour, and the same bytes in the
// saves. The Windows editor's cells are read from its console as Windows
// keeps them (console-cells.exe), since wine's terminal shows them with
// colours of its own; its text in tmux must match as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/save_tool_runs.h"
#include "e2e/tmux_terminal.h"
#include "support/fixtures.h"
#include "terminal/console/screen_renderer.h"
#include "windows/both_builds.h"

namespace dm {
namespace {

namespace fs = std::filesystem;

// A cell as the eye sees it: its character and its PC colours.
struct ShownCell {
  std::string ch;
  int fg = 0;
  int bg = 0;
};
using ShownScreen = std::vector<std::vector<ShownCell>>;

// The PC colour of an SGR colour as tmux reports it; curses takes the
// terminal's default colours for pair 0, black on black.
int pcColour(int sgr, bool background) {
  const int base = background ? 40 : 30;
  if (sgr == -1) return 0;
  if (sgr >= base && sgr < base + 8) return cursesColour(sgr - base);
  if (sgr >= base + 60 && sgr < base + 68) return cursesColour(sgr - base - 60) | 8;
  if (sgr >= 1000 && sgr < 1016) return cursesColour(sgr - 1000);
  return -1;
}

// The Linux editor's screen, from tmux: each row's cells up to the last that
// tmux drew (the blanks after it are nobody's).
ShownScreen linuxScreen(test::TmuxTerminal& term) {
  const std::string escaped = term.capture(true);
  ShownScreen screen(1);
  test::walkStyles(escaped, [&](std::size_t at, const test::TextStyle& style) {
    const char byte = escaped[at];
    if (byte == '\n') {
      screen.emplace_back();
    } else if ((byte & 0xC0) == 0x80 && !screen.back().empty()) {
      screen.back().back().ch += byte;  // the rest of a character of several bytes
    } else {
      screen.back().push_back(
          {std::string(1, byte), pcColour(style.fg, false), pcColour(style.bg, true)});
    }
  });
  while (!screen.empty() && screen.back().empty()) screen.pop_back();
  return screen;
}

// The Windows editor's screen, as its console holds it.
ShownScreen windowsScreen() {
  const std::string tool = (test::windowsBuildDir() / "tests" / "console-cells.exe").string();
  const std::string text = test::commandOutput(test::wineEnvironment() + " " + test::kWine + " " +
                                               test::shellQuote(tool) + " dunmarrow-ce.exe");
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  int columns = 0;
  int rows = 0;
  std::string word;  // "size"
  if (!lines.empty()) std::istringstream(lines[0]) >> word >> columns >> rows;
  if (columns <= 0 || rows <= 0 || static_cast<int>(lines.size()) < 2 + 2 * rows) {
    ADD_FAILURE() << "console-cells said: " << text;
    return {};
  }
  ShownScreen screen(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    const std::string& chars = lines[static_cast<std::size_t>(2 + row)];
    const std::string& attributes = lines[static_cast<std::size_t>(2 + rows + row)];
    std::size_t at = 0;
    for (int column = 0; column < columns; ++column) {
      std::size_t length = 1;
      while (at + length < chars.size() && (chars[at + length] & 0xC0) == 0x80) ++length;
      const int attribute =
          std::stoi(attributes.substr(static_cast<std::size_t>(2 * column), 2), nullptr, 16);
      screen[static_cast<std::size_t>(row)].push_back(
          {chars.substr(at, length), attribute & 15, (attribute >> 4) & 7});
      at += length;
    }
  }
  return screen;
}

// Where the screens differ, a line for each of the first cells that do;
// empty when they show the same. A blank's colour of text is nothing seen.
std::string differences(const ShownScreen& linux, const ShownScreen& windows) {
  std::string said;
  int found = 0;
  const auto cellText = [](const ShownCell& cell) {
    return "'" + cell.ch + "' " + std::to_string(cell.fg) + "/" + std::to_string(cell.bg);
  };
  for (std::size_t row = 0; row < windows.size(); ++row) {
    const std::vector<ShownCell> none;
    const std::vector<ShownCell>& drawn = row < linux.size() ? linux[row] : none;
    for (std::size_t column = 0; column < windows[row].size(); ++column) {
      const ShownCell& mine = windows[row][column];
      bool same = true;
      if (column < drawn.size()) {
        const ShownCell& theirs = drawn[column];
        same = mine.ch == theirs.ch && mine.bg == theirs.bg &&
               (mine.ch == " " || mine.fg == theirs.fg);
      } else {
        same = mine.ch == " ";
      }
      if (!same && found++ < 8) {
        said += "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                ": Linux " + (column < drawn.size() ? cellText(drawn[column]) : "nothing") +
                ", Windows " + cellText(mine) + "\n";
      }
    }
  }
  if (linux.size() > windows.size()) said += "Linux has more rows\n";
  return said;
}

// Both editors, each in a pane of its own on its copy of the demo saves.
class EditorOnWindows : public ::testing::Test {
 protected:
  void start(int columns = 80, int rows = 25) {
    for (const char* side : {"linux", "windows"}) test::copyDemoFolder(dir_.path() / side);
    linux_ = std::make_unique<test::TmuxTerminal>(dir_.path() / "linux", columns, rows);
    windows_ = std::make_unique<test::TmuxTerminal>(dir_.path() / "windows", columns, rows);
    linux_->run(test::shellQuote(test::linuxSide().editor) + "; echo EXIT=$?");
    windows_->run(test::wineEnvironment() + " " + test::kWine + " " +
                  test::shellQuote(test::windowsSide().editor) + "; echo EXIT=$?");
  }

  // Types the keys on both, waits for the text on both, then compares what
  // they show.
  void step(const std::string& keys, const std::string& shown) {
    SCOPED_TRACE("after " + testing::PrintToString(keys) + ", " + shown);
    for (test::TmuxTerminal* term : {linux_.get(), windows_.get()}) {
      if (!keys.empty()) term->type(keys);
    }
    ASSERT_TRUE(linux_->waitForText(shown)) << linux_->capture();
    ASSERT_TRUE(windows_->waitForText(shown)) << windows_->capture();
    // The text on the terminal, once wine has drawn all of it, then the
    // cells in the console.
    const std::string text = linux_->capture();
    windows_->waitFor([&](const std::string& now) { return now == text; }, std::chrono::seconds(3));
    EXPECT_EQ(windows_->capture(), text);
    EXPECT_EQ(differences(linuxScreen(*linux_), windowsScreen()), "");
  }
  void press(const std::string& key) {
    for (test::TmuxTerminal* term : {linux_.get(), windows_.get()}) term->key(key);
  }

  // Ctrl+C on both: the same exit status, the same lines after it, the
  // same bytes in both folders.
  void interruptAndCompare(const std::vector<std::string>& summary) {
    press("C-c");
    for (test::TmuxTerminal* term : {linux_.get(), windows_.get()}) {
      ASSERT_TRUE(term->waitForText("EXIT=130")) << term->captureJoined();
      // Wine's terminal breaks a long line where the console's row ends.
      std::string shown = term->captureJoined();
      std::erase(shown, '\n');
      for (const std::string& line : summary)
        EXPECT_NE(shown.find(line), std::string::npos) << shown;
    }
    EXPECT_EQ(test::filesIn(dir_.path() / "windows"), test::filesIn(dir_.path() / "linux"));
  }

  test::ScratchDir dir_;
  std::unique_ptr<test::TmuxTerminal> linux_;
  std::unique_ptr<test::TmuxTerminal> windows_;
};

// Language, slot, hero, an edit written, the money written, Ctrl+C; and
// while the editor holds the save, the command line is refused it.
TEST_F(EditorOnWindows, AnEditAndTheMoneyAsOnLinux) {
  start();
  step("", "1. English version");
  step("1", "Choose the save to edit:");
  step("a", "M. Party's money");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set", "1", "1", "life=5"},
                                               {"set", "1", "1", "life=5", "--wait=1"}}) {
    const test::Outcome linux = test::runSaveTool(test::linuxSide(), dir_.path() / "linux", args);
    const test::Outcome windows =
        test::runSaveTool(test::windowsSide(), dir_.path() / "windows", args);
    EXPECT_EQ(linux.status, 1);
    EXPECT_NE(linux.err.find("save0.sav is open in another editor"), std::string::npos)
        << linux.err;
    EXPECT_EQ(windows.status, linux.status);
    EXPECT_EQ(windows.err, linux.err);
  }
  step("2", "Editing hero: Isolde");
  step("1", "New life:");
  step("77\r", "\u2502 77");
  step("\r", "M. Party's money");
  step("m", "New amount of money:");
  step("4321\r", "M. Party's money");
  step("3", "Editing hero: Garrick");
  step(" \r", "M. Party's money");
  interruptAndCompare({"dunmarrow-ce: save0.sav: hero 2 Isolde written (2 bytes changed)",
                       "dunmarrow-ce: save0.sav: balance written at 24223 (2 bytes changed)",
                       "dunmarrow-ce: backup of save0.sav before this run: save0.sav.bak"});
}

TEST_F(EditorOnWindows, TheRussianScreensAsOnLinux) {
  start();
  step("", "1. English version");
  step("2", "Выберите сохранение для правки:");
  step("1", "M. Деньги отряда");
  step("3", "Правка героя: Гаррик");
  step("a", "Новое сопр. магии (%):");
  step("25\r", "\u2502 25%");
  step("\r", "M. Деньги отряда");
  interruptAndCompare({"dunmarrow-ce: save2.sav: hero 3"});
}

// A console too small for the screen shows the notice, and Ctrl+C still
// ends the editor.
TEST_F(EditorOnWindows, TheNoticeOfASmallConsoleAsOnLinux) {
  start(70, 20);
  step("", "Ctrl+C to quit.");
  step("1", "Ctrl+C to quit.");
  interruptAndCompare({});
}

// Ctrl+C ends dunmarrow-save as SIGINT does: at once with 130 while nothing
// is being written, here while it waits for the document on standard input.
TEST(SaveToolOnWindows, CtrlCEndsItAsOnLinux) {
  test::ScratchDir dir;
  for (const test::BuildSide& side : {test::linuxSide(), test::windowsSide()}) {
    SCOPED_TRACE(side.name);
    const fs::path folder = dir.path() / side.name;
    test::copyDemoFolder(folder);
    const auto before = test::filesIn(folder);
    test::TmuxTerminal term(folder);
    term.run("echo STARTED; " + side.environment + " " + side.runner + " " +
             test::shellQuote(side.saveTool) + " apply 3 -; echo EXIT=$?");
    ASSERT_TRUE(term.waitForText("STARTED"));
    // Time to start and to take Ctrl+C over: wine's first start is slow.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    term.key("C-c");
    EXPECT_TRUE(term.waitForText("EXIT=130")) << term.capture();
    EXPECT_EQ(test::filesIn(folder), before);
  }
}

}  // namespace
}  // namespace dm
