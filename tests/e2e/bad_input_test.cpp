// The real editor on broken folders, tables, saves and terminals: what the
// player sees, how it ends, and that no save changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/savefile/hero_locator.h"
#include "core/text/text_table.h"
#include "e2e/tmux_terminal.h"
#include "support/fixtures.h"
#include "support/sanitizers.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

using test::englishField;

const std::string kLeftArrow = "\u2190";  // the glyph of byte 0x1B

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int k = 0; k < times; ++k) all += text;
  return all;
}

// One thing to do on the way through a run and what the screen shows then.
struct Step {
  std::string keys;  // typed as they are; "\x1b" is Esc, "\r" Enter
  std::vector<std::string> shows = {};
  std::vector<std::string> grey = {};    // drawn in dark grey
  std::vector<std::string> absent = {};  // nowhere on the screen
  std::pair<int, int> size = {0, 0};     // the pane is resized first
  std::function<void()> change = {};     // done to the folder first
  int signal = 0;                        // sent to the editor after the keys
  std::string bytes = {};                // sent before the keys, at once, as a terminal would
};

class BadInputTest;

// One run in a folder of its own: how the folder is made, the way through
// the screens and how the run ends (any save changed is a failure).
struct Row {
  std::string name;
  std::function<void(BadInputTest&)> setUp;
  std::vector<Step> steps;
  std::string status;  // the shell's report of the exit status
  std::vector<std::string> message = {};
  bool unprivileged = false;  // run as nobody, since root may open anything
  std::string runIn = ".";
  std::string shell = "";  // said around the editor: "TERM=x @", "@ < /dev/null"
};

class BadInputTest : public ::testing::Test {
 public:
  // The folder of one run: the shipped table and a save with hero 1.
  void setUpFolder() {
    fs::copy_file(test::shippedLanguageFile(), "language.dat");
    tables_ = test::languageFileOf(test::readFile("language.dat"));
    test::writeFile("save0.sav", save("Keep1", 4000, {{1, 3000}}));
  }
  Bytes save(const std::string& title, std::size_t size,
             std::initializer_list<std::pair<int, std::size_t>> heroes = {}) const {
    Bytes bytes(size, 0x41);
    test::putTitle(bytes, title);
    for (const auto& [hero, at] : heroes) {
      test::putBytes(bytes, at, heroSearchKey(tables_.english, hero));
    }
    return bytes;
  }
  static void patchTable(std::size_t at, const Bytes& bytes) {
    Bytes table = test::readFile("language.dat");
    std::copy(bytes.begin(), bytes.end(), table.begin() + static_cast<std::ptrdiff_t>(at));
    test::writeFile("language.dat", table);
  }
  static void nameSlot(int slot, const std::string& name) {
    const test::FieldPlace place = englishField("saves", static_cast<std::size_t>(slot));
    Bytes field(place.size, 0);
    field[0] = static_cast<std::uint8_t>(name.size());
    test::putBytes(field, 1, name);
    patchTable(place.at, field);
  }
  // Every file below the folder, but the shell's notes of the modes: its
  // size and its first MiB (the sparse giants are never written).
  static std::map<std::string, std::pair<std::uintmax_t, std::string>> snapshot(
      const fs::path& top) {
    std::map<std::string, std::pair<std::uintmax_t, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      if (!entry.is_regular_file() || entry.path().filename().string().rfind("modes.", 0) == 0) {
        continue;
      }
      std::string head(std::min<std::uintmax_t>(entry.file_size(), 1 << 20), '\0');
      std::ifstream(entry.path(), std::ios::binary).read(head.data(), std::ssize(head));
      files[entry.path().string()] = {entry.file_size(), head};
    }
    return files;
  }
  static bool waitForStep(test::TmuxTerminal& term, const Step& step) {
    const auto ready = [&](const std::string& shown) {
      for (const std::string& text : step.shows) {
        if (shown.find(test::trimmed(text)) == std::string::npos) return false;
      }
      for (const std::string& text : step.absent) {
        if (shown.find(text) != std::string::npos) return false;
      }
      for (const std::string& text : step.grey) {
        if (!term.style(text).darkGrey()) return false;
      }
      return true;
    };
    if (term.waitFor(ready)) return true;
    ADD_FAILURE() << "after " << test::shellQuote(step.keys) << "\n" << term.capture();
    return false;
  }
  static void press(test::TmuxTerminal& term, const std::string& keys) {
    std::string text;
    for (const char c : keys) {
      if (c != '\x1b' && c != '\r') {
        text += c;
        continue;
      }
      if (!text.empty()) term.type(text);
      text.clear();
      term.key(c == '\x1b' ? "Escape" : "Enter");
    }
    if (!text.empty()) term.type(text);
  }

  // The editor's process id: a child of the pane's shell, or a grandchild
  // under a wrapper such as setsid; 0 if there is none.
  static int editorPid(test::TmuxTerminal& term) {
    const std::string shell = term.format("#{pane_pid}");
    const std::string editor =
        test::commandOutput("pgrep -x dunmarrow-ce -P " + shell + ",$(pgrep -d, -P " + shell + ")");
    return editor.empty() ? 0 : std::stoi(editor);
  }
  static bool signalEditor(test::TmuxTerminal& term, int signal) {
    const int pid = editorPid(term);
    if (pid > 0 && ::kill(pid, signal) == 0) return true;
    ADD_FAILURE() << "no editor to send " << strsignal(signal) << " to\n" << term.capture();
    return false;
  }

  // The command that runs the editor as nobody; empty if there is none.
  static std::string asNobody() {
    if (std::system("setpriv --version > /dev/null 2>&1") == 0) {
      return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    if (std::system("runuser --version > /dev/null 2>&1") == 0) return "runuser -u nobody -- ";
    return {};
  }

  // Sets the row's folder up, runs the editor through it in a fresh pane
  // and checks how it ended.
  void run(const Row& row) {
    SCOPED_TRACE(row.name);
    test::ScratchDir top;
    fs::create_directories(row.runIn);
    fs::current_path(row.runIn);
    setUpFolder();
    row.setUp(*this);
    std::string as;
    if (row.unprivileged && ::geteuid() == 0) {
      as = asNobody();
      if (as.empty()) GTEST_SKIP() << "neither setpriv nor runuser";
      fs::permissions(top.path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    }
    auto before = snapshot(top.path());
    std::string command = as + test::shellQuote(test::editorPath());
    if (const std::size_t at = row.shell.find('@'); at != std::string::npos) {
      command = std::string(row.shell).replace(at, 1, command);
    }
    test::TmuxTerminal term(fs::current_path());
    term.run("stty -g > modes.before; " + command +
             "; status=$?; stty -g > modes.after; echo EXIT=$status");
    for (const Step& step : row.steps) {
      if (step.change) {
        step.change();
        before = snapshot(top.path());
      }
      if (step.size.first != 0) term.resize(step.size.first, step.size.second);
      if (!step.bytes.empty()) term.type(step.bytes);
      press(term, step.keys);
      if (step.signal != 0 && !signalEditor(term, step.signal)) return;
      if (!waitForStep(term, step)) return;
    }
    ASSERT_TRUE(term.waitForText(row.status)) << term.capture();
    const std::string shown = term.captureJoined();
    for (const std::string& text : row.message) {
      EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    }
    EXPECT_EQ(test::readFile("modes.before"), test::readFile("modes.after"));
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_FALSE(term.alternateScreen());
    EXPECT_TRUE(term.style(row.status).plain()) << term.capture(true);
    EXPECT_TRUE(snapshot(top.path()) == before) << "a file changed";
  }

  LanguageFile tables_;
};

const Step kLanguageScreen = {"", {"1. English version"}};
// The editor sees no language.dat but the one of the row's folder.
const std::string kNoInstalledData = "XDG_DATA_HOME=/nowhere/home XDG_DATA_DIRS=/nowhere/system @";
const Step kEscape = {"\x1b", {}};
const std::string kMenu = "M. Party's money";

TEST_F(BadInputTest, LanguageTables) {
  const Row rows[] = {
      {"no language.dat anywhere",
       [](BadInputTest&) { fs::remove("language.dat"); },
       {},
       "EXIT=1",
       {"dunmarrow-ce: language.dat is in none of these places:", "\n  language.dat\n",
        "\n  /nowhere/home/dunmarrow-ce/language.dat\n",
        "\n  /nowhere/system/dunmarrow-ce/language.dat\n",
        "/src/programs/../share/dunmarrow-ce/language.dat\n"},
       false,
       ".",
       kNoInstalledData},
      {"a folder named language.dat",
       [](BadInputTest&) {
         fs::remove("language.dat");
         fs::create_directory("language.dat");
       },
       {},
       "EXIT=1",
       {"dunmarrow-ce: language.dat is a directory"},
       false,
       ".",
       kNoInstalledData},
      {"a named pipe as language.dat: nothing waits for a writer",
       [](BadInputTest&) {
         fs::remove("language.dat");
         ::mkfifo("language.dat", 0600);
       },
       {},
       "EXIT=1",
       {"dunmarrow-ce: language.dat is not a regular file"},
       false,
       ".",
       kNoInstalledData},
      {"a device as language.dat",
       [](BadInputTest&) {
         fs::remove("language.dat");
         fs::create_symlink("/dev/zero", "language.dat");
       },
       {},
       "EXIT=1",
       {"dunmarrow-ce: language.dat is not a regular file"},
       false,
       ".",
       kNoInstalledData},
      {"a link to no file as language.dat",
       [](BadInputTest&) {
         fs::remove("language.dat");
         fs::create_symlink("gone.dat", "language.dat");
       },
       {},
       "EXIT=1",
       {"dunmarrow-ce: cannot open language.dat: No such file or directory (a link to a file that "
        "is not there)"},
       false,
       ".",
       kNoInstalledData},
      {"language.dat one byte short",
       [](BadInputTest&) { fs::resize_file("language.dat", kLanguageFileSize - 1); },
       {},
       "EXIT=1",
       {"cannot read language.dat", "shorter than 7786 bytes"}},
      {"language.dat all 0xFF: every length is over its capacity, hn is -1",
       [](BadInputTest&) { test::writeFile("language.dat", Bytes(kLanguageFileSize, 0xFF)); },
       // The slot names are nine 0xFF bytes: no such files.
       {kLanguageScreen, {"1", {"A : empty slot", "6 : empty slot"}}, kEscape},
       "EXIT=0",
       {"Dunmarrow CE\n", "Made by the Dunmarrow CE team"}},
      {"length bytes over capacity in the shipped table",
       [](BadInputTest&) {
         patchTable(englishField("title").at, {255});
         patchTable(englishField("who").at, {200});
         patchTable(englishField("name").at, {255});   // hero 1's name
         patchTable(englishField("saves").at, {255});  // slot 1's file name, still save0.sav
       },
       {kLanguageScreen,
        {"1",
         {"Dunmarrow CE - save game editor for Dunmarrow", "Written by the Dunmarrow CE developers",
          "A : Keep1", "Press the key of a slot"}},
        {"a", {"Which hero do you want to edit?", "1. Rowan", "2. Isolde", "D. Jory", kMenu}},
        kEscape},
       "EXIT=0"},
      {"hn 14: thirteen heroes",
       [](BadInputTest&) {
         patchTable(englishField("hn").at, {14, 0});
       },
       // A 14th entry would stand at (25, 16), behind Corvin.
       {kLanguageScreen, {"1a", {"D. Jory\n", "7. Corvin\n", kMenu}}, kEscape},
       "EXIT=0"},
      {"hn -1: no hero entries",
       [](BadInputTest&) {
         patchTable(englishField("hn").at, {0xFF, 0xFF});
       },
       {kLanguageScreen, {"1a", {kMenu, "ESC - exit the editor"}, {}, {"Rowan", "Jory"}}, kEscape},
       "EXIT=0"},
  };
  for (const Row& row : rows) run(row);
}

TEST_F(BadInputTest, SlotFiles) {
  const auto noHeroes = [](BadInputTest& t) { test::writeFile("save1.sav", t.save("Two", 600)); };
  const Row rows[] = {
      {"slot names with / and ..",
       [](BadInputTest& t) {
         fs::create_directory("sub");
         test::writeFile("sub/x.sav", t.save("Sub", 600));
         test::writeFile("../up.sav", t.save("Up", 600));
         test::writeFile("save3.sav", t.save("Four", 600));
         nameSlot(1, "sub/x.sav");
         nameSlot(2, "../up.sav");
         nameSlot(3, "..");
       },
       // Had "a" opened save0.sav (slot 1's own file), hero 1 would be found.
       {kLanguageScreen,
        {"1", {"A : empty slot", "Q : empty slot", "1 : empty slot", "2 : Four"}},
        {"aq12", {kMenu}},
        {"1", {kMenu}, {"1. Rowan"}},
        kEscape},
       "EXIT=0",
       {},
       false,
       "run"},
      {"a folder named save0.sav",
       [&](BadInputTest& t) {
         fs::remove("save0.sav");
         fs::create_directory("save0.sav");
         noHeroes(t);
       },
       // Had "a" been taken, opening the folder would end the run with 1.
       {kLanguageScreen, {"1", {"A : empty slot", "Q : Two"}}, {"aq", {kMenu}}, kEscape},
       "EXIT=0"},
      {"an unreadable save",
       [&](BadInputTest& t) {
         noHeroes(t);
         fs::permissions("save1.sav", fs::perms::all & ~fs::perms::owner_exec &
                                          ~fs::perms::group_exec & ~fs::perms::others_exec);
         fs::permissions("save0.sav", fs::perms::none);
       },
       {kLanguageScreen, {"1", {"A : empty slot", "Q : Two"}}, {"aq", {kMenu}}, kEscape},
       "EXIT=0",
       {},
       true},
      {"a read-only save",
       [](BadInputTest&) {
         fs::permissions("save0.sav",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       {kLanguageScreen, {"1", {"A : Keep1"}}, {"a", {}}},
       "EXIT=1",
       {"dunmarrow-ce: cannot open save0.sav: Permission denied"},
       true},
      {"a save swapped for a named pipe after the save menu: nothing waits for a writer",
       [](BadInputTest&) {},
       {kLanguageScreen,
        {"1", {"A : Keep1"}},
        {.keys = "a",
         .change =
             [] {
               fs::remove("save0.sav");
               ::mkfifo("save0.sav", 0600);
             }}},
       "EXIT=1",
       {"dunmarrow-ce: save0.sav is not a regular file"}},
      {"a save removed after the save menu",
       [](BadInputTest&) {},
       {kLanguageScreen,
        {"1", {"A : Keep1"}},
        {.keys = "a", .change = [] { fs::remove("save0.sav"); }}},
       "EXIT=1",
       {"dunmarrow-ce: cannot open save0.sav: No such file or directory"}},
      {"a save of 2 GiB",
       [](BadInputTest& t) {
         test::writeFile("save0.sav", t.save("Huge", 40));
         fs::resize_file("save0.sav", std::uintmax_t{1} << 31);  // sparse
       },
       {kLanguageScreen, {"1", {"A : Huge"}}, {"a", {}}},
       "EXIT=1",
       {"dunmarrow-ce: cannot open save0.sav: the file is too large"}},
  };
  for (const Row& row : rows) run(row);
}

TEST_F(BadInputTest, SaveContents) {
  std::vector<Row> rows;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{24}, std::size_t{27}}) {
    // All 0xFF: at 27 bytes the title count says 255 and no title byte follows.
    rows.push_back({std::to_string(size) + "-byte save",
                    [size](BadInputTest&) { test::writeFile("save0.sav", Bytes(size, 0xFF)); },
                    {kLanguageScreen,
                     {"1", {"A :\n", "Q : empty slot"}},
                     {"a", {kMenu}},
                     {"1", {kMenu}, {"1. Rowan"}},
                     {"2", {kMenu}, {"1. Rowan", "2. Isolde"}},
                     kEscape},
                    "EXIT=0"});
  }
  rows.push_back({"a hero key in the last bytes of the save",
                  [](BadInputTest& t) {
                    const std::string key =
                        t.tables_.english.heroIds[0] + t.tables_.english.heroMarker;
                    test::writeFile("save0.sav", t.save("End", 600, {{1, 600 - key.size()}}));
                  },
                  // The lead scan starts 30 bytes before the end; the forward search
                  // finds it. Its block lies past the end: the write drops it all.
                  {kLanguageScreen,
                   {"1a", {kMenu}},
                   {"1", {"Editing hero: Rowan"}},
                   {"177\r", {"\u2502 77"}},
                   {"\r", {kMenu}},
                   kEscape},
                  "EXIT=0"});
  rows.push_back({"a money marker at position 3",
                  [](BadInputTest& t) {
                    Bytes bytes = t.save("Purse", 600);
                    test::putBytes(bytes, 3, t.tables_.english.moneyMarker);
                    test::writeFile("save0.sav", bytes);
                  },
                  // Its offset byte would lie before the file: no marker.
                  {kLanguageScreen,
                   {"1a", {kMenu}},
                   {"m", {"The party's money was not found by its marker."}},
                   {"n", {kMenu}},
                   kEscape},
                  "EXIT=0"});
  rows.push_back({"a title of 254 ESC bytes (count byte 255)",
                  [](BadInputTest&) {
                    Bytes bytes(400, 0x1B);
                    bytes[kTitleCountAt] = 255;
                    test::writeFile("save0.sav", bytes);
                  },
                  // The title runs from (18, 10) over four rows; the slot lines drawn
                  // after it stand in it.
                  {kLanguageScreen,
                   {"1",
                    {"A : " + repeated(kLeftArrow, 63) + "\n",
                     kLeftArrow + "Q : empty slot" + kLeftArrow, "6 : empty slot",
                     "Dunmarrow CE - save game editor for Dunmarrow", "Press the key of a slot"}},
                   kEscape},
                  "EXIT=0"});
  for (const Row& row : rows) run(row);
}

TEST_F(BadInputTest, Terminals) {
  std::vector<Row> rows = {
      {"terminal strings and an overlong sequence on the input: none of their bytes is a key",
       [](BadInputTest&) {},
       // Had the bytes of the strings come through, "a" would pick slot A
       // and "q" slot Q; and Esc with Enter would end the run early.
       {kLanguageScreen,
        {"1", {"A : Keep1"}},
        {.keys = "",
         .shows = {"A : Keep1"},
         .absent = {"Which hero"},
         .bytes = "\x1b]0;a title with a\x07\x1bPq\x1b\\\x1b_a\x1b\\\x1b[" + repeated("1;", 400) +
                  "1A\x1b^aq\x1b\\"},
        {"", {"A : Keep1"}, {}, {"Which hero"}},
        kEscape},
       "EXIT=0",
       {"Dunmarrow CE\n"}},
      {"no terminal on the input",
       [](BadInputTest&) {},
       {},
       "EXIT=1",
       {"dunmarrow-ce: the editor needs a terminal"},
       false,
       ".",
       "@ < /dev/null"},
      {"an unknown TERM",
       [](BadInputTest&) {},
       {},
       "EXIT=1",
       {"dunmarrow-ce: the terminal type (TERM) is not known"},
       false,
       ".",
       "TERM=nosuch @"},
      {"a TERM that cannot place the cursor",
       [](BadInputTest&) {},
       {},
       "EXIT=1",
       {"dunmarrow-ce: the terminal (TERM) cannot place the cursor"},
       false,
       ".",
       "TERM=dumb @"},
      // tcgetpgrp fails there: the terminal is still the editor's to put back.
      {"no controlling terminal, ended by Esc",
       [](BadInputTest&) {},
       {kLanguageScreen, kEscape},
       "EXIT=0",
       {"\nDunmarrow CE\n", "\nMade by the Dunmarrow CE team\n"},
       false,
       ".",
       "setsid -w @"},
      {"no controlling terminal, ended by SIGTERM",
       [](BadInputTest&) {},
       {kLanguageScreen, {.keys = "", .signal = SIGTERM}},
       "EXIT=143",
       {},
       false,
       ".",
       "setsid -w @"},
      {"COLUMNS and LINES in the environment say 10x5",
       [](BadInputTest&) {},
       {{"", {"1. English version"}, {}, {"Enlarge"}}, kEscape},
       "EXIT=0",
       {},
       false,
       ".",
       "COLUMNS=10 LINES=5 @"},
  };
  for (const auto& size : {std::pair{79, 25}, std::pair{80, 24}, std::pair{79, 24}}) {
    const Step saveScreen = {"",
                             {"Dunmarrow CE - save game editor for Dunmarrow", "A : Keep1",
                              "6 : empty slot", "Press the key of a slot"},
                             {"Q : empty slot"},
                             {"80x25"},
                             {80, 25}};
    rows.push_back({std::to_string(size.first) + "x" + std::to_string(size.second),
                    [](BadInputTest&) {},
                    {kLanguageScreen,
                     {"1", saveScreen.shows},
                     {"",
                      {"The terminal is " + std::to_string(size.first) + "x" +
                       std::to_string(size.second) + "; the editor needs 80x25."},
                      {},
                      {"A : Keep1"},
                      size},
                     saveScreen,
                     kEscape},
                    "EXIT=0"});
  }
  for (const Row& row : rows) run(row);
}

bool sanitizerReports(int signal) {
  return test::kAddressSanitizer && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE);
}

TEST_F(BadInputTest, Signals) {
  // Each kind of signal whose default ends the process, sent while the
  // editor waits for a key: the terminal comes back, and the shell sees a
  // process killed by that signal and says so (bash says nothing for SIGPIPE).
  std::vector<Row> rows;
  for (const int signal : {SIGUSR1,      SIGUSR2,  SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ,   SIGVTALRM,
                           SIGPROF,      SIGIO,    SIGPWR,  SIGSYS,  SIGTRAP, SIGSTKFLT, SIGRTMIN,
                           SIGRTMIN + 3, SIGRTMAX, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT}) {
    const bool sanitizer = sanitizerReports(signal);
    std::vector<std::string> message = {strsignal(signal)};
    if (signal == SIGPIPE) message.clear();
    if (sanitizer) message = {"AddressSanitizer"};
    rows.push_back({strsignal(signal),
                    [](BadInputTest&) {},
                    {kLanguageScreen, {.keys = "", .signal = signal}},
                    sanitizer ? "EXIT=1\n" : "EXIT=" + std::to_string(128 + signal),
                    message,
                    false,
                    ".",
                    "ulimit -c 0; @"});  // a core file would be a changed file
  }
  for (const Row& row : rows) run(row);
}

}  // namespace
}  // namespace dm
