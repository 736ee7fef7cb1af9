/*
 * Draws the slot list in a single pass, probing each slot just before its row is written, so
 * titles and colours come from the folder's state at drawing time.
 */
#include "terminal/screens/save_menu.h"

#include <string>

#include "terminal/screens/frame.h"

namespace dm {
namespace {

constexpr int kSlotColumn = 14;
constexpr int kFirstSlotRow = 10;
constexpr ScreenPosition kHelpAt{5, 19};
constexpr ScreenPosition kEscHelpAt{5, 21};

// "A : ", "Q : ", "1 : " ...: every label is four characters wide.
std::string slotLabel(int slot) { return std::string(1, static_cast<char>(slotKey(slot))) + " : "; }

}  // namespace

void drawSaveMenu(Console& con, FileSystem& files, const TextTable& table, SlotCatalogue& catalogue,
                  const std::string& folder) {
  writeAt(con, kHeadingAt, Colour::kBlue, table.saveMenuHeading);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    // The probe comes before the colour is chosen, because slotPresent is asked of the same
    // catalogue. Slot 1 stands on row 10 and slot 8 on row 17, above the help.
    const std::string title = probeSlot(files, table, slot, catalogue, folder);
    con.setTextColour(catalogue.slotPresent(slot) ? Colour::kBlack : Colour::kDarkGrey);
    con.moveCursor(kSlotColumn, kFirstSlotRow + slot - 1);
    con.write(slotLabel(slot));
    con.write(title);
  }
  writeAt(con, kHelpAt, Colour::kBlue, table.saveMenuHelp);
  writeAt(con, kEscHelpAt, Colour::kRed, table.escHelp);
}

}  // namespace dm
