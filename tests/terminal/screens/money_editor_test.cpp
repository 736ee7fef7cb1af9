/*
 * Checks the money page against files built byte by byte: finding the balance field by its marker
 * or by a value the player types, showing it and writing a new balance. A visit feeds keys, opens
 * the save afresh and runs moneyEditor, while the console, the search state and the money state
 * live on in the fixture. That is how a second visit in one test shows what the editor remembers.
 * The file is then compared with the original to see exactly which bytes were touched.
 */
#include "terminal/screens/money_editor.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/screen_checks.h"
#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

using test::Bytes;
using test::putBalance;
using test::shows;

constexpr std::int32_t kLead = 15000;
constexpr std::size_t kMarkerAt = 16000;  // "$PURSE$", 7 bytes

class MoneyEditorTest : public ::testing::Test {
 protected:
  // Hero 1 counts as already found, so the money search has a hero's position to go by without a
  // hero search before it.
  MoneyEditorTest() { search_.hero(1) = HeroPosition::foundAt(kLead); }

  // The byte eight places before the marker holds the distance from the marker to the balance:
  // with 16 there the field is at 16000 + 16 = 16016. The rest is filler of 0x33, so a stray write
  // shows up as a difference.
  static Bytes saveWithMarker(std::uint8_t offset, std::size_t size = 20000) {
    Bytes bytes(size, 0x33);
    test::putBytes(bytes, kMarkerAt, "$PURSE$");
    bytes[kMarkerAt - 8] = offset;
    return bytes;
  }
  void visit(std::string_view keys) {
    con_.feed(keys);
    // A new HeldSave for each visit, so whatever a later visit still knows comes from search_ and
    // money_, not from a file held open.
    HeldSave save(systemFileSystem(), "save.sav");
    moneyEditor(con_, save, table_, search_, money_);
  }
  // Gives the offsets that differ, in ascending order. A changed length is a failure of its own,
  // and the loop stops at the shorter of the two so that neither is read past its end.
  std::vector<std::size_t> changedSince(const Bytes& original) const {
    const Bytes now = test::readFile("save.sav");
    EXPECT_EQ(now.size(), original.size());
    std::vector<std::size_t> changed;
    for (std::size_t k = 0; k < now.size() && k < original.size(); ++k) {
      if (now[k] != original[k]) changed.push_back(k);
    }
    return changed;
  }
  const Screen& screen() const { return con_.screen(); }

  test::ScratchDir dir_;
  TextTable table_ = test::sampleTable();
  SearchState search_;
  MoneyState money_;
  ScriptedConsole con_;
};

TEST_F(MoneyEditorTest, MarkerLeadsToTheAccountPageAndTheNewBalanceIsWritten) {
  Bytes save = saveWithMarker(16);
  putBalance(save, kMarkerAt + 16, 300);
  test::writeFile("save.sav", save);
  visit("5000\r");
  const Screen& s = screen();
  EXPECT_TRUE(shows(s, 3, 2, "The Title", Colour::kBlack));
  EXPECT_TRUE(shows(s, 3, 8, "Field at 16016", Colour::kBlue));
  EXPECT_TRUE(shows(s, 5, 10, "Stored: 300", Colour::kDarkGrey));
  EXPECT_TRUE(shows(s, 3, 14, "Warning one", Colour::kRed));
  EXPECT_TRUE(shows(s, 5, 15, "Warning two", Colour::kCyan));
  EXPECT_TRUE(shows(s, 5, 16, "Warning three", Colour::kCyan));
  EXPECT_TRUE(shows(s, 5, 12, "New balance: 5000", Colour::kBlack));
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(s.row(), 13);
  // 300 is 2C 01 00 00 and 5000 is 88 13 00 00, lowest byte first, so only the two low bytes
  // differ.
  EXPECT_EQ(changedSince(save), (std::vector<std::size_t>{16016, 16017}));
  EXPECT_EQ(money_.storedBalance, 5000);
  EXPECT_EQ(money_.field, MoneyField::foundAt(16016));
}

TEST_F(MoneyEditorTest, LaterVisitsShowTheKeptBalanceWithoutReadingTheFile) {
  Bytes save = saveWithMarker(16);
  putBalance(save, kMarkerAt + 16, 300);
  test::writeFile("save.sav", save);
  visit("-1\r");
  Bytes now = test::readFile("save.sav");
  // -1 is stored in four bytes as FF FF FF FF: the field is signed and is written in full.
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(now[kMarkerAt + 16 + k], 0xFF);
  test::writeFile("save.sav", Bytes(20000, 0));  // the field is not read again
  visit("7\r");
  // The file holds zeros now, so a balance read from it would show as 0. The -1 can only come from
  // money_, which the first visit updated when it wrote.
  EXPECT_TRUE(shows(screen(), 5, 10, "Stored: -1", Colour::kDarkGrey));
  EXPECT_TRUE(shows(screen(), 3, 8, "Field at 16016", Colour::kBlue));
  EXPECT_EQ(test::readFile("save.sav")[kMarkerAt + 16], 7);
}

TEST_F(MoneyEditorTest, AnAccountPageLeftWithEscWritesNothing) {
  Bytes save = saveWithMarker(16);
  putBalance(save, kMarkerAt + 16, 300);
  test::writeFile("save.sav", save);
  visit("12\x1b\x1b");
  // Both Esc keys were taken, and the typed 12 reached neither the file nor the kept balance.
  EXPECT_EQ(con_.keysLeft(), 0u);
  EXPECT_TRUE(changedSince(save).empty());
  EXPECT_EQ(money_.storedBalance, 300);
  EXPECT_EQ(money_.field, MoneyField::foundAt(16016));
  test::writeFile("save.sav", Bytes(20000, 0));  // the next visit reads nothing again
  visit("7\r");
  EXPECT_TRUE(shows(screen(), 5, 10, "Stored: 300", Colour::kDarkGrey));
  EXPECT_EQ(test::readFile("save.sav")[kMarkerAt + 16], 7);
}

TEST_F(MoneyEditorTest, ABalancePromptLeftWithEscSearchesNothing) {
  Bytes save(20000, 0x33);
  putBalance(save, 18000, 777);
  test::writeFile("save.sav", save);
  visit("y\x1b");
  // A copy, because the next visit works on search_ itself and is compared with this state.
  const SearchState scanned = search_;
  EXPECT_EQ(money_.field, MoneyField::notFound());
  EXPECT_EQ(con_.keysLeft(), 0u);
  visit("y\x1b");  // scans again, asks again, and the search starts where it did
  EXPECT_EQ(search_, scanned);
  // The same question answered in full: 777 is found at 18000, and the Esc leaves the account page
  // that opens, so the save is still unchanged.
  visit("y777\r\x1b");
  EXPECT_EQ(money_.field, MoneyField::foundAt(18000));
  EXPECT_TRUE(changedSince(save).empty());
}

TEST_F(MoneyEditorTest, QuestionTakesOnlyYesOrNo) {
  const Bytes save(20000, 0x33);
  test::writeFile("save.sav", save);
  // The length is given because the string holds a zero byte, which would otherwise end it. The
  // zero and 0x31 are one key, Alt+N, and 0x31 is also the digit 1: neither half may answer the
  // question. The final n does.
  visit(std::string("\x1b\rx\0\x31n", 6));  // Esc, Enter, x, Alt+N
  EXPECT_TRUE(shows(screen(), 3, 8, "No purse marker", Colour::kLightRed));
  EXPECT_TRUE(shows(screen(), 3, 10, "Search by value (Y/N)?", Colour::kBlue));
  EXPECT_EQ(money_.field, MoneyField::notFound());
  EXPECT_TRUE(changedSince(save).empty());
  visit("N");  // scans again and asks again
  EXPECT_TRUE(shows(screen(), 3, 8, "No purse marker", Colour::kLightRed));
  EXPECT_EQ(con_.keysLeft(), 0u);
}

TEST_F(MoneyEditorTest, ValueSearchFindsTheHighestMatchAndOpensTheAccountPage) {
  Bytes save(20000, 0x33);
  putBalance(save, 12000, 777);
  putBalance(save, 18000, 777);
  test::writeFile("save.sav", save);
  // y accepts the search, 777 is the value looked for, and 778 is the new balance typed on the
  // page that opens.
  visit("y777\r778\r");
  EXPECT_TRUE(shows(screen(), 3, 8, "Field at 18000", Colour::kBlue));
  EXPECT_TRUE(shows(screen(), 5, 10, "Stored: 777", Colour::kDarkGrey));
  // 777 is 0x0309 and 778 is 0x030A, so one byte changes. It is the one at 18000; the equal value
  // at 12000 stays as it was.
  EXPECT_EQ(changedSince(save), (std::vector<std::size_t>{18000}));
  EXPECT_TRUE(money_.field.found());
  visit("779\r");  // found stays found
  EXPECT_EQ(test::readFile("save.sav")[18000], 779 & 0xFF);
}

TEST_F(MoneyEditorTest, FailurePageLeavesItsKeyForTheHeroMenu) {
  Bytes save(20000, 0x33);
  putBalance(save, 10990, 555);  // below 11000: never examined
  test::writeFile("save.sav", save);
  visit("Y555\rM");
  const Screen& s = screen();
  EXPECT_TRUE(shows(s, 3, 2, "Balance not found", Colour::kRed));
  EXPECT_TRUE(shows(s, 3, 3, "Try again", Colour::kRed));
  EXPECT_TRUE(shows(s, 3, 5, "Press any key", Colour::kCyan));
  // The M ends the failure page but is not used up, so the menu that follows can act on it.
  EXPECT_EQ(con_.readKey(), 'M');
  EXPECT_EQ(money_.field, MoneyField::notFound());
  EXPECT_TRUE(changedSince(save).empty());
}

TEST_F(MoneyEditorTest, SmallSaveGoesBackAtOnce) {
  search_.hero(1) = HeroPosition::foundAt(100);
  const Bytes save(10007, 0x33);  // the scan stops at 10000
  test::writeFile("save.sav", save);
  visit("y51\r");
  // Rows 2 and 3 are where the failure page writes its two red lines. They stay blank here, though
  // y, 51 and Enter were all taken.
  EXPECT_EQ(test::trimmedRow(screen(), 2), "");
  EXPECT_EQ(test::trimmedRow(screen(), 3), "");
  EXPECT_EQ(money_.field, MoneyField::notFound());
  EXPECT_EQ(con_.keysLeft(), 0u);
}

TEST_F(MoneyEditorTest, BalanceFieldPastTheEndReadsZeroAndKeepsTheLength) {
  // The field begins at 16255 and the file ends after 16256. The two bytes outside count as zero,
  // so 2C 01 reads as 300.
  Bytes save = saveWithMarker(255, kMarkerAt + 257);  // two of the four bytes lie inside
  save[kMarkerAt + 255] = 0x2C;
  save[kMarkerAt + 256] = 0x01;
  test::writeFile("save.sav", save);
  // A leading $ makes the number hexadecimal. Of its bytes 04 03 02 01 only the first two have a
  // place in the file; the others are dropped, not appended.
  visit("$01020304\r");
  EXPECT_TRUE(shows(screen(), 5, 10, "Stored: 300", Colour::kDarkGrey));
  EXPECT_EQ(changedSince(save), (std::vector<std::size_t>{kMarkerAt + 255, kMarkerAt + 256}));
  EXPECT_EQ(test::readFile("save.sav")[kMarkerAt + 255], 0x04);
}

}  // namespace
}  // namespace dm
