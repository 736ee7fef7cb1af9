/*
 * Runs a loop that redraws the whole screen, reads one key and applies it to the edited copy of
 * the hero. The record as read, crecord, stands beside the edited one, newcrecord, and serves as
 * the source for undoing. Level and points are not typed: each pass derives them from the edited
 * experience. Since every edit is followed by another pass before a key can end the loop, the
 * derived values have been brought up to date by the time paramenu returns.
 */
#include "screens/param_editor.h"

#include <array>
#include <limits>
#include <string>

#include "screens/frame.h"
#include "screens/hero_menu.h"

namespace dm {
namespace {

using Member16 = std::int16_t Crec::*;

// A value shown in both columns: where, what, and whether it is a percentage.
struct ValueRow {
  int row;
  bool right;
  Member16 field;
  bool percent;
};

// Rows must agree with drawLabels: 10 to 17 on the left belong to keys 1 to 8, 10 to 12 on the
// right to A to C. drawValues adds mp and exp itself at rows 13 and 14.
constexpr std::array<ValueRow, 11> kValueRows = {{
    {10, false, &Crec::life, false},
    {11, false, &Crec::wis, false},
    {12, false, &Crec::mor, false},
    {13, false, &Crec::acc, false},
    {14, false, &Crec::strn, false},
    {15, false, &Crec::reac, false},
    {16, false, &Crec::dex, false},
    {17, false, &Crec::drv, false},
    {10, true, &Crec::sr, true},
    {11, true, &Crec::er, true},
    {12, true, &Crec::fr, true},
}};

// A 16-bit field edited by a key: its prompt and the current value set with it.
struct EditKey {
  std::uint8_t key;
  int prompt;  // index into nparam, counted from 1
  Member16 field;
  Member16 twin;  // nullptr when the field has none
};

// Prompt 9 is absent because key 9 asks for no number. Letters stand in upper case, as applyKey
// compares after upper, and no key may occur twice, as its loop goes on after a match.
constexpr std::array<EditKey, 12> kEditKeys = {{
    {'1', 1, &Crec::life, &Crec::clife},
    {'2', 2, &Crec::wis, &Crec::cwis},
    {'3', 3, &Crec::mor, &Crec::cmor},
    {'4', 4, &Crec::acc, &Crec::cacc},
    {'5', 5, &Crec::strn, &Crec::cstrn},
    {'6', 6, &Crec::reac, &Crec::creac},
    {'7', 7, &Crec::dex, &Crec::cdex},
    {'8', 8, &Crec::drv, &Crec::cdrv},
    {'A', 10, &Crec::sr, nullptr},
    {'B', 11, &Crec::er, nullptr},
    {'C', 12, &Crec::fr, nullptr},
    // The prompts of D and E lie crosswise to their labels.
    {'D', 14, &Crec::mp, nullptr},
}};

// Experience is read with the full 32-bit range, so it stays out of the table of 16-bit fields.
constexpr std::uint8_t kExperienceKey = 'E';
constexpr int kExperiencePrompt = 13;

void drawLabels(Console& con, const Ls& lang, const Crec& read) {
  con.setTextColour(0);
  for (int k = 1; k <= 8; ++k) {
    con.moveCursor(8, 9 + k);
    con.writeNumber(k);
    con.write(". ");
    con.write(lang.param[k - 1]);
    con.moveCursor(24, 9 + k);
    con.write("= ");
  }
  // Here k is the screen row as well as the label number: k = 12 gives "C. " at row 12 with
  // param[11].
  for (int k = 10; k <= 14; ++k) {
    con.moveCursor(40, k);
    con.writeChar(static_cast<std::uint8_t>('A' + k - 10));
    con.write(". ");
    con.write(lang.param[k - 1]);
    con.moveCursor(56, k);
    con.write("= ");
  }
  // The entry disappears on the pass after key 9, which sets per in the read record too.
  if (read.per == 0) {
    con.moveCursor(8, 18);
    con.write("9. ");
    con.write(lang.param[8]);
  }
}

// One column of values: the read ones (grey) or the edited ones (black).
void drawValues(Console& con, const Crec& record, bool edited) {
  con.setTextColour(edited ? 0 : 8);
  const std::string mark = edited ? "\xB3 " : "";
  const int left = edited ? 30 : 26;
  const int right = edited ? 65 : 58;
  for (const ValueRow& row : kValueRows) {
    con.moveCursor(row.right ? right : left, row.row);
    con.write(mark);
    con.writeNumber(record.*row.field);
    if (row.percent) con.write("%");
  }
  con.moveCursor(right, 13);
  con.write(mark);
  con.writeNumber(record.mp);
  con.moveCursor(right, 14);
  con.write(mark);
  con.writeNumber(record.exp);
}

void drawDerived(Console& con, const Ls& lang, const LevelState& level, const Crec& edited) {
  // The common 64-bit type lets the 32-bit ne and the smaller values go through one loop.
  const std::array<std::int64_t, 3> values = {level.ne, edited.lev, edited.pts};
  for (int k = 0; k < 3; ++k) {
    writeAt(con, 40, 15 + k, 8, lang.param[14 + k]);
    writeAt(con, 56, 15 + k, 0, "= ");
    con.writeNumber(values[k]);
  }
}

void drawPass(Console& con, const Ls& lang, int i, HeroBlock& block, LevelState& level) {
  con.clearScreen();
  titles(con, lang);
  writeAt(con, 5, 8, 1, lang.what);
  con.write(lang.name[i - 1]);
  drawLabels(con, lang, block.crecord);
  drawValues(con, block.crecord, false);
  drawValues(con, block.newcrecord, true);
  // Must run before drawDerived, which shows the lev and pts set here from the experience typed in
  // the last pass.
  levelrule(lang, i, block, level);
  drawDerived(con, lang, level, block.newcrecord);
  writeAt(con, 8, 20, 4, lang.escwos);
  writeAt(con, 8, 21, 4, lang.space);
  writeAt(con, 8, 22, 4, lang.enter);
  writeAt(con, 8, 24, 1, lang.plssel);
  // askNumber writes its prompt wherever the cursor is, so the pass ends by placing it here.
  con.moveCursor(31, 24);
}

std::int32_t askNumber(Console& con, const Ls& lang, int prompt, std::int32_t min,
                       std::int32_t max) {
  con.write(lang.nparam[prompt - 1]);
  return con.readNumber(min, max);
}

void applyKey(Console& con, const Ls& lang, std::uint8_t kp, HeroBlock& block) {
  Crec& edited = block.newcrecord;
  const std::uint8_t key = upper(kp);
  if (key == ' ') {
    edited = block.crecord;
  } else if (key == '9') {
    // Both records get the value; otherwise a later space, which copies crecord over the edits,
    // would take it back.
    block.crecord.per = kPerOn;
    edited.per = block.crecord.per;
  } else if (key == kExperienceKey) {
    edited.exp = askNumber(con, lang, kExperiencePrompt, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max());
  }
  for (const EditKey& edit : kEditKeys) {
    if (edit.key != key) continue;
    // The limits given to askNumber are those of 16 bits, so the cast loses nothing.
    const auto value = static_cast<std::int16_t>(askNumber(con, lang, edit.prompt, -32768, 32767));
    edited.*edit.field = value;
    if (edit.twin != nullptr) edited.*edit.twin = value;
  }
}

}  // namespace

std::uint8_t paramenu(Console& con, const Ls& lang, int i, HeroBlock& block, LevelState& level) {
  for (;;) {
    drawPass(con, lang, i, block, level);
    const std::uint8_t kp = con.readKey();
    // Esc undoes nothing here: the edits stay in newcrecord, and only the returned key tells the
    // two endings apart.
    if (kp == kEnter || kp == kEsc) return kp;
    applyKey(con, lang, kp, block);
  }
}

}  // namespace dm
