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

std::string entryLabel(int hero) {
  if (hero <= 9) return std::to_string(hero) + ". ";
  return std::string(1, static_cast<char>('A' + hero - 10)) + ". ";
}

// The hero a menu key chooses (1 to 9, A to D: heroes 1 to 13); 0 for none.
int heroChosenBy(std::uint8_t key) {
  if (key >= '1' && key <= '9') return key - '0';
  if (key >= 'A' && key <= 'D') return 10 + (key - 'A');
  return 0;
}

constexpr std::uint8_t kMoneyKey = 'M';

void drawEntries(Console& con, const TextTable& table, const SearchState& search) {
  // The table has room for 13 heroes, whatever hn claims.
  const int count = listedHeroCount(table);
  ScreenPosition at = kFirstEntryAt;
  for (int hero = 1; hero <= count; ++hero) {
    const bool missing = search.hero(hero).state() == HeroPosition::State::kNotFound;
    con.setTextColour(missing ? Colour::kDarkGrey : Colour::kBlack);
    con.moveCursor(at);
    con.write(entryLabel(hero));
    con.write(table.heroNames[static_cast<std::size_t>(hero - 1)]);
    if (++at.row > kLastEntryRow) at = {kSecondColumn, kFirstEntryAt.row};
  }
}

}  // namespace

void heroMenu(Console& con, const TextTable& table, const SearchState& search, Choice& choice) {
  writeAt(con, kHeadingAt, Colour::kBlue, table.heroMenuHeading);
  drawEntries(con, table, search);
  writeAt(con, kMoneyEntryAt, Colour::kBlack, "M. ");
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
