// The editor as a program among others: its options, where it finds its
// data, the backup it keeps, what it says after the farewell, and how it
// stands in terminals other than 80x25.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "e2e/tmux_terminal.h"
#include "support/editor_command.h"
#include "support/fixtures.h"
#include "support/shipped_saves.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::shellQuote;

// The lookup must see only what a test puts in its places.
const std::string kNoData = "XDG_DATA_HOME=/nowhere/home XDG_DATA_DIRS=/nowhere/system";

// Fixture for running the built editor in a real tmux pane. Tests name files relative to the
// working directory and give the pane dir_.path(), so both must be the same folder: what a test
// writes as save0.sav is what the editor opens there.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() { tables_ = test::languageFileOf(test::readFile(test::shippedLanguageFile())); }

  // Runs a shell command line in a pane and waits for its exit status.
  std::string runToEnd(test::TmuxTerminal& term, const std::string& line,
                       const std::string& status = "EXIT=") {
    term.run(line + "; echo EXIT=$?");
    // The shell shows the typed line with EXIT=$? in it, so a status with its digit, such as
    // EXIT=0, is what tells a finished command from one just typed.
    EXPECT_TRUE(term.waitForText(status)) << term.capture();
    return term.captureJoined();
  }
  std::string editor(const std::string& arguments = "") const {
    // The assignments in front hold for this one command, not for the shell. The arguments go in
    // unquoted, so a caller can add redirections or further commands, and must quote odd names
    // itself.
    return kNoData + " " + shellQuote(test::editorPath()) + (arguments.empty() ? "" : " ") +
           arguments;
  }
  void putTable(const fs::path& folder) const {
    fs::create_directories(folder);
    // copy_file throws if the target exists, so a folder can take the table once until it is
    // removed again.
    fs::copy_file(test::shippedLanguageFile(), folder / "language.dat");
  }
  // A save with heroes 1 and 2 and a money marker leading to 16016.
  Bytes markedSave() const {
    // heroSave fills the save with 0x41, so a field nobody set reads as 41 41 41 41. The byte
    // counts expected further down rest on that filler.
    Bytes save = test::heroSave(tables_.english, 20000, {{1, 15000}, {2, 15300}});
    test::putBytes(save, 16000, tables_.english.moneyMarker);
    // The byte 8 before the marker holds the distance from the marker to the balance: 16000 + 16 =
    // 16016, the place the editor later reports.
    save[16000 - 8] = 16;
    return save;
  }

  test::ScratchDir dir_;
  LanguageFile tables_;
};

TEST_F(ProgramTest, HelpVersionAndUnknownOptions) {
  // A capture holds just the visible rows, so the pane is tall enough to keep the whole help text
  // from scrolling out.
  test::TmuxTerminal term(dir_.path(), 100, 60);
  std::string shown = runToEnd(term, editor("--help"), "EXIT=0");
  for (const char* text :
       {"usage: dunmarrow-ce [--no-backup] [DIR]", "--no-backup", "hero menu",
        "language.dat is looked for in these places, in this order:", "./language.dat",
        "/nowhere/home/dunmarrow-ce/language.dat", "/nowhere/system/dunmarrow-ce/language.dat",
        "/src/programs/../share/dunmarrow-ce/language.dat"}) {
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
  }
  EXPECT_FALSE(term.alternateScreen());
  // Without the clear, the EXIT=0 of the run before would still stand in the pane and end the next
  // wait at once.
  term.run("clear");
  shown = runToEnd(term, editor("--version"), "EXIT=0");
  EXPECT_NE(shown.find("dunmarrow-ce " DM_PROJECT_VERSION "\n"), std::string::npos) << shown;
  term.run("clear");
  shown = runToEnd(term, editor("--frobnicate 2> err.txt; cat err.txt; (exit 2)"), "EXIT=2");
  const Bytes err = test::readFile("err.txt");
  // The redirection catches standard error alone, and the whole file is compared, so an extra line
  // there fails the test.
  EXPECT_EQ(std::string(err.begin(), err.end()),
            "dunmarrow-ce: unknown option --frobnicate\n"
            "usage: dunmarrow-ce [--no-backup] [DIR]\n");
}

// language.dat in the folder of the saves first, then the user's, then
// beside the program, then the system's data folders; none: every place
// named.
TEST_F(ProgramTest, TheLanguageFileIsLookedForInEachPlaceInTurn) {
  // A copy of the editor in a prefix of its own, with the table beside it.
  const fs::path prefix = dir_.path() / "prefix";
  fs::create_directories(prefix / "bin");
  fs::copy_file(test::editorPath(), prefix / "bin" / "dunmarrow-ce");
  putTable(prefix / "share" / "dunmarrow-ce");
  const std::string installed = shellQuote((prefix / "bin" / "dunmarrow-ce").string());
  test::writeFile("save0.sav", test::heroSave(tables_.english, 4000, {{1, 3000}}));
  fs::create_directories("games");
  test::writeFile("games/save0.sav", test::heroSave(tables_.english, 4000, {{1, 3000}}));
  const struct {
    const char* where;
    std::function<void()> setUp;
    std::string line;
  } cases[] = {
      {"the folder of the saves", [&] { putTable("games"); },
       kNoData + " " + shellQuote(test::editorPath()) + " games"},
      {"XDG_DATA_HOME", [&] { putTable("home/dunmarrow-ce"); },
       "XDG_DATA_HOME=" + shellQuote((dir_.path() / "home").string()) + " XDG_DATA_DIRS=/nowhere " +
           shellQuote(test::editorPath())},
      {"HOME's .local/share", [&] { putTable("user/.local/share/dunmarrow-ce"); },
       "env -u XDG_DATA_HOME HOME=" + shellQuote((dir_.path() / "user").string()) +
           " XDG_DATA_DIRS=/nowhere " + shellQuote(test::editorPath())},
      {"the second of XDG_DATA_DIRS", [&] { putTable("second/dunmarrow-ce"); },
       "XDG_DATA_HOME=/nowhere XDG_DATA_DIRS=/nowhere/first:" +
           shellQuote((dir_.path() / "second").string()) + " " + shellQuote(test::editorPath())},
      {"beside the program", [] {}, kNoData + " " + installed},
      // A build installed to a prefix takes its own table, not an older
      // one of the system's (a table of zeros here, which would show no
      // slot).
      {"beside the program, before the system's",
       [&] {
         fs::create_directories("second/dunmarrow-ce");
         test::writeFile("second/dunmarrow-ce/language.dat", Bytes(kLanguageFileSize, 0));
       },
       "XDG_DATA_HOME=/nowhere XDG_DATA_DIRS=" + shellQuote((dir_.path() / "second").string()) +
           " " + installed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    c.setUp();
    test::TmuxTerminal term(dir_.path());
    term.run(c.line + "; echo EXIT=$?");
    ASSERT_TRUE(term.waitForText("1. English version")) << term.capture();
    term.type("1");
    ASSERT_TRUE(term.waitForText("A : Keep1")) << term.capture();
    term.key("Escape");
    EXPECT_TRUE(term.waitForText("EXIT=0")) << term.capture();
    for (const char* folder : {"games/language.dat", "home", "user", "second"}) {
      fs::remove_all(folder);
    }
  }
  // A folder of saves without the table, and nowhere else to find it.
  test::TmuxTerminal term(dir_.path(), 120, 30);
  const std::string shown = runToEnd(term, editor("games"), "EXIT=1");
  for (const std::string& text :
       {std::string("dunmarrow-ce: language.dat is in none of these places:"),
        std::string("\n  games/language.dat\n"),
        std::string("\n  /nowhere/home/dunmarrow-ce/language.dat\n"),
        std::string("\n  /nowhere/system/dunmarrow-ce/language.dat\n")}) {
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
  }
  term.run("clear");
  EXPECT_NE(runToEnd(term, editor("nosuch"), "EXIT=1").find("dunmarrow-ce: nosuch: No such file"),
            std::string::npos);
}

// A hero and the balance written in one run: one backup, of the save as it
// was before the run's first write; the writes listed after the farewell.
TEST_F(ProgramTest, ARunBacksTheSaveUpOnceAndSaysWhatItWrote) {
  putTable(".");
  const Bytes original = markedSave();
  test::writeFile("save0.sav", original);
  test::TmuxTerminal term(dir_.path(), 100, 30);
  term.run(editor() + "; echo EXIT=$?");
  ASSERT_TRUE(test::typeLifeOfHero(term, tables_.english.heroNames[1], "2", "99"))
      << term.capture();
  // The Enter inside typeLifeOfHero ends the input of the value; this one leaves the hero and
  // writes the save. The backup is there as soon as the hero menu is back, not just at the end of
  // the run.
  term.key("Enter");
  ASSERT_TRUE(term.waitForText("M. "));
  EXPECT_EQ(test::readFile("save0.sav.bak"), original);
  const Bytes afterHero = test::readFile("save0.sav");
  term.type("m");
  std::string prompt = tables_.english.newBalancePrompt;
  // A capture drops the blanks at the end of a row, so a prompt ending in a space would not be
  // found. A prompt of blanks alone becomes empty, as npos + 1 is 0.
  prompt.erase(prompt.find_last_not_of(' ') + 1);
  ASSERT_TRUE(term.waitForText(prompt)) << term.capture();
  term.type("1094795527");  // 41 41 41 07: one byte of the field changes
  term.key("Enter");
  ASSERT_TRUE(term.waitForText("M. "));
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0"));
  // The backup must still equal the original and not afterHero: the second write of the run must
  // not replace it.
  EXPECT_EQ(test::readFile("save0.sav.bak"), original);
  EXPECT_NE(test::readFile("save0.sav"), afterHero);
  const std::string shown = term.captureJoined();
  const std::string lines =
      "Made by the Dunmarrow CE team\n"
      "dunmarrow-ce: save0.sav: hero 2 Isolde written (2 bytes changed)\n"
      "dunmarrow-ce: save0.sav: balance written at 16016 (1 byte changed)\n"
      "dunmarrow-ce: backup of save0.sav before this run: save0.sav.bak\n"
      "EXIT=0";
  // Searching for all the lines as one string also checks their order and that nothing stands
  // between them, up to the shell's own EXIT=0.
  EXPECT_NE(shown.find(lines), std::string::npos) << shown;
}

TEST_F(ProgramTest, NoBackupAndABackupThatCannotBeWritten) {
  putTable(".");
  const Bytes original = markedSave();
  const struct {
    const char* what;
    std::string arguments;
    bool backupIsAFolder;
    std::string status;
    std::string message;
  } cases[] = {
      {"--no-backup", "--no-backup", false, "EXIT=0",
       "dunmarrow-ce: save0.sav: balance written at 16016"},
      {"a folder where the backup goes", "", true, "EXIT=1",
       "dunmarrow-ce: cannot back up save0.sav to save0.sav.bak: Is a directory; nothing was "
       "written (dunmarrow-ce --no-backup writes without a backup)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have changed the save or left something at the backup's name, so both
    // are put back first.
    test::writeFile("save0.sav", original);
    fs::remove_all("save0.sav.bak");
    if (c.backupIsAFolder) fs::create_directory("save0.sav.bak");
    test::TmuxTerminal term(dir_.path(), 160, 30);
    term.run(editor(c.arguments) + "; echo EXIT=$?");
    ASSERT_TRUE(term.waitForText("1. English version"));
    // Three keys in one go: English, slot A, and the balance prompt of the hero menu.
    term.type("1am");
    std::string prompt = tables_.english.newBalancePrompt;
    prompt.erase(prompt.find_last_not_of(' ') + 1);
    ASSERT_TRUE(term.waitForText(prompt)) << term.capture();
    term.type("7");
    term.key("Enter");
    // After a write the editor returns to the hero menu and needs Escape to end. When the backup
    // fails it ends by itself with status 1, so no key is sent.
    if (c.status == "EXIT=0") {
      ASSERT_TRUE(term.waitForText("M. "));
      term.key("Escape");
    }
    ASSERT_TRUE(term.waitForText(c.status)) << term.capture();
    const std::string shown = term.captureJoined();
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    // The error says "back up save0.sav", so this text matches just the closing line that names a
    // finished backup.
    EXPECT_EQ(shown.find("backup of save0.sav"), std::string::npos) << shown;
    if (c.backupIsAFolder) {
      EXPECT_EQ(test::readFile("save0.sav"), original);
      // No temporary file is left behind.
      for (const auto& entry : fs::directory_iterator(".")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".save0")) << entry.path();
      }
    } else {
      EXPECT_FALSE(fs::exists("save0.sav.bak"));
    }
  }
}

TEST_F(ProgramTest, NothingWrittenNothingSaid) {
  putTable(".");
  test::writeFile("save0.sav", markedSave());
  test::TmuxTerminal term(dir_.path());
  term.run(editor() + "; echo EXIT=$?");
  ASSERT_TRUE(term.waitForText("1. English version"));
  term.type("1a2");
  ASSERT_TRUE(term.waitForText(tables_.english.heroNames[1]));
  term.key("Enter");  // nothing changed: nothing written
  ASSERT_TRUE(term.waitForText("M. "));
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0"));
  const std::string shown = term.captureJoined();
  // The farewell followed directly by the exit status leaves no room for a line about a write or a
  // backup.
  EXPECT_NE(shown.find("Made by the Dunmarrow CE team\nEXIT=0"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists("save0.sav.bak"));
}

// Where the language screen's first line stands in a pane.
std::pair<int, int> whereIs(test::TmuxTerminal& term, const std::string& text) {
  // Returns column and row counted from 1, or {0, 0} if the text is not there. The first match
  // from the top counts. The column is a byte offset, so it is right as long as single-byte
  // characters stand to the left.
  const std::string shown = term.capture();
  int row = 1;
  for (std::size_t begin = 0; begin < shown.size(); ++row) {
    // On a last row without a line break end is npos; substr then takes the rest, and the loop
    // stops after searching it.
    const std::size_t end = shown.find('\n', begin);
    const std::string line = shown.substr(begin, end - begin);
    if (const std::size_t at = line.find(text); at != std::string::npos) {
      return {static_cast<int>(at) + 1, row};
    }
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return {0, 0};
}

TEST_F(ProgramTest, ALargerTerminalShowsTheScreenInItsMiddle) {
  putTable(".");
  test::TmuxTerminal term(dir_.path(), 100, 40);
  term.run(editor() + "; echo EXIT=$?");
  ASSERT_TRUE(term.waitForText("1. English version"));
  // (30, 12) of the screen, the screen 10 columns and 7 rows in.
  EXPECT_EQ(whereIs(term, "1. English version"), (std::pair<int, int>{40, 19}));
  // Left of it the light grey of the screen's background, from the edge.
  const test::TextStyle inside = term.style("1. English version");
  const std::string cells = test::visibleCells(term.capture(true));
  std::size_t row = 0;
  // Skips 18 line breaks to reach the start of row 19, where the text was found.
  for (int k = 1; k < 19; ++k) row = cells.find('\n', row) + 1;
  std::string margin;
  // The text starts in column 40, so 39 blank cells precede it. visibleCells writes a blank as a
  // space, a slash, the background code and a space, for example " /47 ".
  for (int k = 0; k < 39; ++k) margin += " /" + std::to_string(inside.bg) + " ";
  EXPECT_EQ(cells.substr(row, margin.size()), margin);
  // If the background were the terminal's default, an unpainted margin would pass the comparison
  // above as well.
  EXPECT_NE(inside.bg, -1);
  term.resize(120, 30);
  // The redraw after a resize takes time, so the place is polled. The 80x25 screen now starts (120
  // - 80) / 2 = 20 columns and (30 - 25) / 2 = 2 rows in, which moves (30, 12) to (50, 14).
  EXPECT_TRUE(term.waitFor([&](const std::string&) {
    return whereIs(term, "1. English version") == std::pair<int, int>{50, 14};
  })) << term.capture();
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0"));
}

// Without an alternate screen (the Linux console), the last screen does not
// stand above the farewell.
TEST_F(ProgramTest, TheFarewellOfALinuxConsoleStandsOnAClearedScreen) {
  putTable(".");
  test::TmuxTerminal term(dir_.path());
  // TERM is changed for the editor alone; the pane itself is still tmux, so the test sees what the
  // editor sends for a terminal type without an alternate screen.
  term.run("TERM=linux " + editor() + "; echo EXIT=$?");
  ASSERT_TRUE(term.waitForText("1. English version"));
  term.key("Escape");
  ASSERT_TRUE(term.waitForText("EXIT=0"));
  const std::string shown = term.capture();
  EXPECT_EQ(shown.find("English version"), std::string::npos) << shown;
  // The line break after the name keeps "Made by the Dunmarrow CE team" from matching in place of
  // the farewell's own line.
  EXPECT_NE(shown.find("Dunmarrow CE\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace dm
