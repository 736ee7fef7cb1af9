#include "core/rules/table_check.h"

#include <initializer_list>

#include "core/savefile/save_slots.h"

namespace dm {
namespace {

// The parts one after the other. (GCC 12 takes chains of operator+ on
// strings for overlapping copies at -O3 and warns.)
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out.append(part);
  return out;
}

// Where a breach lies: "en.name[3]", or "en.ver" for a field of one element.
template <class Field>
std::string elementName(std::string_view prefix, const Field& field, std::size_t at) {
  std::string where = joined({prefix, ".", field.key});
  if (field.count() > 1) {
    where += joined({"[", std::to_string((at - field.offset) / field.elementSize() + 1), "]"});
  }
  return where;
}

std::string overCapacity(const std::string& where, std::size_t length, std::size_t capacity) {
  return joined({where, ": length ", std::to_string(length), " is over the capacity ",
                 std::to_string(capacity)});
}

}  // namespace

std::vector<std::string> rawTableBreaches(std::span<const std::uint8_t, kTextTableSize> bytes,
                                          std::string_view prefix) {
  std::vector<std::string> breaches;
  const TextTable layoutOnly;
  forEachTableElement(layoutOnly, [&](const auto& field, std::size_t at, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      if (bytes[at] > field.capacity) {
        breaches.push_back(overCapacity(elementName(prefix, field, at), bytes[at], field.capacity));
      }
    }
  });
  const auto rest = tableBreaches(decodeTextTable(bytes), prefix);
  breaches.insert(breaches.end(), rest.begin(), rest.end());
  return breaches;
}

std::vector<std::string> tableBreaches(const TextTable& table, std::string_view prefix) {
  std::vector<std::string> breaches;
  if (table.heroCount < 0 || table.heroCount > kHeroes) {
    breaches.push_back(
        joined({prefix, ".hn: ", std::to_string(table.heroCount), " is outside 0 to 13"}));
  }
  const auto& thresholds = table.levelThresholds;
  for (std::size_t k = 1; k < thresholds.size(); ++k) {
    if (thresholds[k] <= thresholds[k - 1]) {
      breaches.push_back(
          joined({prefix, ".lcap[", std::to_string(k + 1), "]: ", std::to_string(thresholds[k]),
                  " does not ascend from ", std::to_string(thresholds[k - 1])}));
    }
  }
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const std::string& name = table.slotFiles[static_cast<std::size_t>(slot - 1)];
    const std::string expected = slotFileName(slot);
    if (name != expected) {
      breaches.push_back(joined({prefix, ".saves[", std::to_string(slot), "]: \"", name,
                                 "\" is not \"", expected, "\""}));
    }
  }
  forEachTableElement(table, [&](const auto& field, std::size_t at, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      if (value.size() > field.capacity) {
        breaches.push_back(
            overCapacity(elementName(prefix, field, at), value.size(), field.capacity));
      }
    }
  });
  return breaches;
}

}  // namespace dm
