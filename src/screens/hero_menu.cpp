/*
 * Draws the hero list and turns a key press into a hero or money number. Labels and keys share one
 * numbering, 1 to 9 and then A to D for 10 to 13, so entryLabel and chosenBy must change together.
 * A hero searched for without success is drawn in colour 8 but can still be chosen.
 */
#include "screens/hero_menu.h"

#include <algorithm>
#include <string>

#include "screens/frame.h"

namespace dm {
namespace {

std::string entryLabel(int k) {
  if (k <= 9) return std::to_string(k) + ". ";
  return std::string(1, static_cast<char>('A' + k - 10)) + ". ";
}

// The hero or money number a key chooses, 0 for none.
int chosenBy(std::uint8_t key) {
  if (key >= '1' && key <= '9') return key - '0';
  // Small letters count too: 'c' becomes 'C' and gives 12.
  const std::uint8_t letter = upper(key);
  if (letter >= 'A' && letter <= 'D') return 10 + (letter - 'A');
  if (letter == 'M') return kMoneyEntry;
  return 0;
}

void drawEntries(Console& con, const Ls& lang, const SearchState& search) {
  // The table has room for 13 heroes, whatever hn claims.
  const int count = std::clamp<int>(lang.hn, 0, kHeroes);
  int column = 8;
  int row = 10;
  for (int k = 1; k <= count; ++k) {
    con.setTextColour(search.recad[k] < 0 ? 8 : 0);
    con.moveCursor(column, row);
    con.write(entryLabel(k));
    con.write(lang.name[k - 1]);
    // Seven entries fill a column: heroes 1 to 7 stand at column 8, 8 to 13 at column 25.
    if (++row > 16) {
      row = 10;
      column = 25;
    }
  }
}

}  // namespace

std::uint8_t upper(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 32) : key;
}

void heromenu(Console& con, const Ls& lang, const SearchState& search, Choice& choice) {
  writeAt(con, 5, 8, 1, lang.who);
  drawEntries(con, lang, search);
  writeAt(con, 8, 18, 0, "M. ");
  con.write(lang.addmoney);
  writeAt(con, 8, 20, 4, lang.esc);
  // choice.i must be 0 on entry, since a number left in it ends the loop after one key.
  do {
    choice.kp = con.readKey();
    if (const int chosen = chosenBy(choice.kp)) choice.i = static_cast<std::int16_t>(chosen);
  } while (choice.kp != kEsc && choice.i < 1);
}

}  // namespace dm
