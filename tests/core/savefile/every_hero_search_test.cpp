#include "core/savefile/every_hero_search.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "core/savefile/hero_locator.h"
#include "support/checked_file_system.h"
#include "support/fixtures.h"
#include "support/reference_searches.h"

namespace dm {
namespace {

using test::Bytes;

const std::string kSave = "save0.sav";

// Every hero's position as the rules keep it (0 not searched, -1 not found),
// and the anchor.
std::string describe(const SearchState& search) {
  std::ostringstream out;
  for (int hero = 1; hero <= kHeroes; ++hero)
    out << hero << ':' << search.hero(hero).origin() << ' ';
  out << "anchor " << search.anchorHero;
  return out.str();
}

// A small save and a table made to catch the searches out: few byte values,
// so that keys occur often, overlap and nearly match, or a filler that none
// of the keys holds, so that the keys put in stand alone; keys put at
// random, at the anchor's reach (and one byte short of it) from the key put
// before, either side, a few bytes from it, or at either end of the save;
// identifiers that are empty or shared; a lead hero key around the lead
// scan's margin; listed counts outside 0 to 13.
class RandomRound {
 public:
  RandomRound(std::mt19937& rng, int round) : rng_(rng) {
    table_ = test::sampleTable();
    const int markerChoice = pick(8);
    table_.heroMarker = text(markerChoice < 2 ? markerChoice : 2 + pick(3));
    // Now and then the sample table's identifiers, none of which ends
    // another.
    for (std::size_t k = 0; k < kHeroes && round % 4 != 1; ++k) {
      table_.heroIds[k] =
          pick(4) == 0 ? table_.heroIds[static_cast<std::size_t>(pick(static_cast<int>(k) + 1))]
                       : text(pick(4));
    }
    if (round % 8 == 0) {
      table_.heroIds[0] = text(29 + pick(3) - static_cast<int>(table_.heroMarker.size()));
    }
    const int counts[] = {-1, 0, 1, 2, 7, 13, 13, 13, 14, 300};
    table_.heroCount = static_cast<std::int16_t>(counts[pick(10)]);

    bytes_.resize(static_cast<std::size_t>(pick(5) == 0 ? pick(64) : 1000 + pick(6000)));
    const bool filler = pick(3) != 0;
    for (auto& byte : bytes_) byte = filler ? std::uint8_t{'z'} : letter();
    for (int plants = pick(12); plants > 0; --plants) plant();
    // A lead hero key that just fits the margin, at the margin.
    if (round % 16 == 0) put(1, std::ssize(bytes_) - kLeadScanMargin);
  }

  const TextTable& table() const { return table_; }
  const Bytes& bytes() const { return bytes_; }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  std::uint8_t letter() {
    static const std::string alphabet("ab\0#", 4);
    return static_cast<std::uint8_t>(alphabet[static_cast<std::size_t>(pick(4))]);
  }
  std::string text(int length) {
    std::string t(static_cast<std::size_t>(std::max(length, 0)), ' ');
    for (char& c : t) c = static_cast<char>(letter());
    return t;
  }

  void plant() {
    // The lead hero more often, as its key decides where the searches start.
    const int hero = pick(3) == 0 ? 1 : 1 + pick(kHeroes);
    const std::int64_t size = std::ssize(bytes_);
    const std::int64_t length = std::ssize(heroSearchKey(table_, hero));
    const std::int64_t reach = kAnchorReach - pick(2);
    const std::int64_t near = 1 + pick(12);
    const std::int64_t places[] = {
        pick(static_cast<int>(size) + 1),      // anywhere
        at_ + reach,                           // the anchor's reach (or a byte short)
        at_ - reach,                           // from the key before, either side
        at_ + near,                            // overlapping it or close by,
        at_ - near,                            // either side
        size - kLeadScanMargin + pick(7) - 3,  // around the lead scan's margin
        size - length - pick(3),               // in the last bytes
        pick(3),                               // at the start
    };
    // Or a whole party.
    const int choice = pick(static_cast<int>(std::size(places)) + 1);
    if (choice == static_cast<int>(std::size(places))) return party();
    at_ = places[choice];
    put(hero, at_);
  }

  // Every hero's key, in menu order or the other way round, from somewhere
  // in the first third of the save.
  void party() {
    at_ = pick(static_cast<int>(bytes_.size()) / 3 + 1);
    const std::int64_t gap = pick(2) == 0 ? kAnchorReach - pick(2) : 20 + pick(400);
    const bool backwards = pick(2) == 0;
    for (int k = 0; k < kHeroes; ++k) {
      put(backwards ? kHeroes - k : 1 + k, at_);
      at_ += gap;
    }
  }

  // The key's bytes that fall inside the save.
  void put(int hero, std::int64_t at) {
    const std::string key = heroSearchKey(table_, hero);
    for (std::size_t k = 0; k < key.size(); ++k) {
      const std::int64_t pos = at + static_cast<std::int64_t>(k);
      if (pos >= 0 && pos < std::ssize(bytes_)) {
        bytes_[static_cast<std::size_t>(pos)] = static_cast<std::uint8_t>(key[k]);
      }
    }
  }

  std::mt19937& rng_;
  TextTable table_;
  Bytes bytes_;
  std::int64_t at_ = 0;  // where the last key was put
};

TEST(EveryHeroSearch, FindsWhatTheSearchesInMenuOrderFind) {
  test::ScratchDir dir;
  std::mt19937 rng(20250114);
  for (int round = 0; round < 1500; ++round) {
    const RandomRound save(rng, round);
    test::writeFile(kSave, save.bytes());
    const SearchState expected =
        test::searchStateOf(test::referenceHeroesInMenuOrder(save.table(), save.bytes()));
    // Small reads that make matches fall across their edges, and notes of
    // a small reach that the anchor soon moves past.
    const std::size_t small = 1 + rng() % 40;
    for (const EveryHeroSearchSizes sizes :
         {EveryHeroSearchSizes{}, EveryHeroSearchSizes{small, 1}, EveryHeroSearchSizes{small, 3}}) {
      const SearchState found = findEveryHero(systemFileSystem(), kSave, save.table(), sizes);
      ASSERT_TRUE(found.heroes == expected.heroes && found.anchorHero == expected.anchorHero)
          << "round " << round << ", block " << sizes.block << ", reach " << sizes.noteReach
          << "\n found    " << describe(found) << "\n expected " << describe(expected);
    }
  }
}

TEST(EveryHeroSearch, ReadsASaveWithoutHeroesOnceAndOfAPartyAtItsEndOnlyTheEnd) {
  struct Case {
    const char* what;
    std::vector<int> party;  // the heroes in the order of their keys
    std::int64_t mostRead;
  };
  constexpr std::int64_t kSize = 8 << 20;
  // Each read takes the identifiers in front of its markers along.
  constexpr std::int64_t kOnce = kSize + kSize / 1024;
  constexpr std::int64_t kEnd = std::int64_t{kSearchBlock};
  const Case cases[] = {
      {"no hero", {}, kOnce},
      {"in menu order", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, kEnd},
      {"the other way round", {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, kEnd},
      {"two swapped", {1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, kEnd},
  };
  test::ScratchDir dir;
  const TextTable table = test::sampleTable();
  for (const Case& c : cases) {
    Bytes bytes(kSize, 0);
    std::size_t at = kSize - 8192;
    for (const int hero : c.party) {
      test::putBytes(bytes, at, heroSearchKey(table, hero));
      at += 400;
    }
    test::writeFile(kSave, bytes);
    test::CheckedFileSystem files;
    const SearchState found = findEveryHero(files, kSave, table);
    EXPECT_EQ(found.hero(1).found(), !c.party.empty()) << c.what;
    EXPECT_LE(files.bytesRead(), c.mostRead) << c.what;
  }
}

TEST(EveryHeroSearch, KeysCrowdedBelowWhereTheAnchorMovesNeedNoSecondPass) {
  // Hero 3's key twenty times just above the lead hero's, then hero 2's,
  // which becomes the anchor: hero 3's search starts above every one of
  // them and finds the next, far up.
  constexpr std::int64_t kSize = 8 << 20;
  const TextTable table = test::sampleTable();
  Bytes bytes(kSize, 0);
  const std::size_t lead = 1 << 20;
  test::putBytes(bytes, lead, heroSearchKey(table, 1));
  for (std::size_t k = 0; k < 20; ++k) {
    test::putBytes(bytes, lead + 20 + 12 * k, heroSearchKey(table, 3));
  }
  test::putBytes(bytes, lead + 1400, heroSearchKey(table, 2));
  test::putBytes(bytes, kSize - 100, heroSearchKey(table, 3));
  test::ScratchDir dir;
  test::writeFile(kSave, bytes);
  test::CheckedFileSystem files;
  const SearchState found = findEveryHero(files, kSave, table);
  EXPECT_EQ(found.hero(2).position(), std::int64_t{lead + 1400});
  EXPECT_EQ(found.hero(3).position(), kSize - 100);
  EXPECT_EQ(found.anchorHero, 2);
  // The pass down reads the end of the save, to the block that holds the
  // lead hero's key.
  const std::int64_t once = kSize - std::int64_t{lead} + std::int64_t{kSearchBlock} + kSize / 1024;
  EXPECT_LE(files.bytesRead(), once);
}

}  // namespace
}  // namespace dm
