/*
 * Lists the save slots, probing each slot's file for its title just before its line is drawn.
 */
#include "screens/save_menu.h"

#include <string>

#include "screens/frame.h"

namespace dm {
namespace {

// The numbers start at the third slot: k = 3 gives "1 : " and k = 8 gives "6 : ".
std::string slotLabel(int k) {
  if (k == 1) return "A : ";
  if (k == 2) return "Q : ";
  return std::to_string(k - 2) + " : ";
}

}  // namespace

void savemenu(Console& con, FileSystem& files, const Ls& lang, SlotCatalogue& catalogue) {
  writeAt(con, 5, 8, 1, lang.selsave[0]);
  for (int k = 1; k <= kSlots; ++k) {
    const std::string ss = testsave(files, lang, k, catalogue);
    // Relies on testsave having just set savf[k]: 1 gives black, -1 grey.
    con.setTextColour(catalogue.savf[k] > 0 ? 0 : 8);
    con.moveCursor(14, k + 9);
    con.write(slotLabel(k));
    con.write(ss);
  }
  writeAt(con, 5, 19, 1, lang.selsave[1]);
  writeAt(con, 5, 21, 4, lang.esc);
}

}  // namespace dm
