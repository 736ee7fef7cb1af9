/*
 * Finds the party's balance in the save and writes a new one. moneyEditor first scans for the
 * money marker; if that finds the field, accountPage shows the balance and asks for the new one.
 * Otherwise searchByValue asks for the current balance and looks for that number, going on to
 * accountPage when it is found. MoneyState keeps the position and balance between visits. An empty
 * ChangeList tells the caller that there is nothing to record, whether the player left or the
 * search failed.
 */
#include "terminal/screens/money_editor.h"

#include <limits>

#include "core/savefile/money_locator.h"
#include "terminal/screens/frame.h"
#include "terminal/screens/menu_key.h"
#include "terminal/screens/progress_line.h"

namespace dm {
namespace {

// The account page.
constexpr ScreenPosition kFieldLineAt{3, 8};
constexpr ScreenPosition kStoredBalanceAt{5, 10};
constexpr ScreenPosition kNewBalanceAt{5, 12};
// The question whether to search by value.
constexpr ScreenPosition kNoMarkerAt{3, 8};
constexpr ScreenPosition kQuestionAt{3, 10};
constexpr ScreenPosition kCurrentBalanceAt{5, 12};
// The failure page.
constexpr ScreenPosition kFailureHeadingAt{3, 2};
constexpr ScreenPosition kFailureHintAt{3, 3};
constexpr ScreenPosition kPressAnyKeyAt{3, 5};

// Needs money.field to be found already, since its position is where the balance is written.
ChangeList accountPage(Console& con, HeldSave& save, const TextTable& table, MoneyState& money) {
  const std::int64_t position = money.field.position();
  writeAt(con, kFieldLineAt, Colour::kBlue, table.moneyFieldLabel);
  con.writeNumber(position);
  writeAt(con, kStoredBalanceAt, Colour::kDarkGrey, table.storedBalanceLabel);
  con.writeNumber(money.storedBalance);
  drawWarning(con, table);
  writeAt(con, kNewBalanceAt, Colour::kBlack, table.newBalancePrompt);
  // Only a number typed for this prompt writes the save; Esc on the empty
  // line leaves the page with nothing written.
  con.dropRestOfLine();
  const auto balance = con.readNumber(kLowestBalance, kHighestBalance);
  if (!balance) return {};
  money.typedBalance = *balance;
  ChangeList changes = writeBalance(save, position, money.typedBalance);
  // Set after the write, so an exception from writeBalance leaves the old balance here. The next
  // visit shows this value without another scan.
  money.storedBalance = money.typedBalance;
  return changes;
}

void failurePage(Console& con, const TextTable& table) {
  con.clearScreen();
  writeAt(con, kFailureHeadingAt, Colour::kRed, table.balanceNotFound);
  writeAt(con, kFailureHintAt, Colour::kRed, table.balanceNotFoundHint);
  writeAt(con, kPressAnyKeyAt, Colour::kCyan, table.pressAnyKey);
  // The key is left for the hero menu, which takes it as its first choice.
  con.waitForKey();
}

// Only Y and N answer; every other key is ignored.
bool askSearchByValue(Console& con, const TextTable& table) {
  writeAt(con, kNoMarkerAt, Colour::kLightRed, table.noMoneyMarker);
  writeAt(con, kQuestionAt, Colour::kBlue, table.searchByValueQuestion);
  for (;;) {
    // Comparing with capitals is enough: readMenuKey turns y into Y, and the Cyrillic letters on
    // the same keys into Y and N. Esc does not leave this question.
    const std::uint8_t answer = readMenuKey(con);
    if (answer == 'N') return false;
    if (answer == 'Y') return true;
  }
}

ChangeList searchByValue(Console& con, HeldSave& save, const TextTable& table, SearchState& search,
                         MoneyState& money) {
  if (!askSearchByValue(con, table)) return {};
  writeAt(con, kCurrentBalanceAt, Colour::kBlue, table.currentBalancePrompt);
  // Drops typing left over from before, so that only a number meant for this prompt starts the
  // search.
  con.dropRestOfLine();
  // Left with Esc: back to the hero menu before anything is searched.
  const auto balance = con.readNumber(kLowestBalance, kHighestBalance);
  if (!balance) return {};
  money.typedBalance = *balance;
  con.clearScreen();
  ProgressLine progress(con, table.moneySearchProgress);
  switch (findBalance(save.files(), save.path(), search, money, progress)) {
    // Ends without a failure page, unlike kNotFound; the player is back at the hero menu.
    case BalanceSearch::kNoStart:
      return {};
    case BalanceSearch::kFound:
      // Clears the progress line and draws the header again, as accountPage draws neither and
      // expects a fresh page.
      con.clearScreen();
      drawHeader(con, table);
      con.setTextColour(Colour::kBlue);
      return accountPage(con, save, table, money);
    case BalanceSearch::kNotFound:
      failurePage(con, table);
      return {};
  }
  // Each case above returns; this covers a value that none of them names.
  return {};
}

void markerScan(Console& con, const HeldSave& save, const TextTable& table, SearchState& search,
                MoneyState& money) {
  con.clearScreen();
  con.setTextColour(Colour::kBlue);
  ProgressLine progress(con, table.moneySearchProgress);
  findMoneyMarker(save.files(), save.path(), table, search, money, progress);
}

}  // namespace

ChangeList moneyEditor(Console& con, HeldSave& save, const TextTable& table, SearchState& search,
                       MoneyState& money) {
  con.clearScreen();
  // Once the field is found, later visits go straight to the account page. After a failed scan the
  // next visit scans again.
  if (!money.field.found()) markerScan(con, save, table, search, money);
  con.clearScreen();
  drawHeader(con, table);
  con.setTextColour(Colour::kBlue);
  // Tested a second time because markerScan may have found the field in between.
  if (money.field.found()) return accountPage(con, save, table, money);
  return searchByValue(con, save, table, search, money);
}

}  // namespace dm
