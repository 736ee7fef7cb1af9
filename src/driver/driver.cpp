/*
 * Runs the editor as a fixed sequence of screens that share one RunState: language, save, then the
 * hero menu again and again until Esc. The language screen sets run.lang, which the later screens
 * draw with, and the save screen sets run.para, the file that heroes are read from and written to.
 * Esc on either of the first two screens goes straight to the farewell.
 */
#include "driver/driver.h"

#include <array>

#include "savefile/hero_block.h"
#include "savefile/hero_locator.h"
#include "screens/frame.h"
#include "screens/hero_menu.h"
#include "screens/money_editor.h"
#include "screens/param_editor.h"
#include "screens/save_menu.h"

namespace dm {
namespace {

// The slot keys in slot order; "A" and "Q" are taken in either case.
constexpr std::array<std::uint8_t, kSlots> kSlotKeys = {'A', 'Q', '1', '2', '3', '4', '5', '6'};

// Shows the language screen; false when it is left with Esc.
bool languageScreen(Console& con, RunState& run) {
  con.setBackground(15);
  con.setTextColour(0);
  con.clearScreen();
  writeAt(con, 30, 12, 1, "1. English version");
  writeAt(con, 30, 13, 1, "2. \x90\xE3\xE1\xE1\xAA\xA0\xEF \xA2\xA5\xE0\xE1\xA8\xEF");
  writeAt(con, 30, 15, 4, "ESC - exit");
  for (;;) {
    run.choice.kp = con.readKey();
    if (run.choice.kp == '1') {
      run.lang = run.langd.en;
      return true;
    }
    if (run.choice.kp == '2') {
      run.lang = run.langd.ru;
      return true;
    }
    if (run.choice.kp == kEsc) return false;
  }
}

// Shows the save screen and waits for the key of a slot that has a file;
// false when it is left with Esc.
bool saveScreen(Console& con, FileSystem& files, RunState& run) {
  con.clearScreen();
  titles(con, run.lang);
  savemenu(con, files, run.lang, run.slots);
  for (;;) {
    run.choice.kp = con.readKey();
    for (int k = 1; k <= kSlots; ++k) {
      // savf counts slots from 1 and kSlotKeys from 0: key '1' is kSlotKeys[2], so it picks slot 3
      // and the file save2.sav.
      if (upper(run.choice.kp) == kSlotKeys[k - 1] && run.slots.savf[k] > 0) {
        run.para = slotFileName(k);
      }
    }
    if (run.choice.kp == kEsc) return false;
    // para doubles as the sign that a slot was chosen. It must be empty on entry, or the first key
    // other than Esc would end the wait.
    if (!run.para.empty()) return true;
  }
}

void editHero(Console& con, FileSystem& files, RunState& run) {
  const int i = run.choice.i;
  // A recad of 0 starts a search for this hero; a negative one is not searched again and ends the
  // edit at the next line.
  if (run.search.recad[i] == 0) findperson(con, files, run.lang, run.para, run.search, i);
  if (run.search.recad[i] <= 0) return;
  // The hero block begins 6 bytes after the search key.
  run.search.sp =
      run.search.recad[i] + static_cast<std::int32_t>(searchKey(run.lang, i).size()) + 6;
  getdata(files, run.para, run.search.sp, run.hero);
  run.choice.kp = paramenu(con, run.lang, i, run.hero, run.level);
  // Leaving with Esc skips putdata, so the save keeps its bytes, and the next getdata overwrites
  // newcrecord.
  if (run.choice.kp == kEsc) return;
  putdata(files, run.para, run.search.sp, run.hero);
}

void heroLoop(Console& con, FileSystem& files, RunState& run) {
  for (;;) {
    run.choice.i = 0;
    con.clearScreen();
    titles(con, run.lang);
    heromenu(con, run.lang, run.search, run.choice);
    if (run.choice.i == kMoneyEntry) {
      moneyEditor(con, files, run.lang, run.para, run.search, run.money);
      continue;
    }
    if (run.choice.kp == kEsc) return;
    editHero(con, files, run);
  }
}

void farewell(Console& con, const Ls& lang) {
  con.setBackground(0);
  con.clearScreen();
  con.moveCursor(1, 25);
  con.setTextColour(7);
  for (std::string_view line :
       {std::string_view(), std::string_view("Dunmarrow CE"), std::string_view(lang.copyright[0]),
        std::string_view(lang.copyright[1]), std::string_view(lang.ver), std::string_view(lang.bld),
        std::string_view(), std::string_view(kSiteLine), std::string_view(kMakersLine)}) {
    con.write(line);
    con.endLine();
  }
}

}  // namespace

// Slots count from 1 and file names from 0: slot 1 is save0.sav, slot 8 is save7.sav.
std::string slotFileName(int slot) { return "save" + std::to_string(slot - 1) + ".sav"; }

int runEditor(Console& con, FileSystem& files, RunState& run) {
  run.search.a = 1;
  // Set before any screen, so that the farewell has its texts even when the language screen is
  // left with Esc.
  run.lang = run.langd.en;
  if (languageScreen(con, run) && saveScreen(con, files, run)) {
    con.clearScreen();
    leadHeroScan(con, files, run.lang, run.para, run.search);
    heroLoop(con, files, run);
  }
  farewell(con, run.lang);
  return 0;
}

}  // namespace dm
