#include "terminal/driver/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/save_slots.h"
#include "support/checked_file_system.h"
#include "support/fixtures.h"
#include "support/screen_checks.h"
#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

using test::Bytes;
using test::shows;

class DriverTest : public ::testing::Test {
 protected:
  DriverTest() {
    run_.tables.english = test::sampleTable();
    run_.tables.russian = test::sampleTable();
    run_.tables.russian.editorTitle = "RU title";
    run_.tables.russian.versionLine = "RU version";
  }
  // Runs the whole program on the keys; the script must reach the farewell.
  int runWith(std::string_view keys) {
    con_.feed(keys);
    return runEditor(con_, systemFileSystem(), run_);
  }
  // A save with the search keys of the given heroes at the given positions.
  static void writeSave(const std::string& name, std::size_t size,
                        std::initializer_list<std::pair<int, std::size_t>> heroes) {
    Bytes bytes(size, 0x20);
    test::putTitle(bytes, "Camp");
    for (const auto& [hero, at] : heroes) {
      test::putBytes(bytes, at, "ID" + std::to_string(hero) + "_#HERO#");
    }
    test::writeFile(name, bytes);
  }
  const Screen& screen() const { return con_.screen(); }
  // A run of its own on the same tables.
  RunState freshRun() const {
    RunState fresh;
    fresh.tables = run_.tables;
    return fresh;
  }

  test::ScratchDir dir_;
  RunState run_;
  ScriptedConsole con_;
};

TEST_F(DriverTest, EscOnTheLanguageScreenEndsWithTheEnglishFarewell) {
  EXPECT_EQ(runWith("\x1b"), 0);
  const Screen& s = screen();
  const char* lines[] = {
      "", "Dunmarrow CE", "Copyright one", "Copyright two", "Version 1", "Build 2",
      "", kSiteLine,      kMakersLine};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(test::trimmedRow(s, 16 + k), lines[k]) << k;
  EXPECT_EQ(test::trimmedRow(s, 25), "");
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.at(1, 17).fg, 7);
  EXPECT_EQ(s.at(1, 1).bg, 0);
  EXPECT_EQ(con_.keysLeft(), 0u);
}

TEST_F(DriverTest, LanguageScreenShowsItsThreeLinesAndIgnoresOtherKeys) {
  con_.feed("3 \r");
  EXPECT_THROW(runEditor(con_, systemFileSystem(), run_), ScriptEnded);
  const Screen& s = screen();
  EXPECT_TRUE(shows(s, 30, 12, "1. English version", Colour::kBlue));
  EXPECT_TRUE(
      shows(s, 30, 13, "2. \x90\xE3\xE1\xE1\xAA\xA0\xEF \xA2\xA5\xE0\xE1\xA8\xEF", Colour::kBlue));
  EXPECT_TRUE(shows(s, 30, 15, "ESC - exit", Colour::kRed));
  EXPECT_EQ(s.at(1, 1).bg, 7);
  EXPECT_EQ(test::trimmedRow(s, 2), "");
}

TEST_F(DriverTest, RussianChoiceMakesTheRussianTableCurrent) {
  EXPECT_EQ(runWith(std::string("\0;2\x1b", 4)), 0);
  EXPECT_EQ(run_.table, run_.tables.russian);
  EXPECT_EQ(test::trimmedRow(screen(), 20), "RU version");
}

TEST_F(DriverTest, SaveScreenTakesOnlyKeysOfSlotsWithAFile) {
  const struct {
    std::string keys;
    std::string savePath;
  } cases[] = {
      {"1a", "save0.sav"},
      {"1A", "save0.sav"},
      {"1q", "save1.sav"},
      {"1Q", "save1.sav"},
      {"1" + std::string("0789Zz3\0;", 9) + "6", "save7.sav"},
      {"11", "save2.sav"},  // typed ahead: the second 1 picks slot 3
  };
  for (const char* name : {"save0.sav", "save1.sav", "save2.sav", "save7.sav"}) {
    writeSave(name, 100, {});
  }
  for (const auto& c : cases) {
    RunState fresh = freshRun();
    ScriptedConsole con(c.keys + "\x1b");
    EXPECT_EQ(runEditor(con, systemFileSystem(), fresh), 0) << c.keys;
    ASSERT_TRUE(fresh.save) << c.keys;
    EXPECT_EQ(fresh.save->path(), c.savePath) << c.keys;
  }
}

TEST_F(DriverTest, WithNoSaveOnlyEscLeavesTheSaveScreen) {
  EXPECT_EQ(runWith("1aq123456\x1b"), 0);
  EXPECT_FALSE(run_.save);
  EXPECT_EQ(test::trimmedRow(screen(), 17), "Dunmarrow CE");
}

TEST_F(DriverTest, SaveScreenShowsHeaderAndSlots) {
  writeSave("save0.sav", 100, {});
  con_.feed("1");
  EXPECT_THROW(runEditor(con_, systemFileSystem(), run_), ScriptEnded);
  EXPECT_TRUE(shows(screen(), 3, 2, "The Title", Colour::kBlack));
  EXPECT_TRUE(shows(screen(), 14, 10, "A : Camp", Colour::kBlack));
  EXPECT_TRUE(shows(screen(), 14, 11, "Q : empty slot", Colour::kDarkGrey));
}

TEST_F(DriverTest, HeroEditWritesOnEnterAndNothingOnEsc) {
  writeSave("save0.sav", 2000, {{1, 1500}, {2, 1700}});
  const Bytes original = test::readFile("save0.sav");
  // Hero 2: life := 99, Enter; again, the editor shows 99 as read; Esc.
  con_.feed("1a2199\r\r2");
  EXPECT_THROW(runEditor(con_, systemFileSystem(), run_), ScriptEnded);
  EXPECT_TRUE(shows(screen(), 26, 10, "99", Colour::kDarkGrey));
  run_.save.reset();
  run_ = freshRun();
  EXPECT_EQ(runWith("1a2\x1b\x1b"), 0);
  EXPECT_EQ(run_.search.hero(1), HeroPosition::foundAt(1500));
  EXPECT_EQ(run_.search.hero(2), HeroPosition::foundAt(1700));
  EXPECT_EQ(run_.search.anchorHero, 2);
  const Bytes now = test::readFile("save0.sav");
  std::vector<std::size_t> changed;
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (now[k] != original[k]) changed.push_back(k);
  }
  const std::size_t base = 1700 + 10 + 6;
  // Life and its current value; the talent's places stay as they were.
  EXPECT_EQ(changed, (std::vector<std::size_t>{base + 61, base + 109}));
  EXPECT_EQ(now[base + 61], 99);
}

TEST_F(DriverTest, HeroNotFoundIsGreyAndNotSearchedAgain) {
  writeSave("save0.sav", 2000, {{1, 1500}});
  EXPECT_EQ(runWith("1a33\x1b"), 0);
  EXPECT_EQ(run_.search.hero(3), HeroPosition::notFound());
  EXPECT_EQ(test::readFile("save0.sav").size(), 2000u);
}

TEST_F(DriverTest, LeadHeroNotFoundLeavesZeroAndIsSearchedForwards) {
  writeSave("save0.sav", 600, {{1, 575}});
  EXPECT_EQ(runWith("1a1\x1b\x1b"), 0);
  EXPECT_EQ(run_.search.hero(1), HeroPosition::foundAt(575));
}

TEST_F(DriverTest, EightyCharacterTextLeavesAnExtraEmptyRow) {
  run_.tables.english.versionLine = std::string(80, 'v');
  EXPECT_EQ(runWith("\x1b"), 0);
  EXPECT_EQ(test::trimmedRow(screen(), 19), std::string(80, 'v'));
  EXPECT_EQ(test::trimmedRow(screen(), 20), "");
  EXPECT_EQ(test::trimmedRow(screen(), 21), "Build 2");
  EXPECT_EQ(test::trimmedRow(screen(), 24), kMakersLine);
}

TEST_F(DriverTest, FailurePageKeyIsTheHeroMenusFirstKey) {
  // No money marker; the value search finds nothing, then Esc at the failure
  // page ends the program, or M opens the money editor again.
  for (const std::string keys : {"1amy5\r\x1b", "1amy5\rMn\x1b"}) {
    writeSave("save0.sav", 20000, {{1, 19000}});
    RunState fresh = freshRun();
    ScriptedConsole con(keys);
    EXPECT_EQ(runEditor(con, systemFileSystem(), fresh), 0) << keys;
    EXPECT_EQ(test::trimmedRow(con.screen(), 17), "Dunmarrow CE") << keys;
    EXPECT_EQ(con.keysLeft(), 0u) << keys;
  }
}

// The save the menu shows is the one edited, whatever name the table gives
// the slot; a name that is no plain file name leaves the slot empty.
TEST_F(DriverTest, TheSlotsFileAsTheTableNamesItIsTheOneEdited) {
  run_.tables.english.slotFiles[0] = "game0.sav";
  run_.tables.english.slotFiles[1] = "/";
  writeSave("game0.sav", 2000, {{1, 1500}});
  writeSave("save0.sav", 2000, {{1, 1500}});
  writeSave("save1.sav", 2000, {{1, 1500}});
  const Bytes fixedName = test::readFile("save0.sav");
  con_.feed("1");
  EXPECT_THROW(runEditor(con_, systemFileSystem(), run_), ScriptEnded);
  EXPECT_TRUE(shows(screen(), 14, 11, "Q : empty slot", Colour::kDarkGrey));
  RunState fresh = freshRun();
  ScriptedConsole con(
      "1qa11"
      "150\r\r\x1b");
  EXPECT_EQ(runEditor(con, systemFileSystem(), fresh), 0);
  ASSERT_TRUE(fresh.save);
  EXPECT_EQ(fresh.save->path(), "game0.sav");
  EXPECT_EQ(test::readFile("game0.sav")[1500 + 10 + 6 + 61], 150);
  EXPECT_EQ(test::readFile("save0.sav"), fixedName);
}

// F-keys, cursor keys and Alt keys arrive as 0 and a scan code; no menu may
// take the scan code for a character.
TEST_F(DriverTest, KeysWithoutACharacterChooseNothing) {
  writeSave("save0.sav", 2000, {{1, 1500}, {2, 1700}});
  writeSave("save1.sav", 2000, {{1, 1500}});
  writeSave("save2.sav", 2000, {{1, 1500}});
  const std::string f7("\0\x41", 2);     // "A"
  const std::string right("\0\x4d", 2);  // "M"
  const std::string altN("\0\x31", 2);   // "1"
  const std::string altD("\0\x20", 2);   // Space
  const struct {
    const char* where;
    std::string keys;
    std::function<void(const RunState&)> check;
  } cases[] = {
      {"language screen", altN + "2\x1b",
       [&](const RunState& run) { EXPECT_EQ(run.table, run_.tables.russian); }},
      {"save screen", "1" + f7 + altN + "q\x1b",
       [](const RunState& run) { EXPECT_EQ(run.save->path(), "save1.sav"); }},
      {"hero menu", "1a" + f7 + right + "\x1b",
       [](const RunState& run) {
         EXPECT_FALSE(run.search.hero(10).searched());
         EXPECT_EQ(run.money.field.state(), MoneyField::State::kNotSearched);
       }},
      {"parameter editor",
       "1a21"
       "50\r" +
           altD + f7 + "\r\x1b",
       [](const RunState&) { EXPECT_EQ(test::readFile("save0.sav")[1700 + 16 + 61], 50); }},
  };
  for (const auto& c : cases) {
    RunState fresh = freshRun();
    ScriptedConsole con(c.keys);
    EXPECT_EQ(runEditor(con, systemFileSystem(), fresh), 0) << c.where;
    EXPECT_EQ(con.keysLeft(), 0u) << c.where;
    c.check(fresh);
  }
}

// A second number on a line answers the next prompt of the same visit of
// the editor, and no prompt after it: leaving the editor, or coming to a
// balance prompt, drops the rest of the line.
TEST_F(DriverTest, TheRestOfATypedLineStaysOnItsScreen) {
  // One save whose money marker leads to the account page at once, one
  // without: a balance of four blanks is found by its value at the end.
  writeSave("marked.sav", 20000, {{1, 15000}});
  Bytes marked = test::readFile("marked.sav");
  test::putBytes(marked, 16000, "$PURSE$");
  marked[16000 - 8] = 16;
  test::writeFile("marked.sav", marked);
  writeSave("plain.sav", 20000, {{1, 15000}});
  const struct {
    const char* what;
    const char* save;
    std::string keys;
  } cases[] = {
      {"a second number for life, then Esc, then the money", "marked.sav", "1a1150 777\r\x1bm"},
      {"a second number for life, then Enter, then the money", "marked.sav", "1a1150 777\r\rm"},
      {"a second number at the balance question", "plain.sav", "1amy538976288 777\r"},
  };
  for (const auto& c : cases) {
    const Bytes original = test::readFile(c.save);
    test::writeFile("save0.sav", original);
    RunState fresh = freshRun();
    ScriptedConsole con(c.keys);
    // The balance prompt that comes next waits for a line of its own.
    EXPECT_THROW(runEditor(con, systemFileSystem(), fresh), ScriptEnded) << c.what;
    const Bytes now = test::readFile("save0.sav");
    EXPECT_EQ(test::balanceAt(now, 16016), test::balanceAt(original, 16016)) << c.what;
    EXPECT_EQ(test::balanceAt(now, 20000 - 7), 0x20202020) << c.what;
  }
}

// A player with the Russian layout on picks slots, heroes, edit keys and
// answers the question with the letters on the same keys.
TEST_F(DriverTest, TheRussianLayoutActsAsTheLatinLettersOnItsKeys) {
  writeSave("save0.sav", 20000, {{1, 15000}});
  // ф is A: slot A; у is E: experience; ь is M: the money; т is N: no.
  ScriptedConsole con(
      "1\xE4"
      "1\xE3"
      "2000\r\r\xEC\xE2\x1b");
  EXPECT_EQ(runEditor(con, systemFileSystem(), run_), 0);
  EXPECT_EQ(con.keysLeft(), 0u);
  EXPECT_EQ(test::balanceAt(test::readFile("save0.sav"), 15000 + 10 + 6 + 53), 2000);
  EXPECT_EQ(run_.money.field.state(), MoneyField::State::kNotFound);
}

// After the farewell: one line per write of the run, then the backup.
TEST_F(DriverTest, TheWritesOfTheRunAreSummedUpAfterTheFarewell) {
  const struct {
    const char* what;
    std::string folder;
    bool backup;
    std::string keys;
    std::vector<std::string> lines;
  } cases[] = {
      {"no write",
       ".",
       true,
       "1a11"
       "5\r\x1b\x1b",
       {}},
      {"an Enter that changes nothing", ".", true, "1a1\r\x1b", {}},
      {"a hero and the balance, in a folder of saves",
       "games/dm",
       true,
       "1a21"
       "99\r\r"
       "m538976263\r\x1b",
       {"dm: games/dm/save0.sav: hero 2 Hero2 written (2 bytes changed)",
        "dm: games/dm/save0.sav: balance written at 16016 (1 byte changed)",
        "dm: backup of games/dm/save0.sav before this run: games/dm/save0.sav.bak"}},
      {"no backup",
       ".",
       false,
       "1a21"
       "99\r\r\x1b",
       {"dm: save0.sav: hero 2 Hero2 written (2 bytes changed)"}},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(c.folder);
    const std::string save = joinPath(c.folder, "save0.sav");
    writeSave(save, 20000, {{1, 15000}, {2, 15300}});
    Bytes bytes = test::readFile(save);
    test::putBytes(bytes, 16000, "$PURSE$");
    bytes[16000 - 8] = 16;
    test::writeFile(save, bytes);
    RunState fresh = freshRun();
    fresh.saveFolder = c.folder;
    fresh.keepBackup = c.backup;
    ScriptedConsole con(c.keys);
    EXPECT_EQ(runEditor(con, systemFileSystem(), fresh), 0) << c.what;
    EXPECT_EQ(writeSummary(fresh, "dm"), c.lines) << c.what;
    EXPECT_EQ(std::filesystem::exists(save + ".bak"), c.backup && !c.lines.empty()) << c.what;
    if (c.backup && !c.lines.empty()) {
      EXPECT_EQ(test::readFile(save + ".bak"), bytes) << c.what;
    }
    std::filesystem::remove(save + ".bak");
  }
}

// Every file operation on the save failing in turn, while a hero is edited
// and written: the error comes out of the run naming the save (nothing may
// swallow it), the save keeps its length and changes only inside the edited
// hero's block; and a run that no fault stops flushes every file it wrote
// before closing it.
TEST_F(DriverTest, EveryFailingFileOperationStopsTheRunAndLeavesTheSaveWhole) {
  writeSave("save0.sav", 2000, {{1, 1500}, {2, 1700}});
  const Bytes original = test::readFile("save0.sav");
  const std::int64_t base = 1700 + 10 + 6;
  std::vector<std::int64_t> places;
  for (const HeroBlockPlace& place : heroBlockPlaces()) {
    for (int k = 0; k < place.width(); ++k) places.push_back(base + place.offset + k);
  }
  for (const test::FileOp op : test::everyFileOp()) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << test::opName(op) << " " << n);
      test::writeFile("save0.sav", original);
      test::CheckedFileSystem files("save0.sav", op, n);
      RunState fresh;
      fresh.tables = run_.tables;
      ScriptedConsole con("1a2199\r\r\x1b");
      bool reported = false;
      try {
        runEditor(con, files, fresh);
      } catch (const FileError& error) {
        reported = true;
        EXPECT_EQ(error.path(), "save0.sav");
      }
      // A save menu that cannot open a slot's file shows the slot as empty.
      const bool probe = op == test::FileOp::kOpen && n == 1;
      EXPECT_EQ(reported, files.fired() && !probe);
      const Bytes now = test::readFile("save0.sav");
      ASSERT_EQ(now.size(), original.size());
      for (std::size_t k = 0; k < now.size(); ++k) {
        if (now[k] == original[k]) continue;
        EXPECT_NE(std::find(places.begin(), places.end(), static_cast<std::int64_t>(k)),
                  places.end())
            << "changed " << k;
      }
      if (files.fired()) continue;
      EXPECT_TRUE(files.unflushed().empty()) << testing::PrintToString(files.unflushed());
      EXPECT_EQ(now[static_cast<std::size_t>(base + 61)], 99);
      break;
    }
  }
}

// The screens' own texts, the same in every language, are the few the
// README names: with a table whose texts are all empty (its game data
// kept), nothing else shows on any screen.
TEST_F(DriverTest, WithoutTheTablesTextsTheScreensShowOnlyTheirOwn) {
  TextTable silent = test::sampleTable();
  forEachTableElement(silent, [](const auto& field, std::size_t, auto& element) {
    if constexpr (std::is_same_v<std::remove_reference_t<decltype(element)>, std::string>) {
      if (field.key != "id" && field.key != "marker" && field.key != "saves") element.clear();
    }
  });
  Bytes save(3000, 0);
  test::putBytes(save, 1000, "ID1_#HERO#");
  test::putBytes(save, 2000, "$PURSE$");
  save[2000 - 8] = 16;
  test::writeFile("save0.sav", save);
  const struct {
    const char* screen;
    std::string keys;
    std::vector<std::string> rows;  // the rows that are not blank, in order
  } cases[] = {
      {"language",
       "",
       {std::string(29, ' ') + "1. English version",
        std::string(29, ' ') + "2. \x90\xE3\xE1\xE1\xAA\xA0\xEF \xA2\xA5\xE0\xE1\xA8\xEF",
        std::string(29, ' ') + "ESC - exit"}},
      // The slots' keys, and "empty slot" for those without a save.
      {"save",
       "1",
       {"             A :", "             Q : empty slot", "             1 : empty slot",
        "             2 : empty slot", "             3 : empty slot", "             4 : empty slot",
        "             5 : empty slot", "             6 : empty slot"}},
      // The entries' keys.
      {"hero menu",
       "1A",
       {"       1.               8.", "       2.               9.", "       3.               A.",
        "       4.               B.", "       5.               C.", "       6.               D.",
        "       7.", "       M."}},
      // The fields' keys, the marks of the values and the percent signs.
      {"parameter editor",
       "1A1",
       {"       1.              = 0   \xB3 0       A.              = 0%     \xB3 0%",
        "       2.              = 0   \xB3 0       B.              = 0%     \xB3 0%",
        "       3.              = 0   \xB3 0       C.              = 0%     \xB3 0%",
        "       4.              = 0   \xB3 0       D.              = 0      \xB3 0",
        "       5.              = 0   \xB3 0       E.              = 0      \xB3 0",
        "       6.              = 0   \xB3 0                       = 0",
        "       7.              = 0   \xB3 0                       = 1",
        "       8.              = 0   \xB3 0                       = 0", "       9."}},
      // Nothing but the numbers.
      {"money", "1AM", {"  2016", "    0"}},
      {"farewell", "1A\x1b", {"Dunmarrow CE", kSiteLine, kMakersLine}},
  };
  for (const auto& c : cases) {
    RunState run;
    run.tables = {silent, silent};
    ScriptedConsole con(c.keys);
    try {
      runEditor(con, systemFileSystem(), run);
    } catch (const ScriptEnded&) {
    }
    std::vector<std::string> rows;
    for (int row = 1; row <= kRows; ++row) {
      if (const std::string text = test::trimmedRow(con.screen(), row); !text.empty())
        rows.push_back(text);
    }
    EXPECT_EQ(rows, c.rows) << c.screen;
  }
}

}  // namespace
}  // namespace dm
