/*
 * Drives runEditorProgram as a whole, with a scripted console in place of the screen, and checks
 * exit status, both output streams, the files left on disk and whether a terminal was opened at
 * all. The fixture writes a language.dat and a save0.sav into a scratch directory, and run()
 * builds the environment from a file system, a terminal factory and a callback for raised signals.
 * The program calls the factory itself, so a run that fails early never reaches it. What the
 * callbacks saw and what the streams hold come back together in one ProgramRun.
 */
#include "terminal/driver/editor_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "core/files/ending_signals.h"
#include "core/files/file_paths.h"
#include "support/checked_file_system.h"
#include "support/editor_command.h"
#include "support/fixtures.h"
#include "support/shipped_saves.h"
#include "terminal/console/interrupted.h"
#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Keys from a script; once they run out, the signal the test names
// arrives (0: the script just ends).
class ScriptedTerminal final : public EditorTerminal {
 public:
  ScriptedTerminal(std::string_view keys, int signalAtEnd, std::string restoreProblem)
      : console_(keys, signalAtEnd), restoreProblem_(std::move(restoreProblem)) {}
  Console& console() override { return console_; }
  void closeShowingText() override {}
  void close() override {}
  std::string restoreProblem() const override { return restoreProblem_; }

 private:
  class Keys final : public ScriptedConsole {
   public:
    Keys(std::string_view keys, int signal) : ScriptedConsole(keys), signal_(signal) {}

   protected:
    // The throw comes only when the script is used up, so the work of the scripted keys is done
    // before the signal arrives. With keys left, or with signal 0, the wait is that of the plain
    // scripted console.
    void waitForKeys() override {
      if (keysLeft() == 0 && signal_ != 0) throw Interrupted(signal_);
      ScriptedConsole::waitForKeys();
    }

   private:
    int signal_;
  };
  Keys console_;
  std::string restoreProblem_;
};

// What one run left behind. raisedAgain stays 0 unless the program hands a signal back to be
// raised, which works as "none" because no signal has the number 0.
struct ProgramRun {
  int status = 0;
  std::string out;
  std::string err;
  bool terminalOpened = false;
  int raisedAgain = 0;
};

class EditorProgramTest : public ::testing::Test {
 protected:
  // dir_ is a member, so the scratch directory exists before this body writes the files by their
  // relative names. The same sample table serves for both languages, which lets the tests expect
  // the same texts whichever is picked.
  EditorProgramTest() {
    const TextTable table = test::sampleTable();
    test::writeFile("language.dat", encodeLanguageFile({table, table}));
    freshSave();
  }
  // Heroes 1 and 2 of the sample table.
  static void freshSave() {
    test::writeFile("save0.sav", test::heroSave(test::sampleTable(), 2000, {{1, 1500}, {2, 1700}}));
  }

  // The terminal's restore problem is not an argument: it is taken from restoreProblem_ when the
  // factory runs, so a test sets that member before calling run().
  ProgramRun run(std::vector<std::string> args, std::string_view keys = "", int signal = 0,
                 FileSystem& files = systemFileSystem()) {
    ProgramRun result;
    // Filled in by the factory and only compared with null afterwards. The program owns the
    // terminal and may have destroyed it by the time it returns, so the pointer must not be
    // followed there.
    ScriptedTerminal* opened = nullptr;
    const EditorEnvironment environment{files, test::placesWithNothingInstalled(),
                                        [&]() -> std::unique_ptr<EditorTerminal> {
                                          auto terminal = std::make_unique<ScriptedTerminal>(
                                              keys, signal, restoreProblem_);
                                          opened = terminal.get();
                                          return terminal;
                                        },
                                        [&](int raised) { result.raisedAgain = raised; }};
    std::ostringstream out;
    std::ostringstream err;
    result.status = runEditorProgram(args, environment, out, err);
    result.out = out.str();
    result.err = err.str();
    result.terminalOpened = opened != nullptr;
    return result;
  }

  test::ScratchDir dir_;
  std::string restoreProblem_;
};

TEST_F(EditorProgramTest, RefusedCommandLinesAndTheTextsAboutItself) {
  // Status 2 marks a command line that is refused, 0 one that is answered with a text. An empty
  // out or err matches any text, so in those rows that stream is left unchecked.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // what it starts with
    std::string err;  // what it holds
  } cases[] = {
      {{"--frobnicate"}, 2, "", "dunmarrow-ce: unknown option --frobnicate\nusage: dunmarrow-ce"},
      {{"a", "b"}, 2, "", "one folder of saves at most, not a and b"},
      {{"--version"}, 0, "dunmarrow-ce " DM_PROJECT_VERSION "\n", ""},
      {{"--help", "saves"}, 0, "usage: dunmarrow-ce [--no-backup] [DIR]", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramRun result = run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.out.starts_with(c.out)) << result.out;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    // Neither a refusal nor a help text may take over the screen, so the factory must not have
    // been called.
    EXPECT_FALSE(result.terminalOpened);
  }
  // The help names the places of language.dat, the folder of the saves first.
  const std::string help = run({"--help", "saves"}).out;
  // joinPath puts the path together, so the expected text does not fix a separator of its own.
  EXPECT_NE(help.find("  " + joinPath("saves", "language.dat") + "\n"), std::string::npos);
  // The keys as the screens take them.
  EXPECT_NE(help.find("the files\nsave0.sav to save7.sav, full-screen"), std::string::npos) << help;
  EXPECT_NE(
      help.find("Keys:\n"
                "  language screen   1 English, 2 Russian, Esc ends\n"
                "  save screen       A, Q, 1 to 6 pick slots 1 to 8, Esc ends\n"
                "  hero menu         1 to 9 and A to D heroes 1 to 13, M the money, Esc ends\n"
                "  parameter editor  1 to 8 and A to E edit a value, 9 the talent, Space\n"
                "                    restores the values read, Enter writes, Esc leaves\n"),
      std::string::npos)
      << help;
}

// What is wrong before the first screen is told on a plain terminal.
TEST_F(EditorProgramTest, AFolderOrTableThatIsNotThereStopsBeforeTheTerminal) {
  // A path that exists but is an ordinary file, which must be told apart from one that is missing.
  test::writeFile("plain", {});
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"nowhere"}, "dunmarrow-ce: nowhere: No such file or directory\n"},
      {{"plain"}, "dunmarrow-ce: plain is not a folder\n"},
      {{"empty"}, "dunmarrow-ce: language.dat is in none of these places"},
  };
  // An existing folder without a language.dat. The fixture's own language.dat lies in the current
  // directory, and the error shows that it is not taken when another folder is named.
  fs::create_directory("empty");
  for (const auto& c : cases) {
    const ProgramRun result = run(c.args);
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
    EXPECT_FALSE(result.terminalOpened) << c.err;
  }
}

TEST_F(EditorProgramTest, WithoutATerminalTheRunIsAnErrorReport) {
  // The factory throws instead of returning a terminal. The program has to catch this, print the
  // exception's text after its own name and return 1, and nothing may escape to the caller.
  const EditorEnvironment environment{systemFileSystem(), test::placesWithNothingInstalled(),
                                      []() -> std::unique_ptr<EditorTerminal> {
                                        throw std::runtime_error("the editor needs a terminal");
                                      },
                                      [](int) {}};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runEditorProgram({}, environment, out, err), 1);
  EXPECT_EQ(err.str(), "dunmarrow-ce: the editor needs a terminal\n");
  EXPECT_EQ(out.str(), "");
}

// Hero 2's life set to 99 and written, then Esc to the farewell.
constexpr std::string_view kEditHeroTwo = "1a2199\r\r\x1b";

TEST_F(EditorProgramTest, ARunThatWritesListsItsWritesAfterTheFarewell) {
  // The keys in order: 1 picks English, a the first slot, 2 the second hero, 1 the life; 99 and
  // Enter give the value, the next Enter writes it and Esc ends the run.
  const ProgramRun result = run({}, kEditHeroTwo);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "dunmarrow-ce: save0.sav: hero 2 Hero2 written (2 bytes changed)\n"
            "dunmarrow-ce: backup of save0.sav before this run: save0.sav.bak\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::exists("save0.sav.bak"));
  // Without a backup, and with a terminal that could not be put back.
  freshSave();
  // The first run left this backup. It has to go, or the check after the second run would find the
  // old file and say nothing about --no-backup.
  fs::remove("save0.sav.bak");
  restoreProblem_ = "the terminal modes could not be put back";
  const ProgramRun plain = run({"--no-backup", "."}, kEditHeroTwo);
  // A terminal that could not be put back is reported on the error stream, but the save was
  // written, so the status stays 0.
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, "dunmarrow-ce: save0.sav: hero 2 Hero2 written (2 bytes changed)\n");
  EXPECT_FALSE(fs::exists("save0.sav.bak"));
  EXPECT_EQ(plain.err, "dunmarrow-ce: the terminal modes could not be put back\n");
}

TEST_F(EditorProgramTest, ABackupThatCannotBeMadeIsReportedWithTheWayOut) {
  // Lets a write to a file of the backup's name fail with ENOSPC, the error whose system text the
  // report must carry. The save itself is not the file that fails.
  test::CheckedFileSystem files("~.save0.sav.bak.", test::FileOp::kWrite, 1, ENOSPC);
  const Bytes before = test::readFile("save0.sav");
  const ProgramRun result = run({}, kEditHeroTwo, 0, files);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("(dunmarrow-ce --no-backup writes without a backup)\n"),
            std::string::npos)
      << result.err;
  // The backup comes before the write, so when it fails the save must still hold its old bytes and
  // no write may be listed.
  EXPECT_EQ(test::readFile("save0.sav"), before);
  EXPECT_EQ(result.out, "");
}

// A signal ends the run with 128 + n and the terminal back; one the editor
// gives no status of its own ends the process by itself once it is.
TEST_F(EditorProgramTest, SignalsEndTheRunAfterTheSummary) {
  // raisedAgain is the signal the program must hand back to be raised, or 0 where its status alone
  // tells of the signal.
  struct Case {
    int signal;
    int status;
    int raisedAgain;
  };
  // The status is 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM is 15 and gives
  // 143.
  std::vector<Case> cases = {{SIGINT, 130, 0}, {SIGTERM, 143, 0}};
  // A signal that ends the program by itself, where the platform has one
  // (SIGUSR1): it is raised again once the terminal is back.
  if (const std::vector<int> others = otherEndingSignals(); !others.empty()) {
    cases.push_back({others.front(), 128 + others.front(), others.front()});
  }
  for (const auto& c : cases) {
    freshSave();
    // The script has no Esc at its end. After the second Enter has written the hero, the next wait
    // for a key finds the script empty and throws the signal, so the write is complete and must
    // still be listed. The save is made anew for each signal, as otherwise the second run would
    // find life 99 already there.
    const ProgramRun result = run({"--no-backup"}, "1a2199\r\r", c.signal);
    EXPECT_EQ(result.status, c.status) << c.signal;
    EXPECT_EQ(result.raisedAgain, c.raisedAgain) << c.signal;
    EXPECT_EQ(result.out, "dunmarrow-ce: save0.sav: hero 2 Hero2 written (2 bytes changed)\n");
  }
}

}  // namespace
}  // namespace dm
