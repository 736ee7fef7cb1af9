/*
 * Checks how the header of a save becomes the title listed for its slot. The tests write small
 * files with a count byte and title bytes, and probeSlot() returns the converted title and notes
 * in SlotCatalogue whether the slot is present. A present save can have an empty title, so
 * slotPresent() is needed to tell it from an empty slot.
 */
#include "core/savefile/slot_catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/fixtures.h"
#include "support/platform.h"

namespace dm {
namespace {

using test::Bytes;

// A save header with count byte n at 24 and the title bytes from 28.
Bytes saveWithTitle(std::uint8_t n, const Bytes& title, std::size_t size = 64) {
  // The filler 0x11 passes the conversion, so a read beyond the title would show in the result.
  // The count n need not agree with the title's length.
  Bytes bytes(std::max(size, 28 + title.size()), 0x11);
  bytes[24] = n;
  std::copy(title.begin(), title.end(), bytes.begin() + 28);
  return bytes;
}

// 0xC0 to 0xEF move down by 0x40 and 0xF0 to 0xFF by 0x10, so 0xEF gives 0xAF but 0xF0 gives 0xE0.
// Between 0xA0 and 0xBF only 0xA8 and 0xB8 are kept. A dropped byte gives an empty string, a zero
// byte a string of length one.
TEST(TitleCharacter, ConvertsCodePage1251To866) {
  const struct {
    std::uint8_t in;
    std::string out;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x41, "A"},
      {0x9F, "\x9F"},
      {0xC0, "\x80"},
      {0xDF, "\x9F"},
      {0xE0, "\xA0"},
      {0xEF, "\xAF"},
      {0xF0, "\xE0"},
      {0xFF, "\xEF"},
      {0xA8, "\xF0"},
      {0xB8, "\xF1"},
      {0xA0, ""},
      {0xA7, ""},
      {0xA9, ""},
      {0xB7, ""},
      {0xB9, ""},
      {0xBF, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(titleCharacter(c.in), c.out) << int{c.in};
}

class ProbeSlotTest : public ::testing::Test {
 protected:
  std::string probe(int slot = 1) { return probeSlot(systemFileSystem(), table_, slot, slots_); }

  test::ScratchDir dir_;
  TextTable table_ = test::sampleTable();
  SlotCatalogue slots_;
};

TEST_F(ProbeSlotTest, MissingFileIsAnEmptySlot) {
  EXPECT_EQ(probe(3), "empty slot");
  EXPECT_FALSE(slots_.slotPresent(3));
}

TEST_F(ProbeSlotTest, DirectoryIsAnEmptySlot) {
  std::filesystem::create_directory("save0.sav");
  EXPECT_EQ(probe(), "empty slot");
  EXPECT_FALSE(slots_.slotPresent(1));
}

// The last name is save0.sav, a zero byte and an x; a call that stops at the zero would open the
// real file and return "AB".
TEST_F(ProbeSlotTest, NamesThatLeadElsewhereAreEmptySlots) {
  std::filesystem::create_directory("sub");
  test::writeFile("sub/save0.sav", saveWithTitle(3, {'A', 'B'}));
  test::writeFile("save0.sav", saveWithTitle(3, {'A', 'B'}));
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("sub/save0.sav"),
        std::string("../save0.sav"), std::string("save0.sav\0x", 11)}) {
    table_.slotFiles[0] = name;
    EXPECT_EQ(probe(), "empty slot") << name;
    EXPECT_FALSE(slots_.slotPresent(1));
  }
}

TEST_F(ProbeSlotTest, ReadsExactlyTheCountedTitleBytes) {
  // Count 3 covers two title bytes; the byte at 30 is not part of the title.
  test::writeFile("save0.sav", saveWithTitle(3, {'A', 'B', 'C'}));
  EXPECT_EQ(probe(), "AB");
  EXPECT_TRUE(slots_.slotPresent(1));
}

// The title is one shorter than the count, and a count of 0 must not turn into a length of -1.
TEST_F(ProbeSlotTest, CountsZeroAndOneGiveAnEmptyTitle) {
  for (const std::uint8_t n : {std::uint8_t{0}, std::uint8_t{1}}) {
    test::writeFile("save0.sav", saveWithTitle(n, {'A'}));
    EXPECT_EQ(probe(), "");
    EXPECT_TRUE(slots_.slotPresent(1));
  }
}

// The file holds a 255th x, which a length taken straight from the count would include.
TEST_F(ProbeSlotTest, LongestTitleHas254Characters) {
  test::writeFile("save0.sav", saveWithTitle(255, Bytes(255, 'x')));
  EXPECT_EQ(probe(), std::string(254, 'x'));
}

TEST_F(ProbeSlotTest, DroppedBytesCanLeaveAnEmptyTitleOfAPresentSlot) {
  test::writeFile("save0.sav", saveWithTitle(4, {0xA0, 0xB7, 0xBF}));
  EXPECT_EQ(probe(), "");
  EXPECT_TRUE(slots_.slotPresent(1));
}

// Ten bytes end before the count at 24. In the second file the count asks for nine bytes, but only
// 28 to 30 exist.
TEST_F(ProbeSlotTest, ShortFilesGiveWhatTheyHold) {
  test::writeFile("save0.sav", Bytes(10, 0x41));
  EXPECT_EQ(probe(), "");
  EXPECT_TRUE(slots_.slotPresent(1));
  Bytes cut = saveWithTitle(10, {'H', 'E', 'L', 'L', 'O'});
  cut.resize(31);  // ends inside the title
  test::writeFile("save0.sav", cut);
  EXPECT_EQ(probe(), "HEL");
}

TEST_F(ProbeSlotTest, ReadOnlyFileIsListedAndProbingTwiceGivesTheSame) {
  test::writeFile("save0.sav", saveWithTitle(3, {0xC0, 0xFF}));
  ::chmod("save0.sav", 0444);
  EXPECT_EQ(probe(), "\x80\xEF");
  EXPECT_EQ(probe(), "\x80\xEF");
  EXPECT_TRUE(slots_.slotPresent(1));
}

TEST_F(ProbeSlotTest, UnreadableFileIsAnEmptySlot) {
  if (test::runsAsRoot()) GTEST_SKIP() << "root reads every file";
  test::writeFile("save0.sav", saveWithTitle(3, {'A', 'B'}));
  ::chmod("save0.sav", 0);
  EXPECT_EQ(probe(), "empty slot");
  EXPECT_FALSE(slots_.slotPresent(1));
}

}  // namespace
}  // namespace dm
