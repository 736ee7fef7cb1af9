/*
 * Draws the hero menu and turns a key into a Choice. heroMenuKey alone defines the hero keys: the
 * labels are made with it, and heroChosenBy finds a hero by comparing against it. The caller sets
 * choice.entry to kNothing first, because the loop ends as soon as it holds anything else.
 */
#include "terminal/screens/hero_menu.h"

#include <algorithm>
#include <string>

#include "terminal/screens/frame.h"
#include "terminal/screens/menu_key.h"

namespace dm {
namespace {

constexpr ScreenPosition kFirstEntryAt{8, 10};
constexpr int kLastEntryRow = 16;
constexpr int kSecondColumn = 25;
constexpr ScreenPosition kMoneyEntryAt{8, 18};
constexpr ScreenPosition kEscHelpAt{8, 20};

// "1. ", "M. ": an entry's key before its text.
std::string entryLabel(std::uint8_t key) { return std::string(1, static_cast<char>(key)) + ". "; }

// The hero a menu key chooses; 0 for none.
int heroChosenBy(std::uint8_t key) {
  for (int hero = 1; hero <= kHeroes; ++hero) {
    if (heroMenuKey(hero) == key) return hero;
  }
  return 0;
}

void drawEntries(Console& con, const TextTable& table, const SearchState& search) {
  // The table has room for 13 heroes, whatever hn claims.
  const int count = listedHeroCount(table);
  ScreenPosition at = kFirstEntryAt;
  for (int hero = 1; hero <= count; ++hero) {
    // Only a search that failed greys a hero; one not yet searched is black like one that was
    // found.
    const bool missing = search.hero(hero).state() == HeroPosition::State::kNotFound;
    con.setTextColour(missing ? Colour::kDarkGrey : Colour::kBlack);
    con.moveCursor(at);
    con.write(entryLabel(heroMenuKey(hero)));
    con.write(table.heroNames[static_cast<std::size_t>(hero - 1)]);
    // Rows 10 to 16 hold seven heroes, so hero 8 starts the second column at row 10 and hero 13
    // ends at row 15.
    if (++at.row > kLastEntryRow) at = {kSecondColumn, kFirstEntryAt.row};
  }
}

}  // namespace

std::uint8_t heroMenuKey(int hero) {
  constexpr int kDigitKeys = 9;
  // Hero 9 gives '9', hero 10 gives 'A' + 10 - 9 - 1 = 'A', and hero 13 gives 'D'.
  return static_cast<std::uint8_t>(hero <= kDigitKeys ? '0' + hero : 'A' + hero - kDigitKeys - 1);
}

void heroMenu(Console& con, const TextTable& table, const SearchState& search, Choice& choice) {
  writeAt(con, kHeadingAt, Colour::kBlue, table.heroMenuHeading);
  drawEntries(con, table, search);
  writeAt(con, kMoneyEntryAt, Colour::kBlack, entryLabel(kMoneyKey));
  con.write(table.moneyEntry);
  writeAt(con, kEscHelpAt, Colour::kRed, table.escHelp);
  do {
    choice.lastKey = readMenuKey(con);
    if (const int hero = heroChosenBy(choice.lastKey)) {
      choice.entry = MenuEntry::kHero;
      choice.hero = hero;
    } else if (choice.lastKey == kMoneyKey) {
      choice.entry = MenuEntry::kMoney;
    }
  } while (choice.lastKey != kEsc && choice.entry == MenuEntry::kNothing);
}

}  // namespace dm
