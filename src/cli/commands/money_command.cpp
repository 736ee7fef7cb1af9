// money: the party's balance, found as the editor finds it, and written;
// without a marker, every place that holds the balance the player gives.
#include <cstdint>
#include <limits>
#include <optional>

#include "cli/change_report.h"
#include "cli/commands/commands.h"
#include "cli/hero_report.h"
#include "cli/save_differences.h"
#include "cli/text_table_output.h"
#include "cli/tool_run.h"
#include "core/savefile/money_locator.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// The places a value is listed at, at most: a save of zeros holds 0 at
// nearly every position.
constexpr std::size_t kMostListed = 1000;

// An option not given stays nullopt, which callers test to learn whether --set or --find was used
// at all.
std::optional<std::int32_t> balanceArgument(const std::optional<std::string>& text,
                                            const std::string& option) {
  if (!text) return std::nullopt;
  return static_cast<std::int32_t>(numberArgument(*text, option, kLowestBalance, kHighestBalance));
}

// Where the money was looked for: by the marker, or by the value --find
// gives at every place that holds it.
struct MoneyLookup {
  std::string foundBy;
  BalancePlaces places;  // for a value
};

// What stands in the four bytes at position, by the save's layout: the
// places they touch, in file order, none for unknown bytes.
std::vector<const NamedPlace*> placesAt(const SaveLayout& layout, std::int64_t position) {
  std::vector<const NamedPlace*> touched;
  for (std::int64_t at = position; at < position + 4; ++at) {
    const NamedPlace* place = layout.at(at);
    if (place != nullptr && (touched.empty() || touched.back() != place)) touched.push_back(place);
  }
  return touched;
}

std::string placesText(const std::vector<const NamedPlace*>& touched) {
  if (touched.empty()) return "unknown";
  std::string text;
  for (const NamedPlace* place : touched) {
    if (!text.empty()) text += ", ";
    text += place->subject();
  }
  return text;
}

Json placesJson(const std::vector<const NamedPlace*>& touched) {
  Json list = Json::array();
  for (const NamedPlace* place : touched) {
    Json entry = Json::object();
    place->addTo(entry);
    list.push_back(entry);
  }
  return list;
}

// The value search's places of a balance, when there are several: a table
// of where each lies and what the save's layout has there (the save has no
// money marker, so no money field).
void printPlaces(ToolRun& run, int slot, const HeldSave& save, std::int32_t balance,
                 const BalancePlaces& places) {
  const SaveLayout layout = layoutOf(run.files(), save.path(), run.table(), std::nullopt);
  if (run.json()) {
    Json list = Json::array();
    for (const std::int64_t position : places.positions) {
      list.push_back({{"position", position}, {"fields", placesJson(placesAt(layout, position))}});
    }
    Json document = run.slotJson(slot);
    document.update({{"found_by", "value"},
                     {"position", nullptr},
                     {"balance", balance},
                     {"count", places.count},
                     {"places", list}});
    run.print(document);
    return;
  }
  run.out() << visibleLine(save.path()) << ": " << places.count << " places hold " << balance
            << " (the editor takes the first):\n";
  Columns columns({"POSITION", "WHAT"});
  for (const std::int64_t position : places.positions) {
    columns.add({std::to_string(position), placesText(placesAt(layout, position))});
  }
  columns.print(run.out());
  if (places.count > places.positions.size()) {
    run.out() << "(and " << places.count - places.positions.size() << " more)\n";
  }
}

// The place that --at picks, which must hold the balance.
std::int64_t placePicked(HeldSave& save, std::int64_t position, std::int32_t balance) {
  const auto bytes = readPadded(save.heldFile(), position, 4);
  const auto wanted = encodeBalance(balance);
  if (!std::equal(wanted.begin(), wanted.end(), bytes.begin())) {
    throw RefusedInput(save.path() + " does not hold " + std::to_string(balance) + " at " +
                       std::to_string(position));
  }
  return position;
}

}  // namespace

void checkMoney(const Invocation& invocation) {
  if (!invocation.newBalance && (invocation.dryRun || invocation.noBackup || invocation.backup)) {
    throw UsageError("money takes --dry-run and --no-backup only with --set");
  }
  if (invocation.balanceAt && !invocation.findBalance) {
    throw UsageError("money takes --at only with --find");
  }
}

int moneyCommand(ToolRun& run) {
  const Invocation& invocation = run.invocation();
  const int slot = run.slotOf(run.operand(0));
  // Every number is checked before the save is touched.
  const auto newBalance = balanceArgument(invocation.newBalance, "--set");
  const auto typedBalance = balanceArgument(invocation.findBalance, "--find");
  std::optional<std::int64_t> at;
  if (invocation.balanceAt) {
    at = numberArgument(*invocation.balanceAt, "--at", 0, std::numeric_limits<std::int32_t>::max());
  }
  const auto save = run.take(slot, newBalance.has_value());
  MoneyState money;
  SearchState search;
  std::string foundBy = "marker";
  if (!findMoneyMarkerAsAFreshRun(run.files(), save->path(), run.table(), search, money)) {
    if (!typedBalance) {
      throw RefusedInput(save->path() +
                         " has no money marker: give the balance the party has with --find");
    }
    const BalancePlaces places =
        findEveryBalance(run.files(), save->path(), search, *typedBalance, kMostListed);
    if (places.count == 0 && !at) {
      throw RefusedInput("no money field of " + std::to_string(*typedBalance) + " is found in " +
                         save->path());
    }
    if (!at && places.count > 1) {
      if (newBalance) {
        throw RefusedInput(std::to_string(*typedBalance) + " is at " +
                           std::to_string(places.count) + " places of " + save->path() +
                           ": pick one with --at POSITION (money --find without --set lists them)");
      }
      printPlaces(run, slot, *save, *typedBalance, places);
      return 0;
    }
    money.field =
        MoneyField::foundAt(at ? placePicked(*save, *at, *typedBalance) : places.positions.front());
    money.storedBalance = *typedBalance;
    foundBy = "value";
  } else if (at) {
    throw RefusedInput(save->path() +
                       " has its money marker: --at picks among the places of a value");
  }
  const std::int64_t position = money.field.position();
  Json about = {{"found_by", foundBy}, {"position", position}, {"balance", money.storedBalance}};
  if (!newBalance) {
    if (run.json()) {
      Json document = run.slotJson(slot);
      document.update(about);
      run.print(document);
    } else {
      run.out() << visibleLine(save->path()) << ": money field at " << position << " (by its "
                << foundBy << "), balance " << money.storedBalance << '\n';
    }
    return 0;
  }
  const ChangeList changes =
      run.commit(*save, balanceChanges(save->heldFile(), position, *newBalance));
  about["new_balance"] = *newBalance;
  reportChanges(run, slot, *save, "balance at " + std::to_string(position), changes, about);
  return 0;
}

}  // namespace dm
