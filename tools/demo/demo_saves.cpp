#include "demo/demo_saves.h"

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "core/files/little_endian.h"
#include "core/savefile/hero_block.h"
#include "core/savefile/hero_locator.h"
#include "core/savefile/money_locator.h"
#include "core/savefile/save_slots.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/cp866.h"
#include "core/text/languages.h"

namespace dm {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::int16_t narrow(int value) { return static_cast<std::int16_t>(value); }

// Bytes of a hero block that the editor leaves alone, from its base: the
// hero's portrait, class and place on the map, and the load carried (the
// step between the resistances and the current values).
constexpr std::size_t kPortraitAt = 0, kClassAt = 4, kMapXAt = 8, kMapYAt = 12, kFacingAt = 16,
                      kAliveAt = 20, kCarriedAt = 105;

// splitmix64: a fixed seed per save gives the same files on every run.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint32_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }
  int between(int low, int high) {
    return low + static_cast<int>(next() % static_cast<std::uint32_t>(high - low + 1));
  }

 private:
  std::uint64_t state_;
};

void putLe(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
  storeLittleEndian(std::span(bytes).subspan(at, width), value);
}

void appendLe(Bytes& bytes, std::uint32_t value, std::size_t width) {
  bytes.resize(bytes.size() + width);
  putLe(bytes, bytes.size() - width, value, width);
}

void append(Bytes& bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

struct MoneyPlan {
  bool marker;
  std::uint8_t offset;  // from the marker's start to the balance
  std::int32_t balance;
};

struct SlotPlan {
  int slot;  // 0 to 7: save0.sav to save7.sav
  std::string_view title;
  std::size_t size;
  int chapter;
  int minLevel, maxLevel;
  std::vector<int> heroes;
  int apart;  // a hero stored in the camp section, far behind the others (0: none)
  MoneyPlan money;
  std::uint64_t seed;
};

std::vector<SlotPlan> slotPlans() {
  return {
      {0,
       "Autosave - the Gates of Dunmarrow",
       24576,
       2,
       2,
       4,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       0,
       {true, 16, 1250},
       0xD0},
      {1, "Chapter 1: The Salt Road", 20480, 1, 1, 2, {1, 2, 3, 4, 5}, 0, {true, 16, 340}, 0xD1},
      {2,
       "Перевал Хальдры, день 12",
       31744,
       2,
       4,
       6,
       {1, 2, 3, 5, 6, 7, 8, 9, 10, 11},
       0,
       {true, 20, 5075},
       0xD2},
      {3,
       "Chapter 3: The Ashen Mire",
       38912,
       3,
       6,
       8,
       {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13},
       0,
       {false, 0, 7342},
       0xD3},
      {4,
       "Chapter 4: The Tower of Vell",
       45056,
       4,
       8,
       10,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       13,
       {true, 16, 21980},
       0xD4},
      {6,
       "Last stand at the Marrow Throne",
       61440,
       6,
       11,
       13,
       {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13},
       0,
       {true, 24, 150000},
       0xD6},
  };
}

// ---- World data: what a save holds before the party ----------------------

constexpr std::array<std::string_view, 12> kItems = {
    "Iron sword",  "Healing draught", "Lantern",     "Hemp rope", "Marrow key",  "Salt pork",
    "Ashwood bow", "Quiver",          "Chain shirt", "Torch",     "Map of Vell", "Silver ring"};

constexpr std::array<std::string_view, 8> kJournal = {
    "The gate of Dunmarrow stands open.",     "We made camp below the salt cliffs.",
    "Isolde read the runes on the old door.", "The mire swallowed two of our mules.",
    "Garrick bought rope and lamp oil.",      "A storm kept us in the tower all night.",
    "The ferryman wants silver, not bread.",  "Jory found a cellar under the inn."};

void mapData(Bytes& bytes, std::size_t length, Rng& rng) {
  const std::size_t end = bytes.size() + length;
  while (bytes.size() + 2 <= end)
    appendLe(bytes, static_cast<std::uint32_t>(rng.between(1, 700)), 2);
  bytes.resize(end, 0);
}

void itemData(Bytes& bytes, std::size_t length, Rng& rng) {
  const std::size_t end = bytes.size() + length;
  while (bytes.size() + 24 <= end) {
    const std::string_view name = kItems[rng.next() % kItems.size()];
    append(bytes, name);
    bytes.resize(bytes.size() + 16 - name.size(), 0);
    appendLe(bytes, static_cast<std::uint32_t>(rng.between(1, 20)), 2);
    appendLe(bytes, static_cast<std::uint32_t>(rng.between(1, 300)), 2);
    appendLe(bytes, static_cast<std::uint32_t>(rng.between(1, 900)), 4);
  }
  bytes.resize(end, 0);
}

void flagData(Bytes& bytes, std::size_t length, Rng& rng) {
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint32_t roll = rng.next();
    bytes.push_back(static_cast<std::uint8_t>(roll % 4 == 0 ? roll >> 24 : (roll >> 8) % 3));
  }
}

void journalData(Bytes& bytes, std::size_t length, Rng& rng) {
  const std::size_t end = bytes.size() + length;
  while (true) {
    const std::string_view line = kJournal[rng.next() % kJournal.size()];
    if (bytes.size() + line.size() + 1 > end) break;
    append(bytes, line);
    bytes.push_back(0);
  }
  bytes.resize(end, 0);
}

using SectionData = std::function<void(Bytes&, std::size_t, Rng&)>;

// A section: a four-letter tag, its length and its data.
void appendSection(Bytes& bytes, std::string_view tag, std::size_t length, const SectionData& data,
                   Rng& rng) {
  append(bytes, tag);
  appendLe(bytes, static_cast<std::uint32_t>(length), 4);
  data(bytes, length, rng);
}

void fillWorld(Bytes& bytes, std::size_t end, Rng& rng) {
  const std::array<std::pair<std::string_view, SectionData>, 4> kinds = {
      {{"MAP ", mapData}, {"ITEM", itemData}, {"FLAG", flagData}, {"JRNL", journalData}}};
  while (bytes.size() + 8 + 64 <= end) {
    const auto& [tag, data] = kinds[rng.next() % kinds.size()];
    const std::size_t length = std::min<std::size_t>(
        static_cast<std::size_t>(rng.between(600, 3000)), end - bytes.size() - 8);
    appendSection(bytes, tag, length, data, rng);
  }
  bytes.resize(end, 0);
}

Bytes header(const SlotPlan& plan, Rng& rng) {
  Bytes bytes;
  append(bytes, "DUNMARROW SAVE\x1A");
  bytes.push_back(0);
  appendLe(bytes, 3, 2);  // format
  appendLe(bytes, static_cast<std::uint32_t>(plan.chapter), 2);
  appendLe(bytes, static_cast<std::uint32_t>(plan.chapter * 7200 + rng.between(0, 7199)), 4);
  // The title: a count byte that covers the text and its closing zero.
  const std::string title = utf8ToCp1251(plan.title);
  bytes.resize(kTitleCountAt, 0);
  bytes.push_back(static_cast<std::uint8_t>(title.size() + 1));
  bytes.resize(kTitleAt, 0);
  append(bytes, title);
  bytes.push_back(0);
  bytes.resize(std::max<std::size_t>(bytes.size(), 128), 0);
  return bytes;
}

// ---- The party -------------------------------------------------------------

std::uint32_t experienceFor(const TextTable& table, int level, Rng& rng) {
  const std::int32_t low =
      level == 1 ? 0 : table.levelThresholds[static_cast<std::size_t>(level - 2)];
  const std::int32_t high = table.levelThresholds[static_cast<std::size_t>(level - 1)] - 1;
  return static_cast<std::uint32_t>(rng.between(low, std::max(low, high)));
}

// Main attributes of a hero of that level, in the record's order.
std::array<int, 8> attributesFor(int level, Rng& rng) {
  std::array<int, 8> attributes{};
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    attributes[k] =
        k == 0 ? 24 + 8 * level + rng.between(0, 20) : 8 + 4 * level + rng.between(0, 12);
  }
  return attributes;
}

// What a hero of the plan's chapter holds: wounds and drained attributes lie
// below the maximum.
HeroRecord heroValues(const TextTable& table, int hero, const SlotPlan& plan, Rng& rng) {
  const auto index = static_cast<std::size_t>(hero - 1);
  HeroRecord r;
  const int level = rng.between(plan.minLevel, plan.maxLevel);
  const bool caster = hero % 3 == 2;
  r.magicPoints = narrow(caster ? 20 + 9 * level + rng.between(0, 15) : rng.between(0, 3 * level));
  r.level = narrow(level);
  r.experience = static_cast<std::int32_t>(experienceFor(table, level, rng));
  r.skillPoints =
      narrow(rng.between(0, table.pointsPerLevel[index] > 0 ? table.pointsPerLevel[index] : 3));
  const std::array<int, 8> a = attributesFor(level, rng);
  std::size_t next = 0;
  for (const HeroField& field : heroFields()) {
    if (field.current != nullptr) setMember(r, *field.member, a.at(next++));
  }
  r.spellResist = narrow(rng.between(0, 5 * level));
  r.fireResist = narrow(rng.between(0, 5 * level));
  r.shockResist = narrow(rng.between(0, 5 * level));
  return r;
}

// The main attribute whose current value lies at a place of the block.
const HeroField& attributeOf(const HeroField& current) {
  for (const HeroField& field : heroFields()) {
    if (field.current != nullptr && *current.member == HeroMember(field.current)) return field;
  }
  throw std::logic_error("a current value of no attribute");
}

// The current values, drawn in the order the block stores them (drive
// before dexterity), so that the demo saves stay as they always were.
void currentValues(HeroRecord& r, Rng& rng) {
  bool first = true;
  for (const HeroBlockPlace& place : heroBlockPlaces()) {
    if (place.field->role != FieldRole::kCurrent) continue;
    const auto value = static_cast<int>(memberValue(r, *attributeOf(*place.field).member));
    const int loss =
        first ? rng.between(0, value / 3) : (rng.between(0, 3) == 0 ? rng.between(1, 3) : 0);
    setMember(r, *place.field->member, value - loss);
    first = false;
  }
}

// One hero's record: search key, 6 bytes of record header, the block and
// the hero's pack. The one-byte values are stored as the low byte of a
// 4-byte step whose other bytes are 0.
Bytes heroRecord(const TextTable& table, int hero, const SlotPlan& plan, Rng& rng) {
  const std::string key = heroSearchKey(table, hero);
  Bytes record;
  append(record, key);
  const std::size_t lengthAt = record.size();
  appendLe(record, 0, 2);  // length of what follows, set below
  appendLe(record, 2, 2);  // record format
  appendLe(record, static_cast<std::uint32_t>(hero), 2);
  const auto base = static_cast<std::size_t>(blockBaseBehindKey(0, key.size()));
  record.resize(base + heroBlockSize(), 0);
  auto put = [&](std::size_t offset, int value) {
    record[base + offset] = static_cast<std::uint8_t>(value);
  };

  // Portrait, class and the hero's place on the map: never edited.
  putLe(record, base + kPortraitAt, static_cast<std::uint32_t>(hero), 4);
  putLe(record, base + kClassAt, static_cast<std::uint32_t>(hero % 6 + 1), 4);
  putLe(record, base + kMapXAt, static_cast<std::uint32_t>(rng.between(0, 4000)), 4);
  putLe(record, base + kMapYAt, static_cast<std::uint32_t>(rng.between(0, 4000)), 4);
  put(kFacingAt, rng.between(0, 7));
  put(kAliveAt, 1);

  HeroRecord values = heroValues(table, hero, plan, rng);
  put(kCarriedAt, rng.between(0, 60));
  currentValues(values, rng);
  // No talent granted: its two places stay 0.
  encodeHeroBlock(values, std::span(record).subspan(base, heroBlockSize()));

  // The pack: item numbers and counts.
  const int items = rng.between(3, 55);
  for (int k = 0; k < items; ++k) {
    appendLe(record, static_cast<std::uint32_t>(rng.between(1, 400)), 2);
    appendLe(record, static_cast<std::uint32_t>(rng.between(1, 9)), 2);
  }
  putLe(record, lengthAt, static_cast<std::uint32_t>(record.size() - base), 2);
  return record;
}

// The party's purse. With the marker: the offset byte 8 bytes before the
// marker, the balance that many bytes behind the marker's start. An older
// record without the marker holds the balance behind 4 bytes of header.
// Returns the balance's position within the chunk.
std::size_t appendPurse(Bytes& bytes, const TextTable& table, const MoneyPlan& money) {
  const std::string& marker = table.moneyMarker;
  if (money.marker) {
    const std::size_t offset = std::max<std::size_t>(money.offset, marker.size());
    const std::size_t offsetAt = bytes.size();
    bytes.push_back(static_cast<std::uint8_t>(offset));
    for (const int b : {1, 0, 0, 0, 4, 0, 0}) bytes.push_back(static_cast<std::uint8_t>(b));
    const std::size_t markerAt = offsetAt + static_cast<std::size_t>(kOffsetByteBack);
    append(bytes, marker);
    bytes.resize(markerAt + offset, 0);
    appendLe(bytes, static_cast<std::uint32_t>(money.balance), 4);
    appendLe(bytes, 0, 4);  // debts
    return markerAt + offset;
  }
  for (const int b : {2, 0, 0, 0}) bytes.push_back(static_cast<std::uint8_t>(b));
  appendLe(bytes, static_cast<std::uint32_t>(money.balance), 4);
  appendLe(bytes, 0, 4);
  return bytes.size() - 8;
}

std::size_t occurrences(const Bytes& bytes, std::string_view what, std::size_t from,
                        std::size_t to) {
  std::size_t count = 0;
  for (auto at = bytes.begin() + static_cast<std::ptrdiff_t>(from);;) {
    at = std::search(at, bytes.end(), what.begin(), what.end(), [](std::uint8_t byte, char c) {
      return byte == static_cast<std::uint8_t>(c);
    });
    if (at == bytes.end() || static_cast<std::size_t>(at - bytes.begin()) > to) break;
    ++count;
    ++at;
  }
  return count;
}

// What the searches rely on: each key once or not at all, the money
// marker once or not at all, and a balance without marker that the value
// search meets first.
void verify(const TextTable& table, const SlotPlan& plan, const DemoSave& save) {
  const auto fail = [&](const std::string& what) {
    throw std::invalid_argument(save.file + ": " + what);
  };
  for (int hero = 1; hero <= kHeroes; ++hero) {
    const std::string key = heroSearchKey(table, hero);
    const bool present =
        std::find(plan.heroes.begin(), plan.heroes.end(), hero) != plan.heroes.end();
    if (occurrences(save.bytes, key, 0, save.bytes.size()) != (present ? 1U : 0U)) {
      fail("the key of hero " + std::to_string(hero) + " occurs by chance");
    }
  }
  const std::string& marker = table.moneyMarker;
  if (occurrences(save.bytes, marker, 0, save.bytes.size()) != (plan.money.marker ? 1U : 0U)) {
    fail("the money marker occurs by chance");
  }
  if (!plan.money.marker) {
    Bytes value;
    appendLe(value, static_cast<std::uint32_t>(plan.money.balance), 4);
    const std::string_view balance(reinterpret_cast<const char*>(value.data()), value.size());
    const std::size_t count =
        occurrences(save.bytes, balance, save.balanceAt, save.bytes.size() - marker.size());
    if (count != 1 || save.balanceAt < kValueSearchFloor) {
      fail("the balance at " + std::to_string(save.balanceAt) +
           " is not the first that the value search meets (" + std::to_string(count) +
           " from there on)");
    }
  }
}

DemoSave makeSave(const TextTable& table, const SlotPlan& plan) {
  Rng rng(plan.seed);
  Bytes party;
  for (int hero : plan.heroes) {
    if (hero == plan.apart) appendSection(party, "CAMP", 1700, flagData, rng);
    const Bytes record = heroRecord(table, hero, plan, rng);
    party.insert(party.end(), record.begin(), record.end());
  }
  const std::size_t purse = appendPurse(party, table, plan.money);
  appendSection(party, "JRNL", static_cast<std::size_t>(rng.between(120, 500)), journalData, rng);

  DemoSave save;
  save.file = slotFileName(plan.slot + 1);
  save.title = plan.title;
  save.heroes = plan.heroes;
  save.moneyMarker = plan.money.marker;
  save.balance = plan.money.balance;
  save.bytes = header(plan, rng);
  const std::size_t partyAt = plan.size - party.size();
  fillWorld(save.bytes, partyAt, rng);
  save.bytes.insert(save.bytes.end(), party.begin(), party.end());
  save.balanceAt = partyAt + purse;
  verify(table, plan, save);
  return save;
}

}  // namespace

std::vector<DemoSave> makeDemoSaves(const TextTable& table) {
  for (const std::string& id : table.heroIds) {
    if (id.empty()) throw std::invalid_argument("a hero identifier is empty");
  }
  if (table.moneyMarker.empty()) throw std::invalid_argument("the money marker is empty");
  std::vector<DemoSave> saves;
  for (const SlotPlan& plan : slotPlans()) saves.push_back(makeSave(table, plan));
  return saves;
}

std::vector<std::string> emptyDemoSlots() { return {slotFileName(6), slotFileName(8)}; }

std::vector<std::string> gameDataDifferences(const LanguageFile& tables) {
  const Language& first = languages()[0];
  const Language& second = languages()[1];
  const TextTable& a = tableOf(tables, first);
  const TextTable& b = tableOf(tables, second);
  std::vector<std::string> differences;
  const auto compare = [&](bool same, std::string_view field) {
    if (same) return;
    differences.push_back(std::string(first.code) + "." + std::string(field) + " differs from " +
                          std::string(second.code) + "." + std::string(field));
  };
  compare(a.heroCount == b.heroCount, "hn");
  compare(a.pointsPerLevel == b.pointsPerLevel, "spts");
  compare(a.heroIds == b.heroIds, "id");
  compare(a.heroMarker == b.heroMarker && a.moneyMarker == b.moneyMarker, "marker");
  compare(a.slotFiles == b.slotFiles, "saves");
  compare(a.levelThresholds == b.levelThresholds, "lcap");
  return differences;
}

std::string utf8ToCp1251(std::string_view utf8) {
  const auto cp866 = utf8ToCp866(utf8);
  if (!cp866) throw std::invalid_argument("no code page 1251 text: " + std::string(utf8));
  // The title bytes as the save menu converts them, turned round; where two
  // bytes give the same character, the letter of code page 1251 (the higher
  // byte) is the one a title holds.
  std::array<int, 256> fromCp866{};
  fromCp866.fill(-1);
  for (int byte = 0; byte <= 255; ++byte) {
    const std::string shown = titleCharacter(static_cast<std::uint8_t>(byte));
    if (shown.size() == 1) fromCp866[static_cast<std::uint8_t>(shown[0])] = byte;
  }
  std::string out;
  for (char c : *cp866) {
    const int byte = fromCp866[static_cast<std::uint8_t>(c)];
    if (byte < 0) {
      throw std::invalid_argument("no code page 1251 text: " + std::string(utf8));
    }
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

}  // namespace dm
