/*
 * Drives the page that edits one hero's parameters and checks the drawn columns, the edited record
 * and the key that ended it. A HeroEditSession holds the values read and the values edited;
 * parameterEditor redraws the page from both, takes a key and perhaps a number, and goes on until
 * Enter or Esc. Nothing reaches a file here. Where a script ends while a prompt is still open,
 * ScriptEnded is expected, and the screen is examined as it stood at that moment.
 */
#include "terminal/screens/parameter_editor.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/rules/table_check.h"
#include "support/fixtures.h"
#include "support/screen_checks.h"
#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

using test::shows;

class ParameterEditorTest : public ::testing::Test {
 protected:
  // The values differ from one another so that a field drawn or edited in the wrong place shows.
  // Tests also call this inside loops to start again with an unedited session; it does not empty
  // the key script.
  void SetUp() override {
    HeroRecord& r = read_;
    r.life = 10, r.wisdom = 11, r.morale = 12, r.accuracy = 13, r.strength = 14;
    r.reaction = 15, r.dexterity = 16, r.drive = 17;
    r.spellResist = 20, r.shockResist = 21, r.fireResist = 22, r.magicPoints = 5;
    r.experience = 2500, r.level = 3, r.skillPoints = 7;
    r.currentLife = 1, r.currentDexterity = 2;
    session_.emplace(table_, 2, read_);
  }
  std::uint8_t edit(std::string_view keys) {
    con_.feed(keys);
    return parameterEditor(con_, table_, *session_);
  }
  // Hero `hero` opened next in the same run.
  void openNext(int hero) { session_.emplace(table_, hero, read_, session_->carry()); }
  const HeroRecord& edited() const { return session_->edited(); }
  const Screen& screen() const { return con_.screen(); }

  TextTable table_ = test::sampleTable();
  HeroRecord read_;
  // Optional so that a test can replace the session in place, after changing read_ or to open
  // another hero.
  std::optional<HeroEditSession> session_;
  ScriptedConsole con_;
};

TEST_F(ParameterEditorTest, DrawsLabelsBothColumnsAndDerivedLines) {
  EXPECT_EQ(edit("\r"), kEnter);
  const Screen& s = screen();
  EXPECT_TRUE(shows(s, 3, 2, "The Title", Colour::kBlack));
  EXPECT_TRUE(shows(s, 5, 8, "Editing Hero2", Colour::kBlue));
  EXPECT_TRUE(shows(s, 8, 10, "1. Label1", Colour::kBlack));
  EXPECT_TRUE(shows(s, 24, 10, "= ", Colour::kBlack));
  // The grey number is the value read and the one behind the bar (B3 in the console's code page)
  // is the edited value. They agree here because nothing has been edited.
  EXPECT_TRUE(shows(s, 26, 10, "10", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 30, 10, "\xB3 10", Colour::kBlack));
  EXPECT_TRUE(shows(s, 8, 17, "8. Label8", Colour::kBlack));
  EXPECT_TRUE(shows(s, 26, 17, "17", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 8, 18, "9. Label9", Colour::kBlack));
  EXPECT_TRUE(shows(s, 40, 10, "A. Label10", Colour::kBlack));
  EXPECT_TRUE(shows(s, 58, 10, "20%", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 65, 10, "\xB3 20%", Colour::kBlack));
  EXPECT_TRUE(shows(s, 58, 11, "21%", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 58, 12, "22%", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 40, 13, "D. Label13", Colour::kBlack));
  EXPECT_TRUE(shows(s, 58, 13, "5", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 40, 14, "E. Label14", Colour::kBlack));
  EXPECT_TRUE(shows(s, 65, 14, "\xB3 2500", Colour::kBlack));
  EXPECT_TRUE(shows(s, 40, 15, "Label15", Colour::kDarkGrey));
  // The derived lines for 2500 experience: 3000 is the next threshold and 3 the level. At 5000
  // they become 6000 and 6.
  EXPECT_TRUE(shows(s, 56, 15, "= 3000", Colour::kBlack));
  EXPECT_TRUE(shows(s, 40, 16, "Label16", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 56, 16, "= 3", Colour::kBlack));
  EXPECT_TRUE(shows(s, 56, 17, "= 7", Colour::kBlack));
  EXPECT_TRUE(shows(s, 8, 20, "ESC - no save", Colour::kRed));
  EXPECT_TRUE(shows(s, 8, 21, "SPACE - restore", Colour::kRed));
  EXPECT_TRUE(shows(s, 8, 22, "ENTER - save", Colour::kRed));
  EXPECT_TRUE(shows(s, 8, 24, "Press a key", Colour::kBlue));
  EXPECT_EQ(s.column(), 31);
  EXPECT_EQ(s.row(), 24);
}

TEST_F(ParameterEditorTest, EditsSetTheFieldAndItsCurrentValue) {
  // Each script is the parameter's key followed by the number: 1120 is key 1 and then 120. A
  // leading blank is skipped and $ marks hexadecimal, so $1F is 31. The resistances and the magic
  // points have no current value to follow them, hence the null pointer.
  const struct {
    std::string keys;
    std::int16_t HeroRecord::*field;
    std::int16_t HeroRecord::*current;
    std::int16_t value;
  } cases[] = {
      {"1120\r", &HeroRecord::life, &HeroRecord::currentLife, 120},
      {"7 4\r", &HeroRecord::dexterity, &HeroRecord::currentDexterity, 4},
      {"8$1F\r", &HeroRecord::drive, &HeroRecord::currentDrive, 31},
      {"a50\r", &HeroRecord::spellResist, nullptr, 50},
      {"B51\r", &HeroRecord::shockResist, nullptr, 51},
      {"c52\r", &HeroRecord::fireResist, nullptr, 52},
      {"d255\r", &HeroRecord::magicPoints, nullptr, 255},
  };
  for (const auto& c : cases) {
    SetUp();
    const HeroRecord read = session_->read();
    // The added Enter answers no prompt; it ends the page, which would otherwise wait for another
    // key.
    EXPECT_EQ(edit(c.keys + "\r"), kEnter) << c.keys;
    EXPECT_EQ(edited().*c.field, c.value) << c.keys;
    if (c.current != nullptr) {
      EXPECT_EQ(edited().*c.current, c.value) << c.keys;
    }
    // Edits leave the values read alone, since Space has to be able to restore them.
    EXPECT_EQ(session_->read(), read) << c.keys;
  }
}

// The save keeps these fields in one byte: a number outside 0 to 255 is
// refused as any bad entry is, and never reaches the record cut to 8 bits.
TEST_F(ParameterEditorTest, OneByteFieldsTakeOnly0To255) {
  for (const char key : std::string("12345678ABCD")) {
    SetUp();
    con_.feed(std::string(1, key) + "300\r");
    const HeroRecord opened = edited();
    EXPECT_THROW(parameterEditor(con_, table_, *session_), ScriptEnded) << key;
    // The refused entry is taken off the screen; the prompt waits.
    EXPECT_EQ(screen().rowText(24).find("300"), std::string::npos) << key;
    // The exception alone would not prove the refusal, because the script also runs out after an
    // accepted number; the unchanged record does.
    EXPECT_EQ(edited(), opened) << key;
    // 256, -1 and $100 (256 again) are refused one after the other at the same prompt, 0 is taken,
    // and the last Enter ends the page.
    ScriptedConsole con(std::string(1, key) + "256\r-1\r$100\r0\r\r");
    EXPECT_EQ(parameterEditor(con, table_, *session_), kEnter) << key;
    EXPECT_EQ(con.keysLeft(), 0u) << key;
  }
  EXPECT_EQ(edit("1255\r\r"), kEnter);
  EXPECT_EQ(edited().life, 255);
  // Experience is not one of the one-byte fields and takes the largest 32-bit number.
  EXPECT_EQ(edit("e2147483647\r\r"), kEnter);
  EXPECT_EQ(edited().experience, 2147483647);
}

TEST_F(ParameterEditorTest, PromptsOfMagicAndExperienceLieCrosswise) {
  con_.feed("d");
  EXPECT_THROW(parameterEditor(con_, table_, *session_), ScriptEnded);
  // Key D stands beside Label13 but asks with Prompt14, and E beside Label14 asks with Prompt13.
  EXPECT_EQ(test::textAt(screen(), 31, 24, 10), "Prompt14? ");
  ScriptedConsole other("e");
  EXPECT_THROW(parameterEditor(other, table_, *session_), ScriptEnded);
  EXPECT_EQ(test::textAt(other.screen(), 31, 24, 10), "Prompt13? ");
}

TEST_F(ParameterEditorTest, ExperienceTakesTheWholeRangeAndMovesTheDerivedLines) {
  EXPECT_EQ(edit("e5000\r\r"), kEnter);  // hero 2 gains 2 points a level
  EXPECT_EQ(edited().experience, 5000);
  EXPECT_EQ(edited().level, 6);
  // Going from level 3 to level 6 gains three levels at 2 points each, added to the 7 the hero
  // had: 13.
  EXPECT_EQ(edited().skillPoints, 7 + 3 * 2);
  EXPECT_TRUE(shows(screen(), 56, 15, "= 6000", Colour::kBlack));
  EXPECT_EQ(edit("e-2147483648\r\r"), kEnter);
  EXPECT_EQ(edited().experience, -2147483648);
}

TEST_F(ParameterEditorTest, RefusedEntryIsBlankedAndAskedAgain) {
  // After key 1, both 99999 and abc are refused and the prompt stays open, so 42 needs no second
  // key press.
  EXPECT_EQ(edit("199999\rabc\r42\r\r"), kEnter);
  EXPECT_EQ(edited().life, 42);
}

TEST_F(ParameterEditorTest, SecondNumberOnALineAnswersTheNextPrompt) {
  EXPECT_EQ(edit("17 8\r2\r"), kEnter);
  EXPECT_EQ(edited().life, 7);
  EXPECT_EQ(edited().wisdom, 8);
}

// Esc on the empty line of a prompt leaves it; the field keeps its value.
// Only the line being typed is left: a number left on an earlier line still
// answers the next prompt.
TEST_F(ParameterEditorTest, APromptLeftWithEscKeepsTheValue) {
  // Life takes 7 and wisdom the waiting 8. Key 3 meets an empty line, so one Esc leaves it; behind
  // key 4 the first Esc drops the typed 12 and the second leaves. The literal is split because the
  // 4 would otherwise be read as part of the hexadecimal escape.
  EXPECT_EQ(edit("17 8\r23\x1b"
                 "4 12\x1b\x1b\r"),
            kEnter);
  EXPECT_EQ(edited().life, 7);
  EXPECT_EQ(edited().wisdom, 8);
  EXPECT_EQ(edited().morale, read_.morale);
  EXPECT_EQ(edited().accuracy, read_.accuracy);
  EXPECT_EQ(con_.keysLeft(), 0u);
  // The pass after a left prompt draws the key prompt again.
  EXPECT_EQ(test::trimmedRow(screen(), 24), "       Press a key");
  EXPECT_EQ(screen().column(), 31);
  EXPECT_EQ(screen().row(), 24);
}

TEST_F(ParameterEditorTest, SpaceRestoresEveryFieldAndTheDerivedLinesFollow) {
  EXPECT_EQ(edit("1120\re9000\r9 \r"), kEnter);
  HeroRecord expected = read_;
  expected.talent = kTalentGranted;  // key 9 is kept: Space restores the values read
  EXPECT_EQ(edited(), expected);
  EXPECT_TRUE(shows(screen(), 30, 10, "\xB3 10", Colour::kBlack));
  EXPECT_TRUE(shows(screen(), 56, 16, "= 3", Colour::kBlack));
}

TEST_F(ParameterEditorTest, KeyNineSticksForTheRunEvenAfterEsc) {
  EXPECT_EQ(edit("9\x1b"), kEsc);
  // Key 9 also changes the values read, unlike the other edits, which is why neither Space nor Esc
  // takes the talent back.
  EXPECT_EQ(session_->read().talent, kTalentGranted);
  EXPECT_EQ(edited().talent, kTalentGranted);
  // Once the talent is granted its entry is no longer drawn.
  EXPECT_EQ(test::trimmedRow(screen(), 18), "");
  // The new session gets the same read_, which lacks the talent; it comes over through carry().
  openNext(5);  // the next hero of the run has it too
  EXPECT_EQ(edited().talent, kTalentGranted);
  EXPECT_EQ(edit("9\r"), kEnter);
  EXPECT_EQ(test::trimmedRow(screen(), 18), "");
}

TEST_F(ParameterEditorTest, UnlistedKeysOnlyRedraw) {
  const HeroRecord before = edited();
  // The zero byte and the semicolon are one key without a character, and the length keeps the
  // string from ending there.
  EXPECT_EQ(edit(std::string("0FZ\0;x", 6) + "\x1b"), kEsc);
  EXPECT_EQ(edited(), before);
  EXPECT_EQ(con_.keysLeft(), 0u);
}

TEST_F(ParameterEditorTest, LongTextsAreOverlappedInDrawingOrder) {
  table_.parameterLabels[0] = "ABCDEFGHIJKLMNOPQ";  // 17 characters run under "= "
  table_.pressAKey = std::string(30, 'p');
  read_.life = 12345;  // wider than 4: the edited column covers it
  session_.emplace(table_, 2, read_);
  con_.feed("1");
  EXPECT_THROW(parameterEditor(con_, table_, *session_), ScriptEnded);
  // The label starts at column 11 behind its key, and the mark drawn later at column 24 covers the
  // rest: 24 - 11 = 13 letters remain.
  EXPECT_EQ(test::textAt(screen(), 8, 10, 16), "1. ABCDEFGHIJKLM");
  EXPECT_EQ(test::textAt(screen(), 24, 10, 2), "= ");
  EXPECT_EQ(test::textAt(screen(), 26, 10, 6), "1234\xB3 ");
  // The key prompt starts at column 8 and the number prompt covers it from column 31, leaving 31 -
  // 8 = 23 of its 30 characters.
  EXPECT_EQ(test::textAt(screen(), 8, 24, 23), std::string(23, 'p'));
  EXPECT_EQ(test::textAt(screen(), 31, 24, 8), "Prompt1?");
}

// The rooms the language tool warns of are the screen's: a text as long as
// its room shows whole, with what follows it (the value mark, the blank
// before a prompt, the end of the row); one character more runs into that.
TEST_F(ParameterEditorTest, ATextAsLongAsItsRoomFitsAndOneMoreDoesNot) {
  // element counts from 1 as the language tool does, while the vectors count from 0, so element 10
  // is parameterLabels[9].
  const struct {
    std::string_view field;
    std::size_t element;
    std::string& (*text)(TextTable&);
    int column, row;         // where the text starts
    std::string_view after;  // what follows it; nothing for the end of the row
  } cases[] = {
      {"param", 1, [](TextTable& t) -> std::string& { return t.parameterLabels[0]; }, 11, 10, "="},
      {"param", 10, [](TextTable& t) -> std::string& { return t.parameterLabels[9]; }, 43, 10, "="},
      {"param", 15, [](TextTable& t) -> std::string& { return t.parameterLabels[14]; }, 40, 15,
       "="},
      {"param", 9, [](TextTable& t) -> std::string& { return t.parameterLabels[8]; }, 11, 18, ""},
      {"plssel", 1, [](TextTable& t) -> std::string& { return t.pressAKey; }, 8, 24, " "},
      {"escwos", 1, [](TextTable& t) -> std::string& { return t.escWithoutSaving; }, 8, 20, ""},
      {"enter", 1, [](TextTable& t) -> std::string& { return t.enterSaves; }, 8, 22, ""},
  };
  for (const auto& c : cases) {
    const auto room = textRoom(c.field, c.element);
    ASSERT_TRUE(room.has_value()) << c.field << c.element;
    for (const std::size_t length : {room->characters, room->characters + 1}) {
      SCOPED_TRACE(testing::Message() << c.field << "[" << c.element << "] of " << length);
      // A fresh table for each length, so that the only text that can overrun its room is the one
      // under test.
      table_ = test::sampleTable();
      c.text(table_) = std::string(length, 'x');
      session_.emplace(table_, 2, read_);
      ScriptedConsole con("1");  // a prompt stands behind the key prompt
      EXPECT_THROW(parameterEditor(con, table_, *session_), ScriptEnded);
      // Screen columns count from 1 and string positions from 0.
      const std::string rest =
          con.screen().rowText(c.row).substr(static_cast<std::size_t>(c.column - 1));
      const bool fits = length == room->characters;
      // For the key prompt the room is 22: it ends at column 29, a blank follows, and the number
      // prompt starts at 31. With 23 characters the blank is gone and the comparison fails.
      EXPECT_EQ(rest.starts_with(std::string(length, 'x') + std::string(c.after)), fits) << rest;
      // The language tool's check must agree with the screen: no warning at the exact length and
      // one for a single character more.
      EXPECT_EQ(roomWarnings(table_, "en").size(), fits ? 0u : 1u);
    }
  }
}

}  // namespace
}  // namespace dm
