// The searches, the hero block and the balance as the rules state them,
// followed one position and one byte at a time on the bytes of a save. This
// is the deliberately independent version that the tests and the fuzz
// targets hold the library to: it keeps its own state the way the rules
// word it (0 for not searched, -1 for not found) and its own copy of the
// block layout.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/savefile/hero_block.h"
#include "core/savefile/money_locator.h"
#include "core/savefile/money_state.h"
#include "core/savefile/search_progress.h"
#include "core/savefile/search_state.h"
#include "core/text/text_table.h"

namespace dm::test {

using Bytes = std::vector<std::uint8_t>;

// What a run remembers, as the rules keep it.
struct RuleState {
  // Heroes 1 to 13, then the money field at 14: 0 not searched, -1 not
  // found, above 0 the position.
  std::array<std::int32_t, 15> positions{};
  std::int16_t anchor = 1;
  std::int32_t lastTried = 0;
  std::int16_t moneyKnown = 0;
  std::int32_t typed = 0;
  std::int32_t stored = 0;
};

// Every position a progress line would show, in order; what the library
// tells block by block is spelt out one position at a time.
class ShownPositions final : public SearchProgress {
 public:
  void passed(std::int64_t first, std::int64_t last) override {
    const std::int64_t step = last >= first ? 1 : -1;
    for (std::int64_t p = first;; p += step) {
      shown.push_back(p);
      if (p == last) break;
    }
  }
  void reached(std::int64_t position) override { shown.push_back(position); }

  std::vector<std::int64_t> shown;
};

// The rule state as the library keeps it, and back.
inline HeroPosition heroPositionOf(std::int32_t value) {
  if (value < 0) return HeroPosition::notFound();
  return HeroPosition::foundAt(value);
}
inline MoneyField moneyFieldOf(std::int32_t value) {
  if (value < 0) return MoneyField::notFound();
  if (value == 0) return MoneyField();
  return MoneyField::foundAt(value);
}
inline SearchState searchStateOf(const RuleState& s) {
  SearchState search;
  for (int k = 1; k <= kHeroes; ++k)
    search.hero(k) = heroPositionOf(s.positions[static_cast<std::size_t>(k)]);
  search.anchorHero = s.anchor;
  search.lastPositionTried = s.lastTried;
  return search;
}
inline MoneyState moneyStateOf(const RuleState& s) {
  MoneyState money;
  money.field = moneyFieldOf(s.positions[14]);
  money.typedBalance = s.typed;
  money.storedBalance = s.stored;
  return money;
}
inline bool sameState(const SearchState& search, const MoneyState& money, const RuleState& s) {
  return search == searchStateOf(s) && money == moneyStateOf(s) &&
         (s.moneyKnown == 1) == money.field.found();
}

// The save as a file of bytes read one at a time: a seek sets the file
// position, each byte delivered moves it on, a read at or past the end
// delivers nothing.
class OneByOneFile {
 public:
  explicit OneByOneFile(const Bytes& bytes) : bytes_(bytes) {}

  std::int64_t size() const { return std::ssize(bytes_); }
  bool eof() const { return pos_ >= size(); }
  void seek(std::int64_t pos) { pos_ = pos; }
  std::optional<std::uint8_t> read() {
    if (pos_ < 0 || pos_ >= size()) return std::nullopt;
    return bytes_[static_cast<std::size_t>(pos_++)];
  }
  // Seeks to p and reads the key's length in bytes: whether they all lie in
  // the file and equal the key.
  bool matchesAt(std::int64_t p, const std::string& key) {
    seek(p);
    bool same = p >= 0 && p + std::ssize(key) <= size();
    for (char want : key) {
      const auto got = read();
      same = same && got && *got == static_cast<std::uint8_t>(want);
    }
    return same;
  }

 private:
  const Bytes& bytes_;
  std::int64_t pos_ = 0;  // where opening leaves it
};

inline std::uint8_t byteOf(const Bytes& bytes, std::int64_t pos) {
  return pos >= 0 && pos < std::ssize(bytes) ? bytes[static_cast<std::size_t>(pos)] : 0;
}

// Four bytes at pos as a balance; bytes past the end of the file count as 0.
inline std::int32_t storedBalance(const Bytes& bytes, std::int64_t pos) {
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) value |= std::uint32_t{byteOf(bytes, pos + k)} << (8 * k);
  return static_cast<std::int32_t>(value);
}

inline std::string referenceKey(const TextTable& table, int hero) {
  return table.heroIds[static_cast<std::size_t>(hero - 1)] + table.heroMarker;
}

// From 30 bytes before the end backwards; each miss shows the position to be
// tried next.
inline void referenceLeadScan(const TextTable& table, const Bytes& bytes, RuleState& s,
                              std::vector<std::int64_t>& shown) {
  OneByOneFile file(bytes);
  const std::string key = referenceKey(table, 1);
  std::int64_t p = file.size() - 30;
  while (!file.eof() && p >= 0) {
    if (file.matchesAt(p, key)) {
      s.positions[1] = static_cast<std::int32_t>(p);
      break;
    }
    --p;
    shown.push_back(p);
  }
  s.lastTried = static_cast<std::int32_t>(p);
}

// Forwards from one byte after the anchor; every position tried shows.
inline void referenceFindHero(const TextTable& table, const Bytes& bytes, RuleState& s, int b,
                              std::vector<std::int64_t>& shown) {
  std::int64_t p = s.positions[static_cast<std::size_t>(s.anchor)];
  const std::string key = referenceKey(table, b);
  auto& entry = s.positions[static_cast<std::size_t>(b)];
  entry = -1;
  OneByOneFile file(bytes);
  while (!file.eof() && entry < 0) {
    ++p;
    if (file.matchesAt(p, key)) {
      entry = static_cast<std::int32_t>(p);
      if (entry - s.positions[static_cast<std::size_t>(s.anchor)] < 1500) {
        s.anchor = static_cast<std::int16_t>(b);
      }
    }
    shown.push_back(p);
  }
  s.lastTried = static_cast<std::int32_t>(p);
}

// A fresh run in which the heroes that the menu lists (the table's count,
// kept within 0 to 13) are chosen one after the other: the lead hero scan,
// then a forward search for each hero not searched for yet.
inline RuleState referenceHeroesInMenuOrder(const TextTable& table, const Bytes& bytes) {
  RuleState s;
  std::vector<std::int64_t> shown;
  referenceLeadScan(table, bytes, s, shown);
  const int listed = std::clamp<int>(table.heroCount, 0, kHeroes);
  for (int hero = 1; hero <= listed; ++hero) {
    if (s.positions[static_cast<std::size_t>(hero)] == 0) {
      referenceFindHero(table, bytes, s, hero, shown);
    }
  }
  return s;
}

inline void referenceFindMoneyMarker(const TextTable& table, const Bytes& bytes, RuleState& s,
                                     std::vector<std::int64_t>& shown) {
  std::int64_t p = s.positions[1];
  const std::string& marker = table.moneyMarker;
  auto& field = s.positions[14];
  field = -1;
  OneByOneFile file(bytes);
  while (!file.eof() && field < 0) {
    ++p;
    // A marker whose offset byte would lie before the file passes as a miss.
    if (file.matchesAt(p, marker) && p >= 8) {
      p -= 8;
      file.seek(p);
      field = static_cast<std::int32_t>(p + 8 + file.read().value_or(0));
      s.stored = storedBalance(bytes, field);
    }
    shown.push_back(p);
  }
  if (field < 0) s.moneyKnown = 0;
  if (field > 0) s.moneyKnown = 1;
  s.lastTried = static_cast<std::int32_t>(p);
}

inline BalanceSearch referenceFindBalance(const Bytes& bytes, RuleState& s,
                                          std::vector<std::int64_t>& shown) {
  if (s.lastTried <= 10000) return BalanceSearch::kNoStart;
  for (;;) {
    const std::int32_t stored = storedBalance(bytes, s.lastTried);
    shown.push_back(s.lastTried);
    if (stored == s.typed) {
      s.positions[14] = s.lastTried;
      s.moneyKnown = 1;
      s.stored = s.typed;
      return BalanceSearch::kFound;
    }
    --s.lastTried;
    if (s.lastTried < 11000) return BalanceSearch::kNotFound;
  }
}

// The hero block: one byte at each place, the experience in four, the level
// stored minus one, the talent (written, never read) at +43 and +143.
struct ReferencePlace {
  int offset;
  std::int16_t HeroRecord::*field;
  int bias;
};
inline constexpr std::array<ReferencePlace, 22> kReferencePlaces = {{
    {45, &HeroRecord::magicPoints, 0},
    {49, &HeroRecord::level, 1},
    {57, &HeroRecord::skillPoints, 0},
    {61, &HeroRecord::life, 0},
    {65, &HeroRecord::wisdom, 0},
    {69, &HeroRecord::morale, 0},
    {73, &HeroRecord::accuracy, 0},
    {77, &HeroRecord::strength, 0},
    {81, &HeroRecord::reaction, 0},
    {85, &HeroRecord::dexterity, 0},
    {89, &HeroRecord::drive, 0},
    {93, &HeroRecord::spellResist, 0},
    {97, &HeroRecord::fireResist, 0},
    {101, &HeroRecord::shockResist, 0},
    {109, &HeroRecord::currentLife, 0},
    {113, &HeroRecord::currentWisdom, 0},
    {117, &HeroRecord::currentMorale, 0},
    {121, &HeroRecord::currentAccuracy, 0},
    {125, &HeroRecord::currentStrength, 0},
    {129, &HeroRecord::currentReaction, 0},
    {133, &HeroRecord::currentDrive, 0},
    {137, &HeroRecord::currentDexterity, 0},
}};
inline constexpr int kReferenceExperienceAt = 53;
inline constexpr std::array<int, 2> kReferenceTalentAt = {43, 143};

inline void putReferenceByte(Bytes& bytes, std::int64_t pos, std::uint8_t value) {
  if (pos >= 0 && pos < std::ssize(bytes)) bytes[static_cast<std::size_t>(pos)] = value;
}

inline void putReferenceLow(Bytes& bytes, std::int64_t pos, std::int64_t value, int width) {
  for (int k = 0; k < width; ++k) {
    putReferenceByte(bytes, pos + k, static_cast<std::uint8_t>(value >> (8 * k)));
  }
}

// The values read at base; the talent keeps what it was.
inline HeroRecord referenceReadHero(const Bytes& bytes, std::int64_t base, std::int32_t talent) {
  HeroRecord r;
  r.talent = talent;
  for (const ReferencePlace& place : kReferencePlaces) {
    r.*place.field = static_cast<std::int16_t>(byteOf(bytes, base + place.offset) + place.bias);
  }
  r.experience = storedBalance(bytes, base + kReferenceExperienceAt);
  return r;
}

// Every place written, the talent's only once it is granted (not 0); what
// would lie past the end of the file is dropped.
inline void referenceWriteHero(Bytes& bytes, std::int64_t base, const HeroRecord& r) {
  if (r.talent != 0) {
    for (int at : kReferenceTalentAt) putReferenceLow(bytes, base + at, r.talent, 2);
  }
  for (const ReferencePlace& place : kReferencePlaces) {
    putReferenceLow(bytes, base + place.offset, std::int64_t{r.*place.field} - place.bias, 1);
  }
  putReferenceLow(bytes, base + kReferenceExperienceAt, r.experience, 4);
}

// The slot title: the count byte at 24 covers the title bytes from 28 and one
// more; each title byte converted from code page 1251 to 866 (Russian
// letters move, bytes below 0xA0 stay, the rest of 0xA0..0xBF drops out), as
// far as the file has them.
inline std::string referenceTitle(const Bytes& file) {
  const std::size_t count = file.size() > 24 ? file[24] : 0;
  std::string title;
  for (std::size_t at = 28; at + 1 < 28 + count && at < file.size(); ++at) {
    const std::uint8_t b = file[at];
    if (b < 0xA0) title.push_back(static_cast<char>(b));
    if (b == 0xA8) title.push_back('\xF0');
    if (b == 0xB8) title.push_back('\xF1');
    if (b >= 0xC0 && b < 0xF0) title.push_back(static_cast<char>(0x80 + (b - 0xC0)));
    if (b >= 0xF0) title.push_back(static_cast<char>(0xE0 + (b - 0xF0)));
  }
  return title;
}

}  // namespace dm::test
