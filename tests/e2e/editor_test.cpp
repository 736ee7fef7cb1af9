// The real editor in a real terminal, from start to farewell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
  ASSERT_TRUE(term.waitForText("English version"));
  term.type("1a");
  ASSERT_TRUE(term.waitForText("M. "));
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

}  // namespace
}  // namespace dm
