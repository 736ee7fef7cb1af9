/*
 * Runs the command-line tool inside the test process, on demo saves copied into a scratch folder,
 * and checks its exit status, its text or JSON, and the bytes it leaves on disk. Where the editor
 * can do the same thing, its screens are driven with scripted keys and serve as the reference.
 * Paths are relative to the working folder, so the fixture fills that folder before a test body
 * starts, and loops that write one save repeatedly put its original bytes back between cases.
 * Status 1 stands for a file that cannot be used and 2 for input that is refused, while diff
 * follows its own scale: 0 equal, 1 different, 2 trouble.
 */
#include "cli/save_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli/command_table.h"
#include "cli/save_tool_runs.h"
#include "core/files/program_output.h"
#include "core/savefile/held_save.h"
#include "core/savefile/save_slots.h"
#include "core/text/utf8.h"
#include "support/checked_file_system.h"
#include "support/editor_command.h"
#include "support/fixtures.h"
#include "support/platform.h"
#include "support/screen_checks.h"
#include "terminal/console/scripted_console.h"
#include "terminal/driver/driver.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::Bytes;

using test::saveTool;
using ToolRun = test::ToolResult;

// The shipped table and the demo saves, in the test's own folder.
class SaveToolTest : public ::testing::Test {
 protected:
  // dir_ is a member and so already exists when this body runs, which is why the copy to "." can
  // count on an empty folder. copy_file throws on a file that is already there. The tables are
  // read from the copy, so the copy has to come first.
  SaveToolTest() {
    test::copyDemoFolder();
    tables_ = test::languageFileOf(test::readFile("language.dat"));
  }
  // The editor's screens, run on keys until they wait for one more.
  static RunState editorRun(const std::string& keys, const LanguageFile& tables) {
    // Feeds the keys to a fresh editor and hands back the state it ended in. Running out of keys
    // throws ScriptEnded, which is the normal end here and not an error. A script that does not
    // return to a menu simply stops on the screen it reached, and the state still tells what was
    // found up to then.
    RunState run;
    run.tables = tables;
    // Without this the editor would write a backup file of its own, which would mix with the
    // backups the tool makes.
    run.keepBackup = false;
    ScriptedConsole con(keys);
    try {
      runEditor(con, systemFileSystem(), run);
    } catch (const ScriptEnded&) {
    }
    // The state outlives this function in the caller. If it kept the save held, the next saveTool
    // run on the same file would be refused as open in another editor.
    run.save.reset();  // the editor's run has ended: it holds the save no more
    return run;
  }

  // show for one hero against a fresh run of the editor that chooses it:
  // the read column and the derived lines of the parameter editor.
  void checkShow(const std::string& keys, const char* language, int slot, int hero) const {
    // The tool runs to its end before the editor starts, so the two do not compete for the hold on
    // the save.
    const ToolRun show = saveTool(
        {"--json", "--lang", language, "show", std::to_string(slot), std::to_string(hero)});
    const RunState run = editorRun(keys, tables_);
    // Tool and editor must agree on absence as well as on presence. For a hero the editor does not
    // find, the check ends with the error message, since there is no parameter screen to compare.
    // An ASSERT leaves only this helper, so the caller's loop goes on with the next hero.
    ASSERT_EQ(show.status == 0, run.search.hero(hero).found()) << show.err;
    if (show.status != 0) {
      EXPECT_NE(show.err.find("is not found in"), std::string::npos) << show.err;
      return;
    }
    // The same keys are played a second time because editorRun keeps its console to itself, and
    // this time the screen is needed. The script stops with the parameter editor still displayed,
    // so the cells can be read. The save is held by the local state until this function returns.
    ScriptedConsole con(keys);
    RunState again;
    again.tables = tables_;
    again.keepBackup = false;
    EXPECT_THROW(runEditor(con, systemFileSystem(), again), ScriptEnded);
    const Screen& screen = con.screen();
    const Json json = show.json();
    const Json& values = json["values"];
    // The order is that of the screen: entry 0 stands in row 10 and entry 7 in row 17. The names
    // are the JSON keys, with underscores, so a reordered list would compare one attribute with
    // another's cell.
    const char* left[] = {"life",     "wisdom",   "morale",    "accuracy",
                          "strength", "reaction", "dexterity", "drive"};
    for (int row = 0; row < 8; ++row) {
      EXPECT_EQ(cell(screen, 26, 10 + row, 4), std::to_string(values[left[row]].get<int>()))
          << left[row];
    }
    const char* right[] = {"spell_resist", "shock_resist", "fire_resist"};
    // The screen writes a percent sign behind the three resistances, whereas the JSON holds the
    // bare number. Magic points and experience stand in the same column without the sign and are
    // therefore checked separately.
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(cell(screen, 58, 10 + row, 7), std::to_string(values[right[row]].get<int>()) + "%")
          << right[row];
    }
    EXPECT_EQ(cell(screen, 58, 13, 7), std::to_string(values["magic_points"].get<int>()));
    EXPECT_EQ(cell(screen, 58, 14, 7), std::to_string(values["experience"].get<int>()));
    // The lines the level rule derives begin with "= " on the screen. A level of 4 must be
    // displayed as "= 4", so the prefix is part of the expected text.
    EXPECT_EQ(cell(screen, 56, 15, 20), "= " + std::to_string(json["next_level"].get<int>()));
    EXPECT_EQ(cell(screen, 56, 16, 20), "= " + std::to_string(json["level"].get<int>()));
    EXPECT_EQ(cell(screen, 56, 17, 20), "= " + std::to_string(json["skill_points"].get<int>()));
  }
  // count cells from (column, row), blanks around cut.
  static std::string cell(const Screen& screen, int column, int row, int count) {
    // Cuts the right side first, then the left. If the cells are all blank, find_last_not_of gives
    // npos, npos + 1 wraps to 0 and the first erase empties the text; the second erase then works
    // on an empty string, which is allowed. A cell of "  56 " becomes "56".
    std::string text = test::textAt(screen, column, row, count);
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
  }

  // Declared before tables_, so it is created first and removed last.
  test::ScratchDir dir_;
  LanguageFile tables_;
};

// The key that picks a hero in the hero menu: digits for 1 to 9, then letters. Hero 9 gives '9',
// hero 10 gives 'A' and hero 13 gives 'A' + 3, which is 'D'. Other tests type the lower-case
// letter, which the menu takes too.
std::string heroKey(int hero) {
  return std::string(1, static_cast<char>(hero <= 9 ? '0' + hero : 'A' + hero - 10));
}

// The same edit through the command line and through the editor's screens
// changes the same bytes of the same save.
TEST_F(SaveToolTest, AnEditChangesTheBytesTheSameEditInTheEditorChanges) {
  // Each row states one edit twice. In the keys, the first character picks the slot, the second
  // the hero or m for money, and the rest are fields and values. "a21" followed by "99\r" opens
  // slot 1, hero 2, field 1 and types 99; the next Enter leaves the hero and Esc leaves the
  // editor. In the row with several fields, "1200\r" is field 1 set to 200 and "81\r" is field 8
  // set to 1.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string keys;  // after the language, from the save screen on
  } cases[] = {
      {"a main attribute",
       {"set", "1", "Isolde", "life=99"},
       "a21"
       "99\r\r\x1b"},
      {"by its key",
       {"set", "1", "2", "7=12"},
       "a27"
       "12\r\r\x1b"},
      {"a resistance", {"set", "3", "5", "spell-resist=40"}, "15a40\r\r\x1b"},
      {"experience across two thresholds", {"set", "2", "1", "experience=5000"}, "q1e5000\r\r\x1b"},
      {"experience down a level", {"set", "5", "13", "E=0"}, "3de0\r\r\x1b"},
      // 2000000000 lies in no interval: the level stays as read.
      {"experience in no interval",
       {"set", "2", "1", "experience=2000000000"},
       "q1e2000000000\r\r\x1b"},
      {"the talent alone", {"set", "1", "Isolde", "--grant-talent"}, "a29\r\x1b"},
      {"several fields and the talent",
       {"set", "7", "2", "life=200", "drive=1", "magic-points=255", "--grant-talent"},
       "52"
       "1200\r"
       "81\r"
       "d255\r"
       "9\r\x1b"},
      {"the balance by its marker", {"money", "1", "--set", "5000"}, "am5000\r\x1b"},
      {"the balance by its value",
       {"money", "4", "--find", "7342", "--set", "-1"},
       "2my7342\r-1\r\x1b"},
  };
  // Maps the first key of a script to the file it opens, so that the right save is compared and
  // restored. A slot key absent here makes at() throw, which fails the test instead of comparing
  // the wrong file. A new case on another slot needs an entry.
  const std::map<char, std::string> slotFiles = {{'a', "save0.sav"}, {'q', "save1.sav"},
                                                 {'1', "save2.sav"}, {'2', "save3.sav"},
                                                 {'3', "save4.sav"}, {'5', "save6.sav"}};
  for (const auto& c : cases) {
    const std::string& file = slotFiles.at(c.keys[0]);
    const Bytes original = test::readFile(file);
    const ToolRun run = saveTool(c.args);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.err;
    const Bytes byTool = test::readFile(file);
    // Without this, a tool and an editor that both did nothing would pass the comparison below.
    EXPECT_NE(byTool, original) << c.what;
    // Both edits must start from the same bytes. Otherwise the editor would work on the tool's
    // result, and a wrong editor run could go unnoticed because the wanted bytes were already in
    // place.
    test::writeFile(file, original);
    // The leading "1" answers the language question with English, which the key strings in the
    // table leave out.
    editorRun("1" + c.keys, tables_);
    EXPECT_EQ(test::readFile(file), byTool) << c.what;
    // Several cases use the same save, and each one has to begin with the demo bytes.
    test::writeFile(file, original);
  }
}

// What show and heroes print is what the editor's screens show, for every
// demo save, in both languages.
TEST_F(SaveToolTest, ShowAndHeroesAgreeWithTheEditorsScreens) {
  // Pairs the number the tool takes with the key the save menu takes. Slot 6 is left out because
  // the demo folder has no save5.sav.
  const std::vector<std::pair<int, char>> slots = {{1, 'a'}, {2, 'q'}, {3, '1'},
                                                   {4, '2'}, {5, '3'}, {7, '5'}};
  for (const char* language : {"en", "ru"}) {
    // The editor asks for its language with a key, the tool takes it as an option. Both must be
    // the same, since the heroes are looked for by texts of the chosen table.
    const std::string choice = std::string(language) == "en" ? "1" : "2";
    for (const auto& [slot, key] : slots) {
      const ToolRun heroes =
          saveTool({"--json", "--lang", language, "heroes", std::to_string(slot)});
      ASSERT_EQ(heroes.status, 0) << heroes.err;
      // The editor choosing every hero in menu order, leaving each with
      // Enter, which the hero menu ignores when the hero is not found (and
      // which writes nothing: the demo heroes' levels follow their
      // experience already).
      std::string keys = choice + key;
      // One long script visits the heroes 1 to 13 in a single editor run. Beginning with
      // "1\r2\r3\r", it continues through "D\r". An ignored Enter leaves the hero menu open, so an
      // absent hero does not shift the keys that follow.
      for (int hero = 1; hero <= kHeroes; ++hero) keys += heroKey(hero) + "\r";
      const RunState inOrder = editorRun(keys, tables_);
      const Json listed = heroes.json();
      ASSERT_EQ(listed["heroes"].size(), static_cast<std::size_t>(kHeroes));
      for (const Json& hero : listed["heroes"]) {
        const int number = hero["hero"];
        SCOPED_TRACE(testing::Message() << language << " slot " << slot << " hero " << number);
        // Taken from the run that searched for the heroes one after another, as the heroes command
        // does. checkShow below starts a fresh search for the single hero, so both ways of
        // reaching a hero are covered.
        const HeroPosition& position = inOrder.search.hero(number);
        ASSERT_EQ(hero["found"].get<bool>(), position.found());
        if (position.found()) {
          EXPECT_EQ(hero["position"].get<std::int64_t>(), position.position());
        }
        checkShow(choice + key + heroKey(number), language, slot, number);
      }
    }
  }
}

// Nothing that is refused or only shown touches a file, its time included.
TEST_F(SaveToolTest, DryRunsAndRefusedInputsLeaveEveryFileAsItWas) {
  // A row with an empty message checks only the status and the files. The rows cover each stage at
  // which a run can stop: parsing the options, reading the values, opening the slot and looking
  // into the save. "life=1" and "1=2" clash because the field's name and its key name the same
  // field.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;  // in the error output; "" for none
  } cases[] = {
      {{"set", "1", "2", "life=99", "--dry-run"}, 0, ""},
      {{"money", "1", "--set", "1", "--dry-run"}, 0, ""},
      {{"set", "1", "2", "life=256"}, 2, "life takes 0 to 255, not '256'"},
      {{"set", "1", "2", "life=-1"}, 2, "life takes 0 to 255, not '-1'"},
      {{"set", "1", "2", "life= 5"}, 2, "life takes 0 to 255, not ' 5'"},
      {{"set", "1", "2", "life=99", "wisdom=300"}, 2, "wisdom takes 0 to 255, not '300'"},
      {{"set", "1", "2", "experience=2147483648"}, 2, "experience takes -2147483648 to 2147483647"},
      {{"set", "1", "2", "luck=3"}, 2, "unknown field 'luck'"},
      {{"set", "1", "2", "life"}, 2, "'life' is no FIELD=VALUE"},
      {{"set", "1", "13", "life=1"}, 2, "hero 13 Jory is not found in save0.sav"},
      {{"set", "1", "Nobody", "life=1"}, 2, "no hero is 'Nobody'"},
      {{"set", "9", "1", "life=1"}, 2, "no slot is '9'"},
      {{"set", "6", "1", "life=1"}, 1, "cannot open save5.sav: No such file or directory"},
      {{"money", "4", "--set", "5"}, 2, "save3.sav has no money marker"},
      {{"money", "4", "--find", "987654321", "--set", "5"},
       2,
       "no money field of 987654321 is found in save3.sav"},
      {{"money", "1", "--set", "2147483648"}, 2, "--set takes"},
      // Checked even where the marker makes --find unneeded.
      {{"money", "1", "--find", "abc"}, 2, "--find takes"},
      {{"money", "1", "--find", "abc", "--set", "5"}, 2, "--find takes"},
      {{"frobnicate"}, 2, "unknown command frobnicate"},
      {{"set", "1", "2", "life=9", "--force"}, 2, "unknown option --force"},
      {{"show", "1"}, 2, "show takes 2 operands, not 1"},
      {{"show", "1", "2", "--dry-run"},
       2,
       "show does not take --dry-run (an option of set, money, apply and restore)"},
      {{"set", "1", "2", "life=1", "experience=5", "1=2"}, 2, "life is given twice"},
      {{"set", "1", "2"}, 2, "set takes a FIELD=VALUE, or --grant-talent, after SLOT and HERO"},
      {{"money", "1", "--dry-run"}, 2, "money takes --dry-run and --no-backup only with --set"},
      {{"money", "1", "--no-backup"}, 2, "money takes --dry-run and --no-backup only with --set"},
      {{"money", "1", "--backup"}, 2, "money takes --dry-run and --no-backup only with --set"},
      {{"money", "1", "--grant-talent"}, 2, "money does not take --grant-talent"},
      {{"show", "1", "2", "--wait=soon"}, 2, "--wait takes 0 to 86400, not 'soon'"},
      // Its number follows an "=", else it is an operand.
      {{"show", "1", "2", "--wait", "5"}, 2, "show takes 2 operands, not 3"},
      {{"slots", "--wait"}, 2, "slots does not take --wait"},
      {{"slots", "--json=yes"}, 2, "--json takes no value"},
      {{"--lang", "de", "slots"}, 2, "--lang takes en or ru, not 'de'"},
      {{"--lang=", "slots"}, 2, "--lang takes en or ru, not ''\n"},
      {{"bogus", "--help"}, 2, "unknown command bogus"},
  };
  // What a killed run would have left: only a run that writes removes it.
  test::writeFile(".save0.sav.bak.AbC123", Bytes(3, 0x77));
  // Taken after the leftover file is planted, so its survival is checked too. The state maps names
  // to bytes and write times: a new file, a missing one, and a rewrite with the same bytes each
  // make the comparison fail.
  const auto before = test::folderState();
  for (const auto& c : cases) {
    const ToolRun run = saveTool(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(run.status, c.status) << run.err;
    if (!c.message.empty()) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // The snapshot is not renewed between cases. As long as no case changes a file, one reference
    // serves the whole table, and the trace names the first case that breaks it.
    EXPECT_EQ(test::folderState(), before);
    EXPECT_FALSE(fs::exists("save0.sav.bak"));
  }
}

// Every command that writes backs up first, as the editor does, unless told
// not to; --backup, the default, is taken still.
TEST_F(SaveToolTest, ABackupIsTheSaveAsItWasBeforeTheWrite) {
  // Life 6 here and life 5 in the rows below both differ from the 56 that hero 1 has in the demo
  // save. Each run therefore has something to write; a run that finds nothing to change would make
  // no backup.
  const std::string document = R"({"hero": 1, "values": {"life": 6}})";
  test::writeFile("edit.json", Bytes(document.begin(), document.end()));
  const Bytes original = test::readFile("save0.sav");
  const struct {
    std::vector<std::string> args;
    bool backedUp;
  } cases[] = {
      {{"set", "1", "1", "life=5"}, true},
      {{"set", "1", "1", "life=5", "--backup"}, true},
      {{"money", "1", "--set", "5"}, true},
      {{"apply", "1", "edit.json"}, true},
      {{"set", "1", "1", "life=5", "--no-backup"}, false},
      {{"money", "1", "--set", "5", "--no-backup"}, false},
      {{"apply", "1", "edit.json", "--no-backup"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    test::writeFile("save0.sav", original);
    // A backup left by the previous case would make the exists check below true for the wrong
    // reason. fs::remove just returns false when there is no such file, so the first case needs no
    // exception.
    fs::remove("save0.sav.bak");
    std::vector<std::string> args = c.args;
    // The option goes in front of the command so that the report can be parsed for the name of the
    // backup.
    args.insert(args.begin(), "--json");
    const ToolRun run = saveTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // Shows that the save was written. In the --no-backup rows this is what proves that the absent
    // backup belongs to a real write.
    EXPECT_NE(test::readFile("save0.sav"), original);
    EXPECT_EQ(fs::exists("save0.sav.bak"), c.backedUp);
    if (!c.backedUp) continue;
    EXPECT_EQ(run.json()["backup"], "save0.sav.bak");
    EXPECT_EQ(test::readFile("save0.sav.bak"), original);
  }
}

TEST_F(SaveToolTest, DiffListsExactlyTheChangesOfASet) {
  // The reference copy lies outside the slot names; diff takes any file names, not slots.
  fs::copy_file("save2.sav", "before.sav");
  const ToolRun same = saveTool({"--json", "diff", "before.sav", "save2.sav"});
  // diff answers with its status as well: 0 for equal files, and 1 for the same two files after
  // the edit below.
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_TRUE(same.json()["changes"].empty());
  EXPECT_TRUE(same.json()["equal"].get<bool>());
  const ToolRun set =
      saveTool({"--json", "set", "3", "Garrick", "life=7", "experience=9000", "--grant-talent"});
  ASSERT_EQ(set.status, 0) << set.err;
  const ToolRun diff = saveTool({"--json", "diff", "before.sav", "save2.sav"});
  EXPECT_EQ(diff.status, 1) << diff.err;
  const Json changes = set.json()["changes"];
  const Json differences = diff.json()["changes"];
  // The two reports are compared entry by entry, so this must hold before the loop may index both
  // lists. It also means that diff finds no difference that set did not announce.
  ASSERT_EQ(differences.size(), changes.size());
  for (std::size_t k = 0; k < changes.size(); ++k) {
    EXPECT_EQ(differences[k]["offset"], changes[k]["offset"]);
    EXPECT_EQ(differences[k]["field"], changes[k]["field"]);
    EXPECT_EQ(differences[k]["hero"], 3);
    // Whole places there, only the bytes that differ here.
    const std::string old = changes[k]["old"];
    const std::string now = changes[k]["new"];
    // Both texts are hex, two digits to a byte. set reports a whole field, while diff drops equal
    // bytes at its end, so the expected text is shortened in steps of two digits. With old
    // "e8030000" and new "28230000", keep goes from 8 to 6 to 4 and stops at "03" against "23",
    // leaving "e803". Equal bytes at the front are not cut, because the offsets have to match.
    std::size_t keep = old.size();
    while (keep >= 2 && old.substr(keep - 2, 2) == now.substr(keep - 2, 2)) keep -= 2;
    EXPECT_EQ(differences[k]["old"], old.substr(0, keep));
  }
  // A byte outside any place of the layout is named as unknown.
  Bytes bytes = test::readFile("save2.sav");
  // Flipping all eight bits changes the byte whatever it held. The copy is compared with the save
  // it was taken from, so this is the only difference.
  bytes[100] ^= 0xFF;
  test::writeFile("other.sav", bytes);
  const ToolRun unknown = saveTool({"--json", "diff", "save2.sav", "other.sav"});
  EXPECT_EQ(unknown.json()["changes"][0]["field"], "unknown");
  EXPECT_EQ(unknown.json()["changes"][0]["offset"], 100);
}

// The editor's table of bad folders, run against the command line.
TEST_F(SaveToolTest, BrokenSavesAreReportedWithTheirReason) {
  // Each setUp spoils one thing in an otherwise good folder. A save that can be read but lacks the
  // hero gives status 2, while a file or folder that cannot be used gives status 1.
  const struct {
    const char* what;
    std::function<void()> setUp;
    std::string message;
    int status;
    bool unprivileged;  // root reads any file
  } cases[] = {
      {"an empty save", [] { test::writeFile("save0.sav", {}); }, "is not found in save0.sav", 2,
       false},
      {"a short save", [] { test::writeFile("save0.sav", Bytes(20, 0x41)); },
       "is not found in save0.sav", 2, false},
      {"a missing save", [] { fs::remove("save0.sav"); },
       "cannot open save0.sav: No such file or directory", 1, false},
      {"a folder",
       [] {
         // The name must be free before a folder can take it.
         fs::remove("save0.sav");
         fs::create_directory("save0.sav");
       },
       "save0.sav is a directory", 1, false},
      {"a read-only save", [] { ::chmod("save0.sav", 0444); },
       "cannot open save0.sav: Permission denied", 1, true},
      {"an unreadable save", [] { ::chmod("save0.sav", 0); },
       "cannot open save0.sav: Permission denied", 1, true},
      {"no language.dat", [] { fs::remove("language.dat"); },
       "language.dat is in none of these places", 1, false},
  };
  const Bytes original = test::readFile("save0.sav");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Permission bits do not stop root, so these cases would succeed there and are skipped.
    if (c.unprivileged && test::runsAsRoot()) continue;
    // Comes before setUp, so that each case spoils a whole save. It also recreates the file after
    // the case that removed it, which is why the cleanup below restores only the mode, the folder
    // and the table.
    test::writeFile("save0.sav", original);
    c.setUp();
    const ToolRun run = saveTool({"set", "1", "1", "life=5"});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    ::chmod("save0.sav", 0644);
    // A folder left under this name would make the next case's writeFile fail. The folder is
    // empty, so a plain remove is enough.
    if (fs::is_directory("save0.sav")) fs::remove("save0.sav");
    // Only the case without language.dat needs the copy. In the others the file exists, and
    // without skip_existing copy_file would throw.
    fs::copy_file(test::buildDir() / "demo" / "language.dat", "language.dat",
                  fs::copy_options::skip_existing);
  }
}

TEST_F(SaveToolTest, ASaveTheEditorHoldsIsNotTouched) {
  const Bytes original = test::readFile("save0.sav");
  // Held for the rest of the test with the default lock, which keeps readers out as well: show and
  // a plain money are refused just like set.
  HeldSave editor(systemFileSystem(), "save0.sav");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "1", "1", "life=5"},
        std::vector<std::string>{"show", "1", "1"}, std::vector<std::string>{"money", "1"}}) {
    const ToolRun run = saveTool(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("save0.sav is open in another editor"), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::readFile("save0.sav"), original);
}

// A run that reads holds a shared lock: other readers go on beside it, and
// every run that would write is kept out, as two writers keep each other.
TEST_F(SaveToolTest, AReadingRunKeepsEveryWriterOut) {
  const Bytes original = test::readFile("save0.sav");
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // document is complete before apply reads it.
  std::ofstream("edit.json") << R"({"hero": 1, "values": {"life": 5}})";
  const HeldSave reader(systemFileSystem(), "save0.sav", LockKind::kShared);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "1", "1", "life=5"},
        std::vector<std::string>{"money", "1", "--set", "5"},
        std::vector<std::string>{"apply", "1", "edit.json"}}) {
    const ToolRun run = saveTool(args);
    EXPECT_EQ(run.status, 1) << args[0] << run.err;
    EXPECT_NE(run.err.find("save0.sav is open in another editor"), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::readFile("save0.sav"), original);
  // A dry run of set belongs with the readers. It computes its changes without asking for the
  // right to write, so the shared lock does not stop it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", "1", "1"},
        std::vector<std::string>{"set", "1", "1", "life=5", "--dry-run"}}) {
    EXPECT_EQ(saveTool(args).status, 0) << args[0];
  }
}

// Without a marker, --find lists every place of the value where the editor
// would look for it, and --set writes only one that is sure: the one place,
// or the one --at picks.
TEST_F(SaveToolTest, MoneyByValueListsEveryPlaceAndWritesOnlyOne) {
  const Bytes original = test::readFile("save3.sav");
  // save3.sav has no money marker, so the value has to be searched for, and 1 is common enough to
  // occur in many places. The first hit is hero 13's skill points, which shows what a blind write
  // could spoil.
  const ToolRun listed = saveTool({"money", "4", "--find", "1"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(
      listed.out.starts_with("save3.sav: 28 places hold 1 (the editor takes the first):\n"
                             "POSITION  WHAT\n"
                             "38137     hero 13 Jory skill_points\n"
                             "38100     unknown\n"))
      << listed.out;
  const Json json = saveTool({"--json", "money", "4", "--find", "1"}).json();
  EXPECT_EQ(json["count"], 28);
  // With several candidates the JSON names no single position; it is null, and the places are in
  // the list. They come in the order the editor would try them, here 38137 before 38100, and not
  // sorted by position.
  EXPECT_EQ(json["position"], nullptr);
  EXPECT_EQ(json["places"][0], Json::parse(R"({"position": 38137,
                           "fields": [{"hero": 13, "name": "Jory", "field": "skill_points"}]})"));
  EXPECT_EQ(json["places"][1], Json::parse(R"({"position": 38100, "fields": []})"));

  // The refusals in turn: no place chosen among 28, a chosen place that does not hold the value,
  // --at without a value to look for, and --at on a save whose marker already settles the place.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"money", "4", "--find", "1", "--set", "99999"},
       "1 is at 28 places of save3.sav: pick one with --at POSITION"},
      {{"money", "4", "--find", "1", "--at", "38138", "--set", "5"},
       "save3.sav does not hold 1 at 38138"},
      {{"money", "4", "--at", "38137", "--set", "5"}, "money takes --at only with --find"},
      {{"money", "1", "--find", "1", "--at", "38137"}, "save0.sav has its money marker"},
  };
  for (const auto& c : refused) {
    const ToolRun run = saveTool(c.args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::readFile("save3.sav"), original);

  // Hex is accepted for a position: 0x94D4 is 38100, the second place of the list. Choosing that
  // one shows that --at decides, and not the editor's habit of taking the first.
  const ToolRun picked = saveTool({"money", "4", "--find", "1", "--at", "0x94D4", "--set", "5"});
  ASSERT_EQ(picked.status, 0) << picked.err;
  EXPECT_EQ(test::balanceAt(test::readFile("save3.sav"), 38100), 5);
  // The other place listed above still holds 1, so only the chosen one was written.
  EXPECT_EQ(test::balanceAt(test::readFile("save3.sav"), 38137), 1);
}

// restore puts the backup back and keeps the save as the new backup, so
// that a second restore undoes the first; a dry run and a backup that is no
// backup of the save change nothing.
TEST_F(SaveToolTest, RestorePutsTheBackupBackAndCanBeUndone) {
  const Bytes original = test::readFile("save0.sav");
  // Creates the backup the rest of the test works with, since set backs up by default. Life was
  // 56, so the save now holds 200 and the backup 56.
  ASSERT_EQ(saveTool({"set", "1", "1", "life=200"}).status, 0);
  const Bytes edited = test::readFile("save0.sav");
  const auto before = test::folderState();
  // The preview reads from the present save to the backup: life goes 200 -> 56, in bytes c8 -> 38.
  // Two bytes change because current life is written together with life.
  const ToolRun dry = saveTool({"restore", "1", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_TRUE(dry.out.starts_with(
      "save0.sav: restored from save0.sav.bak: 2 bytes would change (nothing written)\n"))
      << dry.out;
  EXPECT_NE(dry.out.find("hero 1 Rowan life               200 -> 56 (c8 -> 38)\n"),
            std::string::npos)
      << dry.out;
  EXPECT_TRUE(test::folderState() == before);

  const ToolRun restored = saveTool({"--json", "restore", "1"});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(restored.json()["restored_from"], "save0.sav.bak");
  EXPECT_EQ(restored.json()["changes"].size(), 2u);
  // The same name appears as the source and as the new backup, since restore exchanges the two
  // contents. The old backup therefore has to be read before it is replaced by the edited save.
  EXPECT_EQ(restored.json()["backup"], "save0.sav.bak");
  EXPECT_EQ(test::readFile("save0.sav"), original);
  EXPECT_EQ(test::readFile("save0.sav.bak"), edited);
  // Exchanges them again, which brings the edit back. After this the save is the edited one and
  // the backup the original.
  ASSERT_EQ(saveTool({"restore", "1"}).status, 0);
  EXPECT_EQ(test::readFile("save0.sav"), edited);
  EXPECT_EQ(test::readFile("save0.sav.bak"), original);

  // Nothing that differs: nothing written, no backup made anew.
  test::writeFile("save0.sav.bak", edited);
  // Save and backup now hold the same bytes. The state includes the write times, so a restore that
  // rewrote identical contents would be noticed.
  const auto same = test::folderState();
  const ToolRun nothing = saveTool({"restore", "1"});
  EXPECT_EQ(nothing.out, "save0.sav: save0.sav.bak holds the same bytes: nothing to change\n");
  EXPECT_TRUE(test::folderState() == same);

  // The length gives this file away: 100 bytes cannot be a backup of the larger save. That is a
  // refusal, with status 2, whereas the missing backup further down is a file error with status 1.
  test::writeFile("save0.sav.bak", Bytes(100, 0));
  const auto other = test::folderState();
  const ToolRun refused = saveTool({"restore", "1"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "dunmarrow-save: save0.sav.bak has 100 bytes, save0.sav " +
                             std::to_string(edited.size()) +
                             " bytes: it is no backup of this save; nothing was written\n");
  EXPECT_TRUE(test::folderState() == other);
  fs::remove("save0.sav.bak");
  const ToolRun missing = saveTool({"restore", "1"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "dunmarrow-save: cannot open save0.sav.bak: No such file or directory\n");
}

// The talent, which the editor writes and never reads, is told as the save
// holds it at its two places.
TEST_F(SaveToolTest, TheTalentIsToldAsTheSaveHoldsIt) {
  EXPECT_EQ(saveTool({"--json", "show", "1", "2"}).json()["talent"], Json::parse("[0, 0]"));
  EXPECT_NE(saveTool({"show", "1", "2"}).out.find("\ntalent        not granted\n"),
            std::string::npos);
  ASSERT_EQ(saveTool({"set", "1", "2", "--grant-talent"}).status, 0);
  EXPECT_EQ(saveTool({"--json", "show", "1", "2"}).json()["talent"], Json::parse("[17046, 17046]"));
  EXPECT_NE(saveTool({"show", "1", "2"}).out.find("\ntalent        granted\n"), std::string::npos);
  const std::string heroes = saveTool({"heroes", "1"}).out;
  EXPECT_NE(heroes.find("SP TAL\n"), std::string::npos) << heroes;
  // The expected text runs across a line end. The row that ends in "yes" stands directly before
  // Garrick's, who is hero 3, so it must be hero 2's row.
  EXPECT_NE(heroes.find("7000  3 yes\n 3 Garrick"), std::string::npos) << heroes;
  // One place alone holds what no grant writes.
  Bytes save = test::readFile("save0.sav");
  const auto base = saveTool({"--json", "show", "1", "2"}).json()["base"].get<std::size_t>();
  // Each place is two bytes, low byte first. Both are overwritten: 7 + 0 * 256 gives the 7
  // expected below, while the granted 17046 would leave 66 in the high byte and the place would
  // read 16903. The second place stays as granted, so the pair is neither granted nor empty and is
  // told as plain numbers.
  save[base + 43] = 7;
  save[base + 44] = 0;
  test::writeFile("save0.sav", save);
  EXPECT_EQ(saveTool({"--json", "show", "1", "2"}).json()["talent"], Json::parse("[7, 17046]"));
  EXPECT_NE(saveTool({"show", "1", "2"}).out.find("\ntalent        7 17046\n"), std::string::npos);
}

// A save another run holds is refused at once, or with --wait waited for
// until that run lets it go.
TEST_F(SaveToolTest, AHeldSaveIsWaitedForWithWait) {
  const Bytes original = test::readFile("save0.sav");
  {
    // The block ends this hold before the second half of the test takes the save again.
    const HeldSave writer(systemFileSystem(), "save0.sav");
    const ToolRun refused = saveTool({"show", "1", "1"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "dunmarrow-save: save0.sav is open in another editor (--wait waits for it)\n");
    // A limited wait ends with the same status as an immediate refusal, but the message tells how
    // long the run waited instead of suggesting --wait.
    const ToolRun waited = saveTool({"set", "1", "1", "life=5", "--wait=1"});
    EXPECT_EQ(waited.status, 1);
    EXPECT_EQ(waited.err,
              "dunmarrow-save: save0.sav is open in another editor; waited 1 second for it\n");
    EXPECT_EQ(test::readFile("save0.sav"), original);
  }
  // On the heap so that the other thread can end the hold by resetting the pointer while this
  // thread is inside saveTool.
  auto writer = std::make_unique<HeldSave>(systemFileSystem(), "save0.sav");
  // Read before the thread starts. The hold lasts at least 300 ms from then on, so a run that
  // finishes earlier cannot have waited for it.
  const auto start = std::chrono::steady_clock::now();
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.reset();
  });
  // --wait without a number. The status 0 below shows that the run went on with its edit once the
  // save was free, and did not merely stop waiting.
  const ToolRun run = saveTool({"set", "1", "1", "life=5", "--wait"});
  // Joined before any check. The thread refers to writer, and destroying a thread that is still
  // joinable would end the whole test program.
  letGo.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_NE(test::readFile("save0.sav"), original);
}

TEST_F(SaveToolTest, SlotsTellEveryFileAndItsTitle) {
  const Json slots = saveTool({"--json", "slots"}).json()["slots"];
  // Slots without a file are listed too, so a slot's index in the array is its number less one.
  ASSERT_EQ(slots.size(), 8u);
  // The whole object is compared, so an added or a missing key fails as well as a wrong value.
  EXPECT_EQ(slots[0], Json::parse(R"({"slot":1,"key":"A","file":"save0.sav","present":true,
                                      "title":"Autosave - the Gates of Dunmarrow"})"));
  EXPECT_EQ(slots[2]["title"], "Перевал Хальдры, день 12");
  EXPECT_EQ(slots[5], Json::parse(R"({"slot":6,"key":"4","file":"save5.sav","present":false,
                                      "title":null})"));
  // A slot by its file name; a hero by its name in either table.
  EXPECT_EQ(saveTool({"--json", "show", "save0.sav", "isolde"}).json()["hero"], 2);
  // Names match without regard to case in either alphabet, here in capitals and above in small
  // letters.
  EXPECT_EQ(saveTool({"--json", "--lang", "ru", "show", "1", "ИЗОЛЬДА"}).json()["hero"], 2);
}

// The pointer to the help follows a command line the program does not take,
// not what the save or a document does not hold.
TEST_F(SaveToolTest, TheHelpIsNamedWhereItTellsMore) {
  const std::string refused = R"({"hero": 0})";
  test::writeFile("refused.json", Bytes(refused.begin(), refused.end()));
  // The rows share the status 2, so the status does not tell a mistyped command line from a save
  // that lacks what was asked for. Slot 9 does not exist on any command line, whereas hero 13 is
  // merely absent from this save.
  const struct {
    std::vector<std::string> args;
    bool pointsToTheHelp;
  } cases[] = {
      {{"set", "1", "2", "life=256"}, true},
      {{"frobnicate"}, true},
      {{"show", "9", "1"}, true},
      {{"show", "1", "13"}, false},
      {{"money", "4", "--set", "5"}, false},
      {{"money", "4", "--find", "987654321"}, false},
      {{"apply", "1", "refused.json"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ToolRun run = saveTool(c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err.ends_with("(dunmarrow-save --help tells more)\n"), c.pointsToTheHelp)
        << run.err;
  }
}

// A slot whose file is there and cannot be read is marked with its reason;
// every other slot is listed all the same, and the run ends with the error.
TEST_F(SaveToolTest, SlotsListEverySlotWhenOneCannotBeRead) {
  const struct {
    const char* what;
    test::FileOp op;
    int errno_value;
  } cases[] = {
      {"a file that cannot be opened", test::FileOp::kOpen, EACCES},
      {"a file whose read fails", test::FileOp::kRead, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken from the system, because the tool's message is expected to carry the same wording for
    // the errno.
    const std::string reason = std::strerror(c.errno_value);
    for (const bool json : {false, true}) {
      // Built anew for each run, so that the JSON run does not use up the failure before or after
      // the text run meets it.
      test::CheckedFileSystem files("save2.sav", c.op, 1, c.errno_value);
      std::vector<std::string> args = {"slots"};
      if (json) args.insert(args.begin(), "--json");
      const ToolRun run = saveTool(args, nullptr, files);
      EXPECT_EQ(run.status, 1);
      // The error goes to the error output in both forms, which keeps the JSON on standard output
      // parseable.
      EXPECT_EQ(run.err, "dunmarrow-save: cannot " + std::string(test::opName(c.op)) +
                             " save2.sav: " + reason + "\n");
      if (json) {
        const Json slots = run.json()["slots"];
        ASSERT_EQ(slots.size(), 8u);
        // The slot counts as not present although its file exists; the error key is what tells it
        // from an empty slot.
        EXPECT_EQ(slots[2]["present"], false);
        EXPECT_EQ(slots[2]["error"],
                  "cannot " + std::string(test::opName(c.op)) + " save2.sav: " + reason);
        // The slot right after the broken one, which shows that the listing went on.
        EXPECT_EQ(slots[3]["title"], "Chapter 3: The Ashen Mire");
      } else {
        EXPECT_NE(run.out.find("3     1    save2.sav  no       (unreadable: " + reason + ")\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("7     5    save6.sav  yes      Last stand"), std::string::npos);
      }
    }
  }
}

// JSON is UTF-8: a folder name that is not comes out with U+FFFD in its
// place, and the document is whole.
TEST_F(SaveToolTest, JsonOfAPathThatIsNoUtf8) {
  // The byte 0xff occurs in no UTF-8 text, so the folder name cannot go into JSON unchanged.
  const std::string folder = "saves\xff";
  fs::create_directory(folder);
  for (const char* name : {"language.dat", "save0.sav"}) fs::copy_file(name, folder + "/" + name);
  const ToolRun run = saveTool({"--dir", folder, "--json", "money", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Reaching this check also needs the output to parse: the JSON parser throws on invalid UTF-8.
  // Only the bad byte is replaced, and the rest of the path is kept.
  EXPECT_EQ(run.json()["file"], "saves\uFFFD/save0.sav");
}

TEST_F(SaveToolTest, HelpForTheProgramAndEachCommand) {
  // The empty name stands for the program's own help, whose usage line holds the word COMMAND
  // where a command's help holds its name.
  for (const char* command : {"", "slots", "heroes", "show", "set", "money", "diff"}) {
    std::vector<std::string> args = {"--help"};
    if (*command != '\0') args.insert(args.begin(), command);
    const ToolRun run = saveTool(args);
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_TRUE(run.out.starts_with("usage: dunmarrow-save")) << command;
    EXPECT_NE(run.out.find(*command != '\0' ? command : "COMMAND"), std::string::npos) << command;
  }
  // The macro has to be a string literal, since it is joined to its neighbours when compiled.
  EXPECT_EQ(saveTool({"--version"}).out, "dunmarrow-save " DM_PROJECT_VERSION "\n");
}

// An output that the disk cannot take.
class UnwritableOutput {
 public:
  UnwritableOutput() : buffer_(unwritable_.fd()), out_(&buffer_) {}
  std::ostream& out() { return out_; }

 private:
  // The order matters: the buffer is built on the descriptor and the stream on the buffer. Members
  // are initialised in this order and destroyed in reverse, so the stream goes first and does not
  // outlive what it writes to.
  test::UnwritableDescriptor unwritable_;
  ProgramOutput buffer_;
  std::ostream out_;
};

TEST_F(SaveToolTest, OutputThatCannotBeWrittenIsAnError) {
  // diff reports a failed write as 2, since 1 would claim that the files differ. The other
  // commands use 1.
  for (const auto& [args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"slots"}, 1},
           {{"--json", "heroes", "1"}, 1},
           {{"--help"}, 1},
           {{"diff", "save0.sav", "save1.sav"}, 2}}) {
    // A new stream for each run, because an ostream that has failed stays failed and would spoil
    // the next run from the start.
    UnwritableOutput output;
    const ToolRun run = saveTool(args, &output.out());
    EXPECT_EQ(run.status, status) << args[0];
    EXPECT_EQ(run.err, std::string("dunmarrow-save: write error: ") +
                           test::UnwritableDescriptor::reason() + "\n")
        << args[0];
  }
}

TEST_F(SaveToolTest, TheFolderOfTheSavesIsOneThatIsThere) {
  test::writeFile("plain", {});
  fs::create_directories("elsewhere");
  test::copyDemoFolder("elsewhere/saves");
  // A folder that is missing or is a plain file gives status 1. A command line that names two
  // folders, or a path whose last part is no slot, gives 2.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--dir", "nowhere", "slots"}, 1, "dunmarrow-save: nowhere: No such file or directory\n"},
      {{"--dir", "plain", "heroes", "1"}, 1, "dunmarrow-save: plain is not a folder\n"},
      {{"show", "nowhere/save0.sav", "1"}, 1, "dunmarrow-save: nowhere: No such file or"},
      {{"--dir", ".", "show", "elsewhere/saves/save0.sav", "1"}, 2, "both name the folder"},
      {{"show", "elsewhere/saves/notes.txt", "1"}, 2, "no slot is 'elsewhere/saves/notes.txt'"},
  };
  for (const auto& c : cases) {
    const ToolRun run = saveTool(c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  // A save given by its path: its folder is the folder of the saves, and the
  // first place of the table.
  fs::remove("language.dat");
  // The table next to the working folder has just been removed, so this run succeeds only if the
  // table is taken from the folder of the given save.
  const ToolRun shown = saveTool({"--json", "show", "elsewhere/saves/save0.sav", "1"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.json()["file"], "elsewhere/saves/save0.sav");
  EXPECT_EQ(shown.json()["name"], "Rowan");
}

// Every way of writing a number, a field and a hero names the same one.
TEST_F(SaveToolTest, NumbersFieldsAndHeroesInEveryForm) {
  // The same edit in seven spellings: $20 and 0x20 are both 32, as is +32, and the field is named
  // with a hyphen, an underscore or its key in either case. Hero names are taken from both tables,
  // whatever --lang says.
  const std::vector<std::vector<std::string>> sameEdits = {
      {"set", "1", "2", "spell-resist=32"},
      {"set", "1", "2", "spell_resist=$20"},
      {"set", "1", "2", "A=0x20"},
      {"set", "1", "2", "a=+32"},
      {"set", "1", "Isolde", "A=32"},
      {"set", "1", "изольда", "A=32"},
      {"--lang", "ru", "set", "1", "ISOLDE", "A=32"},
  };
  const Bytes original = test::readFile("save0.sav");
  Bytes first;
  for (const auto& args : sameEdits) {
    test::writeFile("save0.sav", original);
    const ToolRun run = saveTool(args);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(args) << run.err;
    // The first spelling sets the reference for the others. Its own comparison is trivially true,
    // so the check after the loop makes sure that the edit changed anything at all.
    if (first.empty()) first = test::readFile("save0.sav");
    EXPECT_EQ(test::readFile("save0.sav"), first) << testing::PrintToString(args);
  }
  EXPECT_NE(first, original);
  test::writeFile("save0.sav", original);
  const ToolRun money =
      saveTool({"--json", "money", "4", "--find", "0x1CAE", "--dry-run", "--set", "$10"});
  ASSERT_EQ(money.status, 0) << money.err;
  // 0x1CAE is 7342, the value to be found, and $10 is 16, the one to be set. The dry run tells
  // both, and balance stays the value the save still holds.
  EXPECT_EQ(money.json()["balance"], 7342);
  EXPECT_EQ(money.json()["new_balance"], 16);
}

// Each change tells the value as the editor shows it beside its bytes, and
// the text names the hero written.
TEST_F(SaveToolTest, ChangesCarryTheValuesTheEditorShows) {
  const ToolRun json =
      saveTool({"--json", "set", "1", "1", "life=80", "experience=40000", "--dry-run"});
  ASSERT_EQ(json.status, 0) << json.err;
  std::map<std::string, Json> byField;
  // Named so that it lives through the loop: json() returns a new object, and a reference into a
  // temporary would be left dangling.
  const Json document = json.json();
  for (const Json& change : document["changes"]) {
    // Indexing by name makes the checks independent of the order of the changes. A field that was
    // not reported yields null, which fails its comparison.
    byField[change["field"].get<std::string>()] = change;
  }
  EXPECT_EQ(byField["life"]["new_value"], 80);
  EXPECT_EQ(byField["life"]["new"], "50");
  EXPECT_EQ(byField["current_life"]["new_value"], 80);
  // The level as the editor shows it, counted from 1; the byte from 0.
  EXPECT_EQ(byField["level"]["new_value"], 11);
  EXPECT_EQ(byField["level"]["new"], "0a");
  EXPECT_EQ(byField["experience"]["new_value"], 40000);
  // This run writes, unlike the dry run above, and its backup is what the diff below reads. Life
  // 80 is hex 50, and current life follows it, which makes two bytes.
  const ToolRun text = saveTool({"set", "1", "1", "life=80"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(text.out.starts_with("save0.sav: hero 1 Rowan: 2 bytes changed\n")) << text.out;
  EXPECT_NE(text.out.find(" life          56 -> 80 (38 -> 50)\n"), std::string::npos) << text.out;
  // diff names the same places with the same values; the backup is the save
  // as it was before.
  fs::copy_file(test::buildDir() / "demo" / "save0.sav", "before.sav");
  EXPECT_EQ(test::readFile("save0.sav.bak"), test::readFile("before.sav"));
  const Json differences = saveTool({"--json", "diff", "save0.sav.bak", "save0.sav"}).json();
  ASSERT_EQ(differences["changes"].size(), 2u);
  EXPECT_EQ(differences["changes"][0]["field"], "life");
  EXPECT_EQ(differences["changes"][0]["old_value"], 56);
  EXPECT_EQ(differences["changes"][1]["field"], "current_life");
}

TEST_F(SaveToolTest, DiffOfAFileThatCannotBeReadIsTrouble) {
  fs::create_directory("folder");
  // Trouble in either operand counts, and a folder is treated like a missing file. Nothing is
  // printed, so a script does not take a half-made comparison for a result.
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"missing.sav", "save0.sav"}, {"save0.sav", "missing.sav"}, {"folder", "save0.sav"}}) {
    const ToolRun run = saveTool({"diff", a, b});
    EXPECT_EQ(run.status, 2) << a << " " << b;
    EXPECT_EQ(run.out, "") << a << " " << b;
  }
}

// What people read keeps to 80 columns: every command's text on every demo
// save in both languages, and every help.
TEST_F(SaveToolTest, TextOutputAndHelpFitEightyColumns) {
  // The longest title a save can have, cut where the line ends.
  Bytes longTitle(400, 0);
  test::putTitle(longTitle, std::string(254, 'T'));
  // Goes into the slot that is empty in the demo folder, so no demo save is lost to the check.
  test::writeFile("save5.sav", longTitle);
  std::vector<std::vector<std::string>> runs = {{"slots"}, {"--help"}};
  // Taken from the command table, so that the help of a newly added command is measured without a
  // change here.
  for (const Command& command : commands()) runs.push_back({std::string(command.name), "--help"});
  for (const char* language : {"en", "ru"}) {
    for (const char* slot : {"1", "2", "3", "4", "5", "7"}) {
      runs.push_back({"--lang", language, "heroes", slot});
      runs.push_back({"--lang", language, "show", slot, "1"});
      // Large numbers make the widest lines. The dry runs leave the saves as they are for the runs
      // that follow.
      runs.push_back({"--lang", language, "set", slot, "1", "experience=2147483647", "--dry-run"});
    }
  }
  runs.push_back({"money", "1", "--set", "-2147483648", "--dry-run"});
  fs::copy_file("save0.sav", "other.sav");
  // Carried out at once, whereas the runs in the list start only in the loop below. The copy above
  // was made first, so diff has long values to print, and the later runs on slot 1 see the edited
  // save.
  saveTool({"set", "1", "1", "experience=-2000000000", "life=255"});
  runs.push_back({"diff", "other.sav", "save0.sav"});
  for (const auto& args : runs) {
    const ToolRun run = saveTool(args);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // Counts characters and not bytes: a Cyrillic letter takes two bytes in UTF-8 but one
      // column.
      EXPECT_LE(utf8Length(line), 80u) << testing::PrintToString(args) << "\n" << line;
    }
  }
}

// A save the user may read but not write: every opening for writing is
// refused, as the system refuses it for a file of mode 0444.
class ReadableOnly final : public ForwardingFileSystem {
 public:
  ReadableOnly() : ForwardingFileSystem(systemFileSystem()) {}
  // Refuses before the file is touched and passes any other access on. The refusal comes from the
  // file system object and not from a file mode, so it holds for root as well.
  std::unique_ptr<OpenFile> open(const std::string& path, Access access) override {
    if (access == Access::kReadWrite) throw systemFileError(path, "open", EACCES);
    return forwardedTo().open(path, access);
  }
};

TEST_F(SaveToolTest, WhatOnlyReadsNeedsNoRightToWrite) {
  ReadableOnly files;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"slots"},
                                               {"heroes", "1"},
                                               {"show", "1", "2"},
                                               {"money", "1"},
                                               {"diff", "save0.sav", "save1.sav"},
                                               {"set", "1", "2", "life=5", "--dry-run"}}) {
    const ToolRun run = saveTool(args, nullptr, files);
    // The two saves differ, so 1 is the result diff should give here and not a failure.
    EXPECT_EQ(run.status, args[0] == "diff" ? 1 : 0) << args[0] << ": " << run.err;
  }
  // The counterpart to the dry run in the list: the same edit without --dry-run has to open the
  // save for writing and is refused.
  const ToolRun run = saveTool({"set", "1", "2", "life=5"}, nullptr, files);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot open save0.sav: Permission denied"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace dm
