// The real editor in a real terminal, from start to farewell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/text/text_table.h"
#include "e2e/tmux_terminal.h"
#include "support/fixtures.h"
#include "support/shipped_saves.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(test::shippedLanguageFile(), dir_.path() / "language.dat");
    tables_ = test::languageFileOf(test::readFile("language.dat"));
  }
  // Starts the editor in a shell that reports its exit status and the
  // terminal modes before and after.
  void start(test::TmuxTerminal& term) {
    term.run("stty -g > modes.before; " + test::shellQuote(test::editorPath()) +
             "; status=$?; stty -g > modes.after; echo EXIT=$status");
  }
  Bytes heroSave(std::size_t size, std::initializer_list<std::pair<int, std::size_t>> heroes) {
    return test::heroSave(tables_.english, size, heroes);
  }
  static std::vector<std::size_t> changed(const Bytes& before, const Bytes& after) {
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < before.size() && k < after.size(); ++k) {
      if (before[k] != after[k]) at.push_back(k);
    }
    return at;
  }
  static void expectModesRestored() {
    EXPECT_EQ(test::readFile("modes.before"), test::readFile("modes.after"));
  }
  // From the language screen to hero 2's editor.
  bool openHeroTwo(test::TmuxTerminal& term) const {
    if (!test::openSlotA(term)) return false;
    term.type("2");
    return term.waitForText(tables_.english.heroNames[1]);
  }
  // Until row 24 reads text (without its trailing blanks).
  static bool waitForRow24(test::TmuxTerminal& term, const std::string& text) {
    return term.waitFor([&](const std::string&) { return term.line(24) == test::trimmed(text); });
  }
  // From the hero menu to the end of the run: nothing written, nothing said.
  static void expectNothingWritten(test::TmuxTerminal& term, const Bytes& save) {
    ASSERT_TRUE(term.waitForText("M. ")) << term.capture();
    term.key("Escape");
    ASSERT_TRUE(term.waitForText("EXIT=0"));
    EXPECT_EQ(test::readFile("save0.sav"), save);
    EXPECT_FALSE(fs::exists("save0.sav.bak"));
    const std::string shown = term.captureJoined();
    EXPECT_NE(shown.find("Made by the Dunmarrow CE team\nEXIT=0"), std::string::npos) << shown;
  }
  // The row of the parameter editor's key prompt, and with a value prompt behind it.
  std::string keyPromptRow() const { return std::string(7, ' ') + tables_.english.pressAKey; }
  std::string valuePromptRow(int prompt) const {
    std::string row = keyPromptRow();
    row.resize(30, ' ');
    return row + tables_.english.parameterPrompts[static_cast<std::size_t>(prompt - 1)];
  }

  test::ScratchDir dir_;
  LanguageFile tables_;
};

TEST_F(EditorTest, LanguageSaveScreenAndFarewellOnTheNormalScreen) {
  Bytes save = heroSave(200, {});
  test::putTitle(save, "Ab\x1b[");  // a title with ESC: shows a glyph, does nothing
  test::writeFile("save0.sav", save);
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(term.waitForText("1. English version"));
  EXPECT_NE(term.capture().find("2. Русская версия"), std::string::npos);
  EXPECT_NE(term.capture(true).find("ESC - exit"), std::string::npos);
  term.type("1");
  ASSERT_TRUE(term.waitForText("A : Ab\u2190["));
  EXPECT_NE(term.capture().find("Q : empty slot"), std::string::npos);
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0"));
  const std::string shown = term.capture();
  // All nine farewell lines, the empty one that opens them included.
  EXPECT_NE(shown.find("\n\nDunmarrow CE\n"), std::string::npos);
  EXPECT_NE(shown.find("Game information: www.dunmarrow.example\nMade by the Dunmarrow CE team\n"),
            std::string::npos);
  expectModesRestored();
}

TEST_F(EditorTest, HeroEditWithEnterChangesExactlyTheDescribedBytes) {
  const Bytes save = heroSave(4000, {{1, 3000}, {2, 3300}});
  test::writeFile("save0.sav", save);
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(test::typeLifeOfHero(term, tables_.english.heroNames[1], "2", "77"))
      << term.capture();
  term.key("Enter");
  ASSERT_TRUE(term.waitForText("M. "));
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0"));
  const std::size_t base = test::blockBaseAt(tables_.english, 2, 3300);
  const Bytes now = test::readFile("save0.sav");
  EXPECT_EQ(now.size(), save.size());
  // Life and its current value; the talent's places stay as they were.
  EXPECT_EQ(changed(save, now), (std::vector<std::size_t>{base + 61, base + 109}));
  EXPECT_EQ(now[base + 61], 77);
  expectModesRestored();
}

TEST_F(EditorTest, NewBalanceChangesExactlyItsFourBytes) {
  Bytes save = heroSave(20000, {{1, 15000}});
  const std::size_t marker = 16000;
  test::putBytes(save, marker, tables_.english.moneyMarker);
  save[marker - 8] = 16;
  test::writeFile("save0.sav", save);
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(test::openSlotA(term)) << term.capture();
  term.type("m");
  std::string prompt = tables_.english.newBalancePrompt;
  prompt.erase(prompt.find_last_not_of(' ') + 1);  // the pane drops trailing blanks
  ASSERT_TRUE(term.waitForText(prompt)) << term.capture();
  term.type("-2");
  term.key("Enter");
  ASSERT_TRUE(term.waitForText("M. "));
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0"));
  const Bytes now = test::readFile("save0.sav");
  const std::size_t field = marker + 16;
  EXPECT_EQ(changed(save, now), (std::vector<std::size_t>{field, field + 1, field + 2, field + 3}));
  EXPECT_EQ(now[field], 0xFE);
  EXPECT_EQ(now[field + 3], 0xFF);
}

// Two editors on one save: the second cannot take it while the first holds
// it, so neither can undo what the other writes.
TEST_F(EditorTest, ASecondEditorOnTheSameSaveEndsWithAReport) {
  const Bytes save = heroSave(4000, {{1, 3000}, {2, 3300}});
  test::writeFile("save0.sav", save);
  test::TmuxTerminal first(dir_.path());
  start(first);
  ASSERT_TRUE(first.waitForText("English version"));
  first.type("1a");
  ASSERT_TRUE(first.waitForText("M. "));
  test::TmuxTerminal second(dir_.path());
  second.run(test::shellQuote(test::editorPath()) + "; echo EXIT=$?");
  ASSERT_TRUE(second.waitForText("English version"));
  second.type("1a");
  ASSERT_TRUE(second.waitForText("EXIT=1")) << second.capture();
  EXPECT_NE(second.captureJoined().find("dunmarrow-ce: save0.sav is open in another editor"),
            std::string::npos)
      << second.capture();
  first.key("Escape");
  ASSERT_TRUE(first.waitForText("EXIT=0"));
  EXPECT_EQ(test::readFile("save0.sav"), save);
}

// The game rewrites the save while the editor has it open: the editor's
// write would undo it, so it writes nothing and says why.
TEST_F(EditorTest, ASaveChangedOnDiskIsNotWrittenOver) {
  const Bytes save = heroSave(4000, {{1, 3000}, {2, 3300}});
  test::writeFile("save0.sav", save);
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(test::typeLifeOfHero(term, tables_.english.heroNames[1], "2", "77"))
      << term.capture();
  Bytes byTheGame = save;
  byTheGame[100] = 0x42;
  test::writeFile("other.sav", byTheGame);
  fs::rename("other.sav", "save0.sav");
  term.key("Enter");
  ASSERT_TRUE(term.waitForText("EXIT=1")) << term.capture();
  EXPECT_NE(term.captureJoined().find(
                "dunmarrow-ce: save0.sav changed on disk since it was read; nothing was written"),
            std::string::npos)
      << term.capture();
  EXPECT_EQ(test::readFile("save0.sav"), byTheGame);
  expectModesRestored();
}

TEST_F(EditorTest, MissingLanguageFileIsReportedBeforeAnythingIsDrawn) {
  fs::remove("language.dat");
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(term.waitForText("EXIT=1"));
  const std::string shown = term.capture();
  EXPECT_NE(shown.find("language.dat"), std::string::npos);
  EXPECT_NE(shown.find("dunmarrow-ce/language.dat"), std::string::npos);
  expectModesRestored();
}

TEST_F(EditorTest, SignalsRestoreTheTerminalWithTheirExitStatus) {
  const struct {
    int signal;
    const char* status;
  } cases[] = {{SIGINT, "EXIT=130"}, {SIGTERM, "EXIT=143"}, {SIGHUP, "EXIT=129"}};
  for (const auto& c : cases) {
    test::TmuxTerminal term(dir_.path());
    start(term);
    ASSERT_TRUE(term.waitForText("English version"));
    const int pid = term.childPid("dunmarrow-ce");
    ASSERT_GT(pid, 0);
    ::kill(pid, c.signal);
    EXPECT_TRUE(term.waitForText(c.status)) << c.signal << "\n" << term.capture();
    expectModesRestored();
  }
}

TEST_F(EditorTest, SmallTerminalShowsANoticeUntilItGrows) {
  test::TmuxTerminal term(dir_.path(), 79, 24);
  start(term);
  ASSERT_TRUE(term.waitForText("80x25"));
  term.resize(80, 25);
  ASSERT_TRUE(term.waitForText("1. English version"));
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0"));
}

// Esc on the empty line of a prompt leaves it and the field keeps its value;
// on a typed line Esc takes the typing back first.
TEST_F(EditorTest, APromptIsLeftWithEscOnItsEmptyLine) {
  const Bytes save = heroSave(4000, {{1, 3000}, {2, 3300}});
  test::writeFile("save0.sav", save);
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(openHeroTwo(term)) << term.capture();
  term.type("1");
  ASSERT_TRUE(waitForRow24(term, valuePromptRow(1))) << term.capture();
  term.key("Escape");
  ASSERT_TRUE(waitForRow24(term, keyPromptRow())) << term.capture();
  term.type("212");
  ASSERT_TRUE(waitForRow24(term, valuePromptRow(2) + "12")) << term.capture();
  term.key("Escape");
  ASSERT_TRUE(waitForRow24(term, valuePromptRow(2))) << term.capture();
  term.key("Escape");
  ASSERT_TRUE(waitForRow24(term, keyPromptRow())) << term.capture();
  term.key("Enter");  // the values as read: nothing to write
  expectNothingWritten(term, save);
  expectModesRestored();
}

// A line end on row 24 would move the cursor to row 25, and the next one
// would scroll the header away.
TEST_F(EditorTest, EnterOnAPromptWithoutANumberMovesNothing) {
  const Bytes save = heroSave(4000, {{1, 3000}, {2, 3300}});
  test::writeFile("save0.sav", save);
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(openHeroTwo(term)) << term.capture();
  term.type("1");
  ASSERT_TRUE(waitForRow24(term, valuePromptRow(1))) << term.capture();
  const std::string prompted = term.capture(true);
  const std::string cursor = term.format("#{cursor_x},#{cursor_y}");
  for (int k = 0; k < 3; ++k) term.key("Enter");
  term.type("   ");
  term.key("Enter");  // blanks are rubbed out
  term.type("5");
  ASSERT_TRUE(waitForRow24(term, valuePromptRow(1) + "5")) << term.capture();
  EXPECT_NE(term.line(2).find(tables_.english.editorTitle), std::string::npos) << term.capture();
  term.key("BSpace");
  EXPECT_TRUE(term.waitFor([&](const std::string&) { return term.capture(true) == prompted; }))
      << term.capture();
  EXPECT_EQ(term.format("#{cursor_x},#{cursor_y}"), cursor);
  term.type("66");
  term.key("Enter");
  ASSERT_TRUE(term.waitForText("\u2502 66")) << term.capture();
  EXPECT_NE(term.line(2).find(tables_.english.editorTitle), std::string::npos) << term.capture();
  term.key("Escape");
  expectNothingWritten(term, save);
}

// Opened by mistake, the account page is left with Esc: the save keeps its
// bytes and its time, and the page comes back on the next M.
TEST_F(EditorTest, AnAccountPageLeftWithEscLeavesTheSaveAlone) {
  Bytes save = heroSave(20000, {{1, 15000}});
  test::putBytes(save, 16000, tables_.english.moneyMarker);
  save[16000 - 8] = 16;
  test::writeFile("save0.sav", save);
  fs::last_write_time("save0.sav", fs::last_write_time("save0.sav") - std::chrono::hours(2));
  const fs::file_time_type written = fs::last_write_time("save0.sav");
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(test::openSlotA(term)) << term.capture();
  const std::string prompt = test::trimmed(tables_.english.newBalancePrompt);
  for (const std::string typed : {"", "12"}) {
    term.type("m");
    ASSERT_TRUE(term.waitForText(tables_.english.moneyFieldLabel + "16016")) << term.capture();
    ASSERT_TRUE(term.waitForText(prompt)) << term.capture();
    if (!typed.empty()) {
      term.type(typed);
      ASSERT_TRUE(term.waitForText(tables_.english.newBalancePrompt + typed)) << term.capture();
      term.key("Escape");
    }
    term.key("Escape");
    ASSERT_TRUE(term.waitForText("M. ")) << term.capture();
    EXPECT_EQ(test::readFile("save0.sav"), save);
    EXPECT_EQ(fs::last_write_time("save0.sav"), written);
  }
  expectNothingWritten(term, save);
  EXPECT_EQ(fs::last_write_time("save0.sav"), written);
}

// Esc at the balance to search for goes back before any search: no failure
// page, and the next M asks again.
TEST_F(EditorTest, TheBalanceToSearchForIsLeftWithEsc) {
  const Bytes save = heroSave(20000, {{1, 15000}});
  test::writeFile("save0.sav", save);
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(test::openSlotA(term)) << term.capture();
  term.type("m");
  ASSERT_TRUE(term.waitForText(tables_.english.searchByValueQuestion)) << term.capture();
  term.type("y");
  ASSERT_TRUE(term.waitForText(test::trimmed(tables_.english.currentBalancePrompt)))
      << term.capture();
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("M. ")) << term.capture();
  term.type("m");
  ASSERT_TRUE(term.waitForText(tables_.english.searchByValueQuestion)) << term.capture();
  term.type("n");
  expectNothingWritten(term, save);
}

// While the notice hides the screen, keys are dropped: the Enter that would
// write the hero and the 5 that would open a prompt do nothing, and the
// screen comes back as it was.
TEST_F(EditorTest, KeysPressedUnderTheSmallTerminalNoticeDoNothing) {
  const Bytes save = heroSave(4000, {{1, 3000}, {2, 3300}});
  test::writeFile("save0.sav", save);
  test::TmuxTerminal term(dir_.path());
  start(term);
  ASSERT_TRUE(test::typeLifeOfHero(term, tables_.english.heroNames[1], "2", "77"))
      << term.capture();
  ASSERT_TRUE(waitForRow24(term, keyPromptRow())) << term.capture();
  const std::string editing = test::visibleCells(term.capture(true));
  const std::string cursor = term.format("#{cursor_x},#{cursor_y}");
  term.resize(70, 20);
  ASSERT_TRUE(term.waitForText(
      "The terminal is 70x20; the editor needs 80x25. Enlarge it, or press\nCtrl+C to quit."))
      << term.capture();
  term.key("Enter");
  term.type("5");
  // A narrow terminal breaks the notice between words.
  term.resize(30, 10);
  ASSERT_TRUE(term.waitForText(
      "The terminal is 30x10; the\neditor needs 80x25. Enlarge\nit, or press Ctrl+C to quit."))
      << term.capture();
  term.key("Enter");
  // Time to take the keys while the terminal is still small.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  term.resize(80, 25);
  EXPECT_TRUE(term.waitFor([&](const std::string&) {
    return test::visibleCells(term.capture(true)) == editing;
  })) << term.capture();
  EXPECT_EQ(term.format("#{cursor_x},#{cursor_y}"), cursor);
  term.key("Escape");
  expectNothingWritten(term, save);
}

}  // namespace
}  // namespace dm
