/*
 * Shows the party's balance and writes the one typed by the user into the save at once. The
 * field's position comes from the search state if already known, otherwise from the marker search.
 * If that fails, the user can give the present balance and have its bytes searched for. The marker
 * search has to come first, because on failure it leaves search.sp where the value search starts.
 * Both ways end in the same account page.
 */
#include "screens/money_editor.h"

#include <limits>

#include "savefile/money_locator.h"
#include "screens/frame.h"
#include "screens/hero_menu.h"

namespace dm {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

void accountPage(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                 std::int32_t position, MoneyState& money) {
  writeAt(con, 3, 8, 1, lang.accn);
  con.writeNumber(position);
  writeAt(con, 5, 10, 8, lang.balance);
  con.writeNumber(money.smoney);
  warning(con, lang);
  writeAt(con, 5, 12, 0, lang.nbalance);
  money.money = con.readNumber(kMin32, kMax32);
  writeBalance(files, para, position, money.money);
  // Later visits skip the search and show smoney, so it has to follow what was just written.
  money.smoney = money.money;
}

void failurePage(Console& con, const Ls& lang) {
  con.clearScreen();
  writeAt(con, 3, 2, 4, lang.sorry[1]);
  writeAt(con, 3, 3, 4, lang.wrong);
  writeAt(con, 3, 5, 3, lang.pressany);
  // The key is left for the hero menu, which takes it as its first choice.
  con.waitForKey();
}

// Only Y and N answer; every other key is ignored.
bool askSearchByValue(Console& con, const Ls& lang) {
  writeAt(con, 3, 8, 12, lang.sorry[0]);
  writeAt(con, 3, 10, 1, lang.doyou);
  for (;;) {
    const std::uint8_t answer = upper(con.readKey());
    if (answer == 'N') return false;
    if (answer == 'Y') return true;
  }
}

void searchByValue(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                   SearchState& search, MoneyState& money) {
  if (!askSearchByValue(con, lang)) return;
  writeAt(con, 5, 12, 1, lang.howmuch);
  // valueSearch compares the save with money.money, so the amount is stored before the call;
  // accountPage then replaces it with the new balance.
  money.money = con.readNumber(kMin32, kMax32);
  con.clearScreen();
  switch (valueSearch(con, files, lang, para, search, money)) {
    case ValueSearch::kNoStart:
      // Nothing was examined, so no failure page appears.
      return;
    case ValueSearch::kFound:
      con.clearScreen();
      titles(con, lang);
      con.setTextColour(1);
      accountPage(con, files, lang, para, search.recad[kMoneyEntry], money);
      return;
    case ValueSearch::kNotFound:
      failurePage(con, lang);
      return;
  }
}

}  // namespace

void moneyEditor(Console& con, FileSystem& files, const Ls& lang, const std::string& para,
                 SearchState& search, MoneyState& money) {
  con.clearScreen();
  // An entry of 0 or -1 searches again, which also sets search.sp anew if a hero search has moved
  // it.
  if (search.recad[kMoneyEntry] < 1) findmoney(con, files, lang, para, search, money);
  con.clearScreen();
  titles(con, lang);
  con.setTextColour(1);
  if (money.mf == 1) {
    accountPage(con, files, lang, para, search.recad[kMoneyEntry], money);
  } else {
    searchByValue(con, files, lang, para, search, money);
  }
}

}  // namespace dm
