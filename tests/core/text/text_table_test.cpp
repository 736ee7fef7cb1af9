/*
 * Checks the fixed byte layout of the text tables. A text is stored as a length byte followed by
 * room for its full capacity, so each field keeps its offset whatever its text. Decoding and
 * encoding both limit a text to that capacity, and a language file is two such tables back to
 * back.
 */
#include "core/text/text_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/text/language_file.h"
#include "support/fixtures.h"

namespace dm {
namespace {

using TableBytes = std::array<std::uint8_t, kTextTableSize>;
using Text = std::function<const std::string&(const TextTable&)>;

// A hero name takes 1 + 12 = 13 bytes, so the length byte of name[2] is at 28 + 13 = 41. A length
// of 200 there must still give 12 characters and not run on into the following names.
TEST(TextTable, DecodeTakesALengthByteAboveTheCapacityAsTheCapacity) {
  struct Case {
    const char* field;
    std::size_t offset;  // of the length byte
    std::uint8_t length;
    Text text;
    std::size_t expected;
  };
  const Case cases[] = {{"name[2] (capacity 12)", 28 + 13, 200,
                         [](const TextTable& t) -> auto& {return t.heroNames[1];
}
, 12
}  // namespace
, {"name[2] at its capacity", 28 + 13, 12, [](const TextTable& t) -> auto& {return t.heroNames[1];
}  // namespace dm
, 12
}
, {"ver (capacity 80)", 1014, 81, [](const TextTable& t) -> auto& {return t.versionLine;
}
, 80
}
, {"saves[8] (capacity 9)", 2634 + 70, 255, [](const TextTable& t) -> auto& {return t.slotFiles[7];
}
, 9
}
, {"warning[3], the last field", 3650 + 162, 255,
   [](const TextTable& t) -> auto& {return t.warningLines[2];
}
, 80
}
,
}
;
for (const Case& c : cases) {
  TableBytes bytes{};
  // With the same letter everywhere, reading past a capacity shows up as a text that is too long.
  std::fill(bytes.begin(), bytes.end(), 'x');
  bytes[c.offset] = c.length;
  const TextTable table = decodeTextTable(bytes);
  EXPECT_EQ(c.text(table), std::string(c.expected, 'x')) << c.field;
}
}

// The first marker takes 1 + 80 = 81 bytes, so the second one's length byte is at 528 + 81 = 609
// and its text starts at 610.
TEST(TextTable, TheTwoMarkersLieBackToBack) {
  TableBytes bytes{};
  bytes[528] = 2;
  bytes[529] = 'h';
  bytes[530] = 'm';
  bytes[528 + 81] = 1;
  bytes[528 + 82] = '$';
  const TextTable table = decodeTextTable(bytes);
  EXPECT_EQ(table.heroMarker, "hm");
  EXPECT_EQ(table.moneyMarker, "$");
}

// "Rowan" fills 29 to 33, and the rest of its room, 34 to 40, must be zero. The cut name stores
// length 12, not 15, so a reader of the length byte stays inside the field.
TEST(TextTable, EncodeWritesZerosBehindEachTextAndCutsAtTheCapacity) {
  TextTable table = test::sampleTable();
  table.heroNames[0] = "Rowan";
  table.heroNames[1] = "ABCDEFGHIJKLMNO";  // 15 for a capacity of 12
  const TableBytes bytes = encodeTextTable(table);

  EXPECT_EQ(bytes[28], 5);
  EXPECT_EQ(std::string(bytes.begin() + 29, bytes.begin() + 34), "Rowan");
  EXPECT_TRUE(std::all_of(bytes.begin() + 34, bytes.begin() + 41, [](auto b) { return b == 0; }));
  EXPECT_EQ(bytes[41], 12);
  EXPECT_EQ(std::string(bytes.begin() + 42, bytes.begin() + 54), "ABCDEFGHIJKL");
  EXPECT_EQ(bytes[54], 5);  // name[3], "Hero3", follows at once
  EXPECT_EQ(bytes[55], 'H');
}

// The negative numbers check that signs survive the round trip, -32768 being the lowest 16-bit
// value. The final comparison also needs each sample text to fit its capacity, since a cut text
// would come back different.
TEST(TextTable, FileHoldsTheRussianTableFirstAndDecodesToWhatWasEncoded) {
  LanguageFile file{test::sampleTable(), test::sampleTable()};
  file.russian.editorTitle = "\x90\xe3\xe1";  // Рус in code page 866
  file.russian.levelThresholds[12] = -1;
  file.english.editorTitle = "Eng";
  file.english.pointsPerLevel[0] = -32768;

  const auto bytes = encodeLanguageFile(file);
  // Asserted before the fixed offsets are used, so a wrong size ends the test here. 1176 is the
  // length byte of editorTitle, hence the + 1 for its first character.
  ASSERT_EQ(bytes.size(), kLanguageFileSize);
  EXPECT_EQ(bytes[1176 + 1], 0x90);
  EXPECT_EQ(bytes[kTextTableSize + 1176 + 1], 'E');
  EXPECT_EQ(decodeLanguageFile(std::span<const std::uint8_t, kLanguageFileSize>(bytes)), file);
}

}  // namespace
}  // namespace dm
