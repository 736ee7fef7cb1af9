// dunmarrow-save of the Windows build, under wine, against the Linux
// build's: for every command and every error, on fresh copies of the demo
// saves, the same output, exit status and bytes left in the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/save_tool_runs.h"
#include "support/fixtures.h"
#include "windows/both_builds.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using Setup = std::function<void(const fs::path&)>;

// What a case puts in the folder before the run, the same on both sides.
void noSetup(const fs::path&) {}
void withoutTable(const fs::path& folder) { fs::remove(folder / "language.dat"); }
void withoutSave(const fs::path& folder) { fs::remove(folder / "save0.sav"); }
void saveAsFolder(const fs::path& folder) {
  fs::remove(folder / "save0.sav");
  fs::create_directory(folder / "save0.sav");
}
void shortSave(const fs::path& folder) {
  test::writeFile((folder / "save0.sav").string(), Bytes(20, 0x41));
}
void emptySave(const fs::path& folder) { test::writeFile((folder / "save0.sav").string(), {}); }
void readOnlySave(const fs::path& folder) {
  fs::permissions(folder / "save0.sav",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}
void plainFile(const fs::path& folder) { test::writeFile((folder / "plain").string(), {'x'}); }
void savesElsewhere(const fs::path& folder) {
  fs::create_directories(folder / "elsewhere" / "saves");
  for (const char* name : {"language.dat", "save0.sav"}) {
    fs::copy_file(folder / name, folder / "elsewhere" / "saves" / name);
  }
}
// What killed runs left, and an older backup: a write removes the first and
// replaces the second.
void leftovers(const fs::path& folder) {
  test::writeFile((folder / ".save2.sav.bak.AbC123").string(), Bytes(3, 0x77));
  test::writeFile((folder / ".save2.sav.bak.AbC12").string(), Bytes(3, 0x77));
  test::writeFile((folder / "save2.sav.bak").string(), Bytes(3, 0x77));
}

// A backup that the last write left: the save with one byte changed since.
void editedSinceItsBackup(const fs::path& folder) {
  fs::copy_file(folder / "save2.sav", folder / "save2.sav.bak");
  Bytes save = test::readFile((folder / "save2.sav").string());
  save.at(100) ^= 0xFF;
  test::writeFile((folder / "save2.sav").string(), save);
}

// heroes --json of slot 3, as the Linux build exports it, with Garrick's
// life and the balance changed: the document apply takes.
std::string editedExport() {
  static const std::string document = [] {
    test::ScratchDir dir;
    test::copyDemoFolder();
    const test::Outcome exported =
        test::runSaveTool(test::linuxSide(), fs::current_path(), {"--json", "heroes", "3"});
    std::string text = exported.out;
    const std::string life = "\"life\": ";
    const std::size_t garrick = text.find("\"Garrick\"");
    const std::size_t at = text.find(life, garrick);
    if (garrick == std::string::npos || at == std::string::npos) {
      throw std::runtime_error("the export holds no Garrick");
    }
    const std::size_t end = text.find(',', at);
    text.replace(at + life.size(), end - at - life.size(), "91");
    return text;
  }();
  return document;
}
void withExport(const fs::path& folder) {
  const std::string text = editedExport();
  test::writeFile((folder / "edited.json").string(), Bytes(text.begin(), text.end()));
}

struct Case {
  std::vector<std::string> args;
  Setup setup = noSetup;
  // The places of language.dat are the platform's: only the report's first
  // line is the same.
  bool placesDiffer = false;
  std::string input = {};  // a file of the folder for standard input
};

// A fresh copy of the demo folder for each side, the case set up in both,
// the program run; then everything compared.
void expectTheSame(const Case& c) {
  SCOPED_TRACE(testing::PrintToString(c.args));
  test::ScratchDir dir;
  test::Outcome outcomes[2];
  const test::BuildSide sides[2] = {test::linuxSide(), test::windowsSide()};
  for (int k = 0; k < 2; ++k) {
    const fs::path folder = dir.path() / sides[k].name / "saves";
    test::copyDemoFolder(folder);
    c.setup(folder);
    outcomes[k] = test::runSaveTool(sides[k], folder, c.args,
                                    c.input.empty() ? "" : (folder / c.input).string());
  }
  const test::Outcome& linux = outcomes[0];
  const test::Outcome& windows = outcomes[1];
  EXPECT_EQ(windows.status, linux.status);
  EXPECT_EQ(windows.out, linux.out);
  if (c.placesDiffer) {
    EXPECT_EQ(windows.err.substr(0, windows.err.find('\n')),
              linux.err.substr(0, linux.err.find('\n')));
  } else {
    EXPECT_EQ(windows.err, linux.err);
  }
  EXPECT_EQ(windows.files, linux.files);
}

void expectAllTheSame(const std::vector<Case>& cases) {
  for (const Case& c : cases) expectTheSame(c);
}

TEST(SaveToolOnWindows, ReadsAsOnLinux) {
  std::vector<Case> cases = {
      {{"--version"}},
      {{"--help"}},
      {{"slots"}},
      {{"--json", "slots"}},
      {{"--lang", "ru", "slots"}},
      {{"--json", "heroes", "3"}},
      {{"--lang", "ru", "heroes", "3"}},
      {{"show", "1", "rowan"}},
      {{"show", "save0.sav", "Isolde"}},
      {{"--json", "show", "1", "2"}},
      {{"show", "4", "13"}},
      {{"--lang", "ru", "show", "1", "ИЗОЛЬДА"}},
      {{"show", "2", "изольда"}},
      {{"money", "1"}},
      {{"--json", "money", "1"}},
      {{"money", "3"}},
      {{"money", "4", "--find", "7342"}},
      {{"money", "3", "--find", "100"}},
      {{"diff", "save0.sav", "save1.sav"}},
      {{"--json", "diff", "save0.sav", "save2.sav"}},
      {{"diff", "save0.sav", "save0.sav"}},
      {{"--list-commands"}},
      {{"--list-options"}},
      {{"--list-options", "set"}},
      {{"--list-fields"}},
      {{"--list-languages"}},
      {{"--list-slots"}},
      {{"--list-heroes"}},
      {{"--list-heroes", "1"}},
  };
  for (const char* slot : {"1", "2", "3", "4", "5", "7"}) cases.push_back({{"heroes", slot}});
  for (const char* command :
       {"slots", "heroes", "show", "set", "money", "apply", "restore", "diff"}) {
    cases.push_back({{command, "--help"}});
  }
  expectAllTheSame(cases);
}

TEST(SaveToolOnWindows, WritesTheSameBytes) {
  expectAllTheSame({
      {{"set", "1", "2", "life=77", "wisdom=88"}},
      {{"set", "1", "2", "life=77", "--dry-run"}},
      {{"--json", "set", "1", "2", "experience=7000", "--backup"}},
      {{"set", "1", "Isolde", "7=12", "--grant-talent"}},
      {{"set", "3", "5", "spell-resist=40"}, leftovers},
      {{"set", "3", "5", "spell-resist=40", "--backup"}, leftovers},
      {{"set", "2", "1", "experience=5000"}},
      {{"set", "5", "13", "E=0"}},
      {{"set", "7", "2", "life=200", "drive=1", "magic-points=255", "--grant-talent", "--backup"}},
      {{"set", "1", "2", "spell_resist=$20", "A=0x20"}},
      {{"money", "1", "--set", "12345", "--backup"}},
      {{"--json", "money", "4", "--find", "7342", "--set", "-1"}},
      {{"money", "1", "--set", "1", "--dry-run"}},
      {{"apply", "3", "edited.json", "--backup"}, withExport},
      {{"apply", "3", "-"}, withExport, false, "edited.json"},
      {{"--json", "apply", "3", "edited.json", "--dry-run"}, withExport},
      // A save whose mode forbids the write: root writes it on Linux, and so
      // does wine run by root.
      {{"set", "1", "2", "life=5", "--backup"}, readOnlySave},
      {{"set", "elsewhere/saves/save0.sav", "2", "life=5", "--backup"}, savesElsewhere},
      {{"set", "1", "2", "life=5", "--no-backup"}},
      {{"restore", "3"}, editedSinceItsBackup},
      {{"--json", "restore", "3", "--dry-run"}, editedSinceItsBackup},
  });
}

TEST(SaveToolOnWindows, RefusesAndFailsAsOnLinux) {
  expectAllTheSame({
      {{"frob"}},
      {{}},
      {{"set", "9", "1", "life=1"}},
      {{"set", "6", "1", "life=1"}},
      {{"set", "1", "2", "life=256"}},
      {{"set", "1", "2", "luck=3"}},
      {{"set", "1", "2", "life"}},
      {{"set", "1", "13", "life=1"}},
      {{"set", "1", "Nobody", "life=1"}},
      {{"set", "1", "2", "experience=2147483648"}},
      {{"money", "4", "--set", "5"}},
      {{"money", "4", "--find", "987654321", "--set", "5"}},
      {{"money", "1", "--find", "abc"}},
      {{"money", "1", "--dry-run"}},
      {{"--lang", "de", "slots"}},
      {{"--lang=", "slots"}},
      {{"slots", "--json=yes"}},
      {{"show", "1"}},
      {{"heroes", "save9.sav"}},
      {{"diff", "missing.sav", "save0.sav"}},
      {{"diff", "save0.sav", "elsewhere"}, savesElsewhere},
      {{"--dir", "nowhere", "slots"}},
      {{"--dir", "plain", "heroes", "1"}, plainFile},
      {{"show", "nowhere/save0.sav", "1"}},
      {{"--dir", ".", "show", "elsewhere/saves/save0.sav", "1"}, savesElsewhere},
      {{"--json", "show", "elsewhere/saves/save0.sav", "1"}, savesElsewhere},
      {{"show", "elsewhere/saves/notes.txt", "1"}, savesElsewhere},
      {{"set", "1", "1", "life=5"}, withoutTable, true},
      {{"slots"}, withoutTable, true},
      {{"set", "1", "1", "life=5"}, withoutSave},
      {{"set", "1", "1", "life=5"}, saveAsFolder},
      {{"slots"}, saveAsFolder},
      {{"set", "1", "1", "life=5"}, shortSave},
      {{"set", "1", "1", "life=5"}, emptySave},
      {{"apply", "3", "missing.json"}},
      {{"restore", "3"}},
      {{"restore", "3"}, leftovers},
      {{"apply", "3", "-"}, noSetup, false, "save0.sav"},
  });
}

// What Windows takes beside "/": "\" between folders, and drive letters.
// The programs answer as for the same path with "/", which their output
// repeats as it was given.
TEST(SaveToolOnWindows, TakesBackslashesAndDrives) {
  test::ScratchDir dir;
  const fs::path linuxFolder = dir.path() / "linux";
  const fs::path windowsFolder = dir.path() / "windows";
  for (const fs::path& folder : {linuxFolder, windowsFolder}) {
    test::copyDemoFolder(folder);
    savesElsewhere(folder);
  }
  const auto slashes = [](std::string text) {
    for (std::size_t at = text.find("\\\\"); at != std::string::npos; at = text.find("\\\\", at)) {
      text.replace(at, 2, "/");
    }
    return text;
  };
  const test::Outcome linux =
      test::runSaveTool(test::linuxSide(), linuxFolder,
                        {"--json", "set", "elsewhere/saves/save0.sav", "2", "life=9"});
  const test::Outcome windows =
      test::runSaveTool(test::windowsSide(), windowsFolder,
                        {"--json", "set", "elsewhere\\saves\\save0.sav", "2", "life=9"});
  EXPECT_EQ(windows.status, 0) << windows.err;
  EXPECT_EQ(slashes(windows.out), linux.out);
  EXPECT_EQ(windows.files, linux.files);

  // A document for apply in a folder named with "\".
  for (const fs::path& folder : {linuxFolder, windowsFolder}) withExport(folder / "elsewhere");
  const test::Outcome applied = test::runSaveTool(
      test::windowsSide(), windowsFolder, {"apply", "3", "elsewhere\\edited.json", "--dry-run"});
  const test::Outcome appliedHere = test::runSaveTool(
      test::linuxSide(), linuxFolder, {"apply", "3", "elsewhere/edited.json", "--dry-run"});
  EXPECT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(applied.out, appliedHere.out);

  // The folder of the saves as an absolute path on its drive: wine's Z: is
  // the root of the machine.
  const std::string drive = "Z:" + windowsFolder.string();
  const test::Outcome byDrive =
      test::runSaveTool(test::windowsSide(), dir.path(), {"--dir", drive, "heroes", "1"});
  const test::Outcome here = test::runSaveTool(test::linuxSide(), linuxFolder, {"heroes", "1"});
  EXPECT_EQ(byDrive.status, 0) << byDrive.err;
  EXPECT_EQ(byDrive.out, here.out);
}

// dunmarrow-lang: the table it builds is the Linux one byte for byte (the
// build makes language.dat with it under wine), and it checks and dumps the
// same.
TEST(LangToolOnWindows, ChecksAndDumpsAsOnLinux) {
  const fs::path linuxTool = test::buildDir() / "tools" / "dunmarrow-lang";
  const fs::path windowsTool = test::windowsBuildDir() / "tools" / "dunmarrow-lang.exe";
  EXPECT_EQ(test::readFile((test::windowsBuildDir() / "data" / "language.dat").string()),
            test::readFile((test::buildDir() / "data" / "language.dat").string()));
  EXPECT_EQ(test::filesIn(test::windowsBuildDir() / "demo"),
            test::filesIn(test::buildDir() / "demo"));
  test::BuildSide linuxLang = test::linuxSide();
  linuxLang.saveTool = linuxTool.string();
  test::BuildSide windowsLang = test::windowsSide();
  windowsLang.saveTool = windowsTool.string();
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"--version"},
                                             {"check", "language.dat"},
                                             {"dump", "language.dat"},
                                             {"check", "save0.sav"},
                                             {"build", "--help"},
                                             {"dump"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    test::ScratchDir dir;
    test::copyDemoFolder(dir.path() / "linux");
    test::copyDemoFolder(dir.path() / "windows");
    const test::Outcome linux = test::runSaveTool(linuxLang, dir.path() / "linux", args);
    const test::Outcome windows = test::runSaveTool(windowsLang, dir.path() / "windows", args);
    EXPECT_EQ(windows.status, linux.status);
    EXPECT_EQ(windows.out, linux.out);
    EXPECT_EQ(windows.err, linux.err);
  }
}

}  // namespace
}  // namespace dm
