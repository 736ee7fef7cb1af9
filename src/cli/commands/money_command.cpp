// money: the party's balance, found as the editor finds it, and written.
#include <cstdint>
#include <limits>
#include <optional>

#include "cli/change_report.h"
#include "cli/commands/commands.h"
#include "cli/hero_report.h"
#include "cli/tool_run.h"
#include "core/savefile/money_locator.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

std::optional<std::int32_t> balanceArgument(const std::optional<std::string>& text,
                                            const std::string& option) {
  if (!text) return std::nullopt;
  return static_cast<std::int32_t>(numberArgument(*text, option, kLowestBalance, kHighestBalance));
}

// The marker scan, and when it finds nothing and a balance is given, the
// search by that value from where the scan ended; as the editor searches.
std::string locateMoney(ToolRun& run, const HeldSave& save,
                        std::optional<std::int32_t> typedBalance, MoneyState& money) {
  SearchState search;
  if (findMoneyMarkerAsAFreshRun(run.files(), save.path(), run.table(), search, money)) {
    return "marker";
  }
  if (!typedBalance) {
    throw RefusedInput(save.path() +
                       " has no money marker: give the balance the party has with --find");
  }
  money.typedBalance = *typedBalance;
  NoProgress quiet;
  if (findBalance(run.files(), save.path(), search, money, quiet) != BalanceSearch::kFound) {
    throw RefusedInput("no money field of " + std::to_string(money.typedBalance) + " is found in " +
                       save.path());
  }
  return "value";
}

void printBalance(ToolRun& run, int slot, const HeldSave& save, const MoneyState& money,
                  const Json& about, const std::string& foundBy) {
  if (run.json()) {
    Json document = run.slotJson(slot);
    document.update(about);
    run.print(document);
  } else {
    run.out() << visibleLine(save.path()) << ": money field at " << money.field.position()
              << " (by its " << foundBy << "), balance " << money.storedBalance << '\n';
  }
}

}  // namespace

void checkMoney(const Invocation& invocation) {
  if (!invocation.newBalance && (invocation.dryRun || invocation.noBackup || invocation.backup)) {
    throw UsageError("money takes --dry-run and --no-backup only with --set");
  }
}

int moneyCommand(ToolRun& run) {
  const int slot = run.slotOf(run.operand(0));
  // Both numbers are checked before the save is touched.
  const auto newBalance = balanceArgument(run.invocation().newBalance, "--set");
  const auto typedBalance = balanceArgument(run.invocation().findBalance, "--find");
  const auto save = run.take(slot, newBalance.has_value());
  MoneyState money;
  const std::string foundBy = locateMoney(run, *save, typedBalance, money);
  Json about = {{"found_by", foundBy},
                {"position", money.field.position()},
                {"balance", money.storedBalance}};
  if (!newBalance) {
    printBalance(run, slot, *save, money, about, foundBy);
    return 0;
  }
  const std::int64_t position = money.field.position();
  const ChangeList changes =
      run.commit(*save, balanceChanges(save->heldFile(), position, *newBalance));
  about["new_balance"] = *newBalance;
  reportChanges(run, slot, *save, "balance at " + std::to_string(position), changes, about);
  return 0;
}

}  // namespace dm
