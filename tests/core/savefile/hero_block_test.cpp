/*
 * Checks that a hero record goes between memory and its block of bytes in a save without touching
 * anything else. A test reads the block at a fixed base into two equal records, edits one, stores
 * it through a held save and then compares the file on disk with the bytes kept in memory. Loading
 * has to come before editing and storing, since the store writes what the edited record holds.
 */
#include "core/savefile/hero_block.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace dm {
namespace {

using test::Bytes;

// Not zero, and with room behind the block: its 145 bytes cover 100 to 244 of 400, so stray writes
// on either side show.
constexpr std::int64_t kBase = 100;

// A save whose every byte differs from its neighbours, so that any stray write
// shows.
Bytes patterned(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + 3);
  return bytes;
}

class HeroBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { test::writeFile("save.sav", original_); }
  void load() { read_ = edited_ = readHero(systemFileSystem(), "save.sav", kBase); }
  // The save is held only for this call, so a test can rewrite the file or store again afterwards.
  ChangeList store() {
    HeldSave save(systemFileSystem(), "save.sav");
    return writeHero(save, kBase, edited_);
  }
  // The offsets from the base at which the file now differs from the original.
  std::vector<int> changedOffsets() const {
    // Needs original_ to be at least as long as the file, as the index is not checked. A change
    // before the base gives a negative offset.
    const Bytes now = test::readFile("save.sav");
    std::vector<int> changed;
    for (std::size_t k = 0; k < now.size(); ++k) {
      if (now[k] != original_[k]) changed.push_back(static_cast<int>(k) - static_cast<int>(kBase));
    }
    return changed;
  }
  std::uint8_t byteAt(int offset) const {
    return test::readFile("save.sav")[kBase + static_cast<std::size_t>(offset)];
  }

  test::ScratchDir dir_;
  // What the file should hold. SetUp has already written it, so a test that alters it must write
  // the file again before load().
  Bytes original_ = patterned(400);
  HeroRecord read_;
  HeroRecord edited_;
};

TEST_F(HeroBlockTest, PlacesLieInFileOrderAndTheBlockEndsBehindTheLast) {
  const auto& places = heroBlockPlaces();
  for (std::size_t k = 1; k < places.size(); ++k) {
    EXPECT_LE(places[k - 1].offset + places[k - 1].width(), places[k].offset);
  }
  EXPECT_EQ(places.front().offset, 43);
  // The last place, the second talent mark, starts at +143 and is two bytes wide: 143 + 2 = 145.
  EXPECT_EQ(heroBlockSize(), 145u);
  EXPECT_EQ(blockBaseBehindKey(1000, 13), 1019);
}

TEST_F(HeroBlockTest, ReadsEachFieldFromItsPlace) {
  load();
  const HeroRecord& r = read_;
  auto at = [&](int offset) { return original_[kBase + static_cast<std::size_t>(offset)]; };
  EXPECT_EQ(r.magicPoints, at(45));
  // The file holds the level less one: the byte here is 22, so the level reads 23.
  EXPECT_EQ(r.level, at(49) + 1);
  EXPECT_EQ(r.skillPoints, at(57));
  EXPECT_EQ(r.life, at(61));
  EXPECT_EQ(r.dexterity, at(85));
  EXPECT_EQ(r.drive, at(89));
  EXPECT_EQ(r.spellResist, at(93));
  EXPECT_EQ(r.fireResist, at(97));
  EXPECT_EQ(r.shockResist, at(101));
  EXPECT_EQ(r.currentDrive, at(133));
  EXPECT_EQ(r.currentDexterity, at(137));
  const auto byte = [&](int offset) { return std::uint32_t{at(offset)}; };
  EXPECT_EQ(r.experience,
            static_cast<std::int32_t>(byte(53) | byte(54) << 8 | byte(55) << 16 | byte(56) << 24));
  // The bytes at +43 are 0xEC 0xF3, not the granted mark, and read as 0.
  EXPECT_EQ(r.talent, 0);
}

TEST_F(HeroBlockTest, HighBytesReadUnsignedAndLevelBoundsRoundTrip) {
  // As a signed byte this would read -128.
  original_[kBase + 61] = 0x80;
  original_[kBase + 49] = 255;
  test::writeFile("save.sav", original_);
  load();
  EXPECT_EQ(read_.life, 128);
  EXPECT_EQ(read_.level, 256);
  store();
  EXPECT_EQ(byteAt(49), 255);
  original_[kBase + 49] = 0;
  test::writeFile("save.sav", original_);
  load();
  EXPECT_EQ(read_.level, 1);
  store();
  EXPECT_EQ(byteAt(49), 0);
}

TEST_F(HeroBlockTest, UnchangedWriteChangesNothingUntilTheTalentIsGranted) {
  load();
  EXPECT_TRUE(store().empty());
  EXPECT_TRUE(changedOffsets().empty());
  edited_.talent = kTalentGranted;
  const ChangeList changes = store();
  EXPECT_EQ(changedOffsets(), (std::vector<int>{43, 44, 143, 144}));
  const Bytes granted = {0x96, 0x42};
  ASSERT_EQ(changes.size(), 2u);
  for (const ByteChange& change : changes) {
    EXPECT_EQ(change.field, "talent");
    EXPECT_EQ(change.after, granted);
  }
  EXPECT_EQ(changes[0].offset, kBase + 43);
  EXPECT_EQ(changes[0].before, (Bytes{original_[kBase + 43], original_[kBase + 44]}));
  EXPECT_EQ(changes[1].offset, kBase + 143);
}

TEST_F(HeroBlockTest, ChangesNameEachPlaceWithItsBytesBeforeAndAfter) {
  load();
  edited_.life = edited_.currentLife = 200;
  edited_.experience = read_.experience + 1;
  const ChangeList changes = store();
  std::vector<std::string> fields;
  for (const ByteChange& change : changes) fields.push_back(change.field);
  // File order, +53 before +61, although life was edited first.
  EXPECT_EQ(fields, (std::vector<std::string>{"experience", "life", "current_life"}));
  EXPECT_EQ(
      changes[1],
      (ByteChange{kBase + 61, "life", {original_[kBase + 61]}, {200}, original_[kBase + 61], 200}));
  EXPECT_EQ(changes[0].valueAfter, read_.experience + 1);
  EXPECT_EQ(changes[0].before.size(), 4u);
  // Counts bytes that differ, not bytes covered: experience spans four, but its low byte goes from
  // 50 to 51 without a carry, so it adds one to the two life bytes.
  EXPECT_EQ(changedByteCount(changes), 3u);
}

TEST_F(HeroBlockTest, StoresLowEightBitsAndWholeExperience) {
  load();
  // 300 is 256 + 44, so 44 is stored; 256 leaves 0 and -1 leaves 255.
  edited_.life = 300;
  edited_.wisdom = 256;
  edited_.morale = -1;
  edited_.experience = -1;
  store();
  EXPECT_EQ(byteAt(61), 44);
  EXPECT_EQ(byteAt(65), 0);
  EXPECT_EQ(byteAt(69), 255);
  for (int k = 53; k < 57; ++k) EXPECT_EQ(byteAt(k), 0xFF);
}

TEST_F(HeroBlockTest, DexterityAndDriveLieCrosswiseInTheCurrentValues) {
  load();
  // Different values for the two, so that a swapped pair of places would show.
  edited_.dexterity = edited_.currentDexterity = 1;
  edited_.drive = edited_.currentDrive = 2;
  store();
  EXPECT_EQ(changedOffsets(), (std::vector<int>{85, 89, 133, 137}));
  EXPECT_EQ(byteAt(85), 1);
  EXPECT_EQ(byteAt(137), 1);
  EXPECT_EQ(byteAt(89), 2);
  EXPECT_EQ(byteAt(133), 2);
}

TEST_F(HeroBlockTest, BlockPastTheEndReadsZeroAndNeverGrowsTheFile) {
  original_.resize(kBase + 90);  // ends after +89: drv is inside, sr is not
  test::writeFile("save.sav", original_);
  load();
  EXPECT_EQ(read_.drive, original_[kBase + 89]);
  EXPECT_EQ(read_.spellResist, 0);
  EXPECT_EQ(read_.currentDexterity, 0);
  edited_.life = 9;
  store();
  // Padding the block to its full size would make the file 245 bytes long instead of 190.
  EXPECT_EQ(test::readFile("save.sav").size(), original_.size());
  EXPECT_EQ(byteAt(61), 9);
}

}  // namespace
}  // namespace dm
