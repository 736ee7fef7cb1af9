/*
 * Drives paramenu with scripted keys and checks the screen, the returned key and the two records
 * of a HeroBlock. The fixture loads the same values into crecord and newcrecord; edits go to
 * newcrecord, while crecord keeps the loaded values that Space brings back. A run ends with Enter
 * or Escape, or with ScriptEnded when the keys run out, which lets a test look at a prompt still
 * waiting for its answer.
 */
#include "screens/param_editor.h"

#include <gtest/gtest.h>

#include "console/scripted_console.h"
#include "support/fixtures.h"

namespace dm {
namespace {

using test::shows;

class ParamEditorTest : public ::testing::Test {
 protected:
  // Experience 2500 lies between the thresholds 2000 and 3000, so the derived level is the loaded
  // 3 and the points stay 7 until a test changes the experience.
  void SetUp() override {
    Crec& r = block_.crecord;
    r.life = 10, r.wis = 11, r.mor = 12, r.acc = 13, r.strn = 14, r.reac = 15, r.dex = 16;
    r.drv = 17, r.sr = 20, r.er = 21, r.fr = 22, r.mp = 5, r.exp = 2500, r.lev = 3, r.pts = 7;
    r.clife = 1, r.cdex = 2;
    block_.newcrecord = r;
  }
  // Records, level state and console outlive the call, so a second edit in one test goes on from
  // what the first one left.
  std::uint8_t edit(std::string_view keys, int hero = 2) {
    con_.feed(keys);
    return paramenu(con_, lang_, hero, block_, level_);
  }
  const Screen& screen() const { return con_.screen(); }

  Ls lang_ = test::sampleTable();
  HeroBlock block_;
  LevelState level_;
  ScriptedConsole con_;
};

TEST_F(ParamEditorTest, DrawsLabelsBothColumnsAndDerivedLines) {
  EXPECT_EQ(edit("\r"), kEnter);
  const Screen& s = screen();
  EXPECT_TRUE(shows(s, 3, 2, "The Title", 0));
  EXPECT_TRUE(shows(s, 5, 8, "Editing Hero2", 1));
  EXPECT_TRUE(shows(s, 8, 10, "1. Label1", 0));
  EXPECT_TRUE(shows(s, 24, 10, "= ", 0));
  // The column at 26 shows the loaded value and the one at 30, after the bar, the edited value.
  EXPECT_TRUE(shows(s, 26, 10, "10", 8));
  EXPECT_TRUE(shows(s, 30, 10, "\xB3 10", 0));
  EXPECT_TRUE(shows(s, 8, 17, "8. Label8", 0));
  EXPECT_TRUE(shows(s, 26, 17, "17", 8));
  EXPECT_TRUE(shows(s, 8, 18, "9. Label9", 0));
  EXPECT_TRUE(shows(s, 40, 10, "A. Label10", 0));
  EXPECT_TRUE(shows(s, 58, 10, "20%", 8));
  EXPECT_TRUE(shows(s, 65, 10, "\xB3 20%", 0));
  EXPECT_TRUE(shows(s, 58, 11, "21%", 8));
  EXPECT_TRUE(shows(s, 58, 12, "22%", 8));
  EXPECT_TRUE(shows(s, 40, 13, "D. Label13", 0));
  EXPECT_TRUE(shows(s, 58, 13, "5", 8));
  EXPECT_TRUE(shows(s, 40, 14, "E. Label14", 0));
  EXPECT_TRUE(shows(s, 65, 14, "\xB3 2500", 0));
  EXPECT_TRUE(shows(s, 40, 15, "Label15", 8));
  EXPECT_TRUE(shows(s, 56, 15, "= 3000", 0));
  EXPECT_TRUE(shows(s, 40, 16, "Label16", 8));
  EXPECT_TRUE(shows(s, 56, 16, "= 3", 0));
  EXPECT_TRUE(shows(s, 56, 17, "= 7", 0));
  EXPECT_TRUE(shows(s, 8, 20, "ESC - no save", 4));
  EXPECT_TRUE(shows(s, 8, 21, "SPACE - restore", 4));
  EXPECT_TRUE(shows(s, 8, 22, "ENTER - save", 4));
  EXPECT_TRUE(shows(s, 8, 24, "Press a key", 1));
  // The cursor waits at column 31, where the prompts begin, not right after the help text.
  EXPECT_EQ(s.column(), 31);
  EXPECT_EQ(s.row(), 24);
}

TEST_F(ParamEditorTest, EditsSetTheFieldAndItsCurrentValue) {
  const struct {
    std::string keys;
    std::int16_t Crec::*field;
    std::int16_t Crec::*twin;
    std::int16_t value;
  } cases[] = {
      {"1120\r", &Crec::life, &Crec::clife, 120}, {"7-4\r", &Crec::dex, &Crec::cdex, -4},
      {"8$1F\r", &Crec::drv, &Crec::cdrv, 31},    {"a50\r", &Crec::sr, nullptr, 50},
      {"B51\r", &Crec::er, nullptr, 51},          {"c52\r", &Crec::fr, nullptr, 52},
      {"d300\r", &Crec::mp, nullptr, 300},
  };
  for (const auto& c : cases) {
    // Puts both records back, or the edits of earlier cases would stay in newcrecord.
    SetUp();
    const Crec read = block_.crecord;
    // The case's own Enter ends the number; the one added here leaves the editor.
    EXPECT_EQ(edit(c.keys + "\r"), kEnter) << c.keys;
    EXPECT_EQ(block_.newcrecord.*c.field, c.value) << c.keys;
    if (c.twin != nullptr) {
      EXPECT_EQ(block_.newcrecord.*c.twin, c.value) << c.keys;
    }
    EXPECT_EQ(block_.crecord, read) << c.keys;
  }
}

// The entry labelled Label13 asks Prompt14, and the one labelled Label14 asks Prompt13.
TEST_F(ParamEditorTest, PromptsOfMagicAndExperienceLieCrosswise) {
  con_.feed("d");
  EXPECT_THROW(paramenu(con_, lang_, 2, block_, level_), ScriptEnded);
  EXPECT_EQ(test::textAt(screen(), 31, 24, 10), "Prompt14? ");
  ScriptedConsole other("e");
  EXPECT_THROW(paramenu(other, lang_, 2, block_, level_), ScriptEnded);
  EXPECT_EQ(test::textAt(other.screen(), 31, 24, 10), "Prompt13? ");
}

TEST_F(ParamEditorTest, ExperienceTakesTheWholeRangeAndMovesTheDerivedLines) {
  EXPECT_EQ(edit("e5000\r\r"), kEnter);  // hero 2 gains 2 points a level
  EXPECT_EQ(block_.newcrecord.exp, 5000);
  EXPECT_EQ(block_.newcrecord.lev, 6);
  // From level 3 to level 6 is three levels at 2 points each, so 7 becomes 13.
  EXPECT_EQ(block_.newcrecord.pts, 7 + 3 * 2);
  EXPECT_TRUE(shows(screen(), 56, 15, "= 6000", 0));
  EXPECT_EQ(edit("e-2147483648\r\r"), kEnter);
  EXPECT_EQ(block_.newcrecord.exp, -2147483648);
}

TEST_F(ParamEditorTest, RefusedEntryIsBlankedAndAskedAgain) {
  // After key 1, 99999 does not fit the 16-bit field and abc is no number; 42 is the first entry
  // taken.
  EXPECT_EQ(edit("199999\rabc\r42\r\r"), kEnter);
  EXPECT_EQ(block_.newcrecord.life, 42);
}

TEST_F(ParamEditorTest, SecondNumberOnALineAnswersTheNextPrompt) {
  // Key 1 reads the line "7 8" and takes the 7. The 8 waits until key 2 asks for the next value,
  // so only the closing Enter is left to type.
  EXPECT_EQ(edit("17 8\r2\r"), kEnter);
  EXPECT_EQ(block_.newcrecord.life, 7);
  EXPECT_EQ(block_.newcrecord.wis, 8);
}

TEST_F(ParamEditorTest, SpaceRestoresEveryFieldAndTheDerivedLinesFollow) {
  EXPECT_EQ(edit("1120\re9000\r9 \r"), kEnter);
  // Copied after the run, because key 9 sets per in crecord as well and Space therefore keeps it.
  Crec expected = block_.crecord;
  EXPECT_EQ(block_.newcrecord.exp, expected.exp);
  EXPECT_EQ(block_.newcrecord, expected);
  EXPECT_TRUE(shows(screen(), 30, 10, "\xB3 10", 0));
  EXPECT_TRUE(shows(screen(), 56, 16, "= 3", 0));
}

TEST_F(ParamEditorTest, KeyNineSticksForTheRunEvenAfterEsc) {
  EXPECT_EQ(edit("9\x1b"), kEsc);
  EXPECT_EQ(block_.crecord.per, kPerOn);
  EXPECT_EQ(block_.newcrecord.per, kPerOn);
  EXPECT_EQ(test::trimmedRow(screen(), 18), "");
  block_.newcrecord = block_.crecord;  // the next hero's load copies per along
  EXPECT_EQ(edit("9\r", 5), kEnter);
  EXPECT_EQ(test::trimmedRow(screen(), 18), "");
}

TEST_F(ParamEditorTest, UnlistedKeysOnlyRedraw) {
  const Crec before = block_.newcrecord;
  // The explicit length 6 keeps the zero byte and what follows it in the script.
  EXPECT_EQ(edit(std::string("0FZ\0;x", 6) + "\x1b"), kEsc);
  EXPECT_EQ(block_.newcrecord, before);
  EXPECT_EQ(con_.keysLeft(), 0u);
}

TEST_F(ParamEditorTest, LongTextsAreOverlappedInDrawingOrder) {
  lang_.param[0] = "ABCDEFGHIJKLMNOPQ";  // 17 characters run under "= "
  lang_.plssel = std::string(30, 'p');
  block_.crecord.life = 12345;  // wider than 4: the edited column covers it
  con_.feed("1");
  EXPECT_THROW(paramenu(con_, lang_, 2, block_, level_), ScriptEnded);
  // The label starts at column 11 and "= " at 24, so 13 of its 17 letters survive.
  EXPECT_EQ(test::textAt(screen(), 8, 10, 16), "1. ABCDEFGHIJKLM");
  EXPECT_EQ(test::textAt(screen(), 24, 10, 2), "= ");
  // 12345 starts at column 26, and the bar at column 30 replaces its last digit.
  EXPECT_EQ(test::textAt(screen(), 26, 10, 6), "1234\xB3 ");
  // The prompt at column 31 cuts the 30 letters that start at column 8 down to 23.
  EXPECT_EQ(test::textAt(screen(), 8, 24, 23), std::string(23, 'p'));
  EXPECT_EQ(test::textAt(screen(), 31, 24, 8), "Prompt1?");
}

}  // namespace
}  // namespace dm
