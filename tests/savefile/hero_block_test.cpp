/*
 * Checks how a hero's block is read from a save and written back, with getdata and putdata working
 * on a file in a scratch directory. SetUp writes patterned bytes; load fills crecord and
 * newcrecord from the block at kBase, a test may change newcrecord, and store writes it back.
 * Offsets in the tests count from that base. Results are compared with original_, so a test that
 * alters original_ has to write it to save.sav again before it loads.
 */
#include "savefile/hero_block.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace dm {
namespace {

using test::Bytes;

constexpr std::int32_t kBase = 100;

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
  void load() { getdata(posixFileSystem(), "save.sav", kBase, block_); }
  void store() { putdata(posixFileSystem(), "save.sav", kBase, block_); }
  // The offsets from the base at which the file now differs from the original.
  std::vector<int> changedOffsets() const {
    const Bytes now = test::readFile("save.sav");
    std::vector<int> changed;
    for (std::size_t k = 0; k < now.size(); ++k) {
      // A write in front of the block comes out as a negative offset: position 98 gives -2.
      if (now[k] != original_[k]) changed.push_back(static_cast<int>(k) - kBase);
    }
    return changed;
  }
  std::uint8_t byteAt(int offset) const { return test::readFile("save.sav")[kBase + offset]; }

  test::ScratchDir dir_;
  Bytes original_ = patterned(400);
  HeroBlock block_;
};

TEST_F(HeroBlockTest, LayoutReadsTwentySixBytesAndWritesThirty) {
  int readPlaces = 0, readBytes = 0, writeBytes = 0;
  // Two places are written but not read, hence 25 against 23: the two-byte per values at 43 and
  // 143, which also make the 4 bytes between 26 and 30.
  for (const BlockPlace& place : heroBlockLayout()) {
    readPlaces += place.read ? 1 : 0;
    readBytes += place.read ? place.width : 0;
    writeBytes += place.width;
  }
  EXPECT_EQ(readPlaces, 23);
  EXPECT_EQ(readBytes, 26);
  EXPECT_EQ(heroBlockLayout().size(), 25u);
  EXPECT_EQ(writeBytes, 30);
}

TEST_F(HeroBlockTest, ReadsEachFieldFromItsPlace) {
  load();
  const Crec& r = block_.crecord;
  auto at = [&](int offset) { return original_[kBase + offset]; };
  EXPECT_EQ(r.mp, at(45));
  EXPECT_EQ(r.lev, at(49) + 1);
  EXPECT_EQ(r.pts, at(57));
  EXPECT_EQ(r.life, at(61));
  EXPECT_EQ(r.dex, at(85));
  EXPECT_EQ(r.drv, at(89));
  EXPECT_EQ(r.sr, at(93));
  EXPECT_EQ(r.fr, at(97));
  EXPECT_EQ(r.er, at(101));
  EXPECT_EQ(r.cdrv, at(133));
  EXPECT_EQ(r.cdex, at(137));
  // Lowest byte first. The top byte is made unsigned before the shift, since a value of 128 or
  // more shifted by 24 does not fit a signed int.
  EXPECT_EQ(r.exp, static_cast<std::int32_t>(at(53) | at(54) << 8 | at(55) << 16 |
                                             static_cast<std::uint32_t>(at(56)) << 24));
  EXPECT_EQ(r.per, 0);
  EXPECT_EQ(block_.newcrecord, block_.crecord);
}

TEST_F(HeroBlockTest, HighBytesReadUnsignedAndLevelBoundsRoundTrip) {
  // Read as signed, 0x80 would give -128. The level is stored less one, so byte 255 stands for
  // level 256 and byte 0 for level 1.
  original_[kBase + 61] = 0x80;
  original_[kBase + 49] = 255;
  test::writeFile("save.sav", original_);
  load();
  EXPECT_EQ(block_.crecord.life, 128);
  EXPECT_EQ(block_.crecord.lev, 256);
  store();
  EXPECT_EQ(byteAt(49), 255);
  original_[kBase + 49] = 0;
  test::writeFile("save.sav", original_);
  load();
  EXPECT_EQ(block_.crecord.lev, 1);
  store();
  EXPECT_EQ(byteAt(49), 0);
}

TEST_F(HeroBlockTest, UnchangedWriteChangesOnlyThePerBytes) {
  load();
  store();
  // The pattern is nonzero at these four offsets, so the zeros of a per that load did not read
  // show up as changes.
  EXPECT_EQ(changedOffsets(), (std::vector<int>{43, 44, 143, 144}));
  EXPECT_EQ(byteAt(43), 0);
  EXPECT_EQ(byteAt(144), 0);
  block_.crecord.per = block_.newcrecord.per = kPerOn;
  store();
  EXPECT_EQ(byteAt(43), 0x96);
  EXPECT_EQ(byteAt(44), 0x42);
  EXPECT_EQ(byteAt(143), 0x96);
  EXPECT_EQ(byteAt(144), 0x42);
}

TEST_F(HeroBlockTest, StoresLowEightBitsAndWholeExperience) {
  load();
  block_.newcrecord.life = 300;
  block_.newcrecord.wis = 256;
  block_.newcrecord.mor = -1;
  block_.newcrecord.exp = -1;
  store();
  // 300 - 256 = 44, 256 leaves 0 and -1 leaves 255; experience keeps all four bytes.
  EXPECT_EQ(byteAt(61), 44);
  EXPECT_EQ(byteAt(65), 0);
  EXPECT_EQ(byteAt(69), 255);
  for (int k = 53; k < 57; ++k) EXPECT_EQ(byteAt(k), 0xFF);
}

TEST_F(HeroBlockTest, DexterityAndDriveLieCrosswiseInTheCurrentValues) {
  load();
  block_.newcrecord.dex = block_.newcrecord.cdex = 1;
  block_.newcrecord.drv = block_.newcrecord.cdrv = 2;
  store();
  // Dexterity comes first at 85 and drive at 89, but the current values have drive first, at 133,
  // and dexterity at 137.
  EXPECT_EQ(changedOffsets(), (std::vector<int>{43, 44, 85, 89, 133, 137, 143, 144}));
  EXPECT_EQ(byteAt(85), 1);
  EXPECT_EQ(byteAt(137), 1);
  EXPECT_EQ(byteAt(89), 2);
  EXPECT_EQ(byteAt(133), 2);
}

TEST_F(HeroBlockTest, BlockPastTheEndReadsZeroAndNeverGrowsTheFile) {
  original_.resize(kBase + 90);  // ends after +89: drv is inside, sr is not
  test::writeFile("save.sav", original_);
  block_.crecord.sr = 77;  // what an earlier hero left must not show through
  load();
  EXPECT_EQ(block_.crecord.drv, original_[kBase + 89]);
  EXPECT_EQ(block_.crecord.sr, 0);
  EXPECT_EQ(block_.crecord.cdex, 0);
  block_.newcrecord.life = 9;
  store();
  EXPECT_EQ(test::readFile("save.sav").size(), original_.size());
  EXPECT_EQ(byteAt(61), 9);
}

}  // namespace
}  // namespace dm
