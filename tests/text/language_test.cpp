/*
 * Pins the binary layout of a language table by going both ways between its bytes and its decoded
 * form. Texts are stored as a length byte followed by a fixed number of places, so the tests set
 * single bytes at computed offsets and look at what decoding, encoding and the two breach checks
 * make of them. A language file is two such tables, one behind the other.
 */
#include "text/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/fixtures.h"

namespace dm {
namespace {

using Table = std::array<std::uint8_t, kTableSize>;

TEST(LanguageTable, DecodeTakesALengthByteAboveTheCapacityAsTheCapacity) {
  struct Case {
    const char* field;
    std::size_t offset;  // of the length byte
    std::uint8_t length;
    std::function<const std::string&(const Ls&)> text;
    std::size_t expected;
  };
  const Case cases[] = {
      {"name[2] (capacity 12)", 28 + 13, 200, [](const Ls& t) -> auto& {return t.name[1];
}
, 12
}  // namespace
, {"name[2] at its capacity", 28 + 13, 12, [](const Ls& t) -> auto& {return t.name[1];
}  // namespace dm
, 12
}
, {"ver (capacity 80)", 1014, 81, [](const Ls& t) -> auto& {return t.ver;
}
, 80
}
, {"saves[8] (capacity 9)", 2634 + 70, 255, [](const Ls& t) -> auto& {return t.saves[7];
}
, 9
}
, {"warning[3], the last field", 3650 + 162, 255, [](const Ls& t) -> auto& {return t.warning[2];
}
, 80
}
,
}
;
for (const Case& c : cases) {
  Table bytes{};
  // With every byte an 'x', a decoded text can differ from the expected one in its length only.
  std::fill(bytes.begin(), bytes.end(), 'x');
  bytes[c.offset] = c.length;
  const Ls table = decodeTable(bytes);
  EXPECT_EQ(c.text(table), std::string(c.expected, 'x')) << c.field;
}
}

TEST(LanguageTable, EncodeWritesZerosBehindEachTextAndCutsAtTheCapacity) {
  Ls table = test::sampleTable();
  table.name[0] = "Rowan";
  table.name[1] = "ABCDEFGHIJKLMNO";  // 15 for a capacity of 12
  const Table bytes = encodeTable(table);

  // An entry takes 13 bytes, the length and 12 places: "Rowan" fills 29 to 33, zeros fill 34 to
  // 40, and the next length stands at 41.
  EXPECT_EQ(bytes[28], 5);
  EXPECT_EQ(std::string(bytes.begin() + 29, bytes.begin() + 34), "Rowan");
  EXPECT_TRUE(std::all_of(bytes.begin() + 34, bytes.begin() + 41, [](auto b) { return b == 0; }));
  EXPECT_EQ(bytes[41], 12);
  EXPECT_EQ(std::string(bytes.begin() + 42, bytes.begin() + 54), "ABCDEFGHIJKL");
  EXPECT_EQ(bytes[54], 5);  // name[3], "Hero3", follows at once
  EXPECT_EQ(bytes[55], 'H');
}

TEST(LanguageTable, FileHoldsTheRussianTableFirstAndDecodesToWhatWasEncoded) {
  Langdat langdat{test::sampleTable(), test::sampleTable()};
  langdat.ru.title = "\x90\xe3\xe1";  // Рус in code page 866
  // Negative numbers in both tables show that the sign survives the round trip.
  langdat.ru.lcap[12] = -1;
  langdat.en.title = "Eng";
  langdat.en.spts[0] = -32768;

  const auto bytes = encodeLanguageFile(langdat);
  ASSERT_EQ(bytes.size(), kLanguageFileSize);
  // Byte 1176 is the title's length, so its first character is one further on.
  EXPECT_EQ(bytes[1176 + 1], 0x90);
  EXPECT_EQ(bytes[kTableSize + 1176 + 1], 'E');
  EXPECT_EQ(decodeLanguageFile(bytes), langdat);
}

TEST(LanguageTable, BreachesNameTheFieldOneLineEach) {
  Table bytes = encodeTable(test::sampleTable());
  EXPECT_TRUE(rawTableBreaches(bytes, "ru").empty());

  bytes[0] = 14;                        // hn
  bytes[2714 + 16] = bytes[2714 + 12];  // lcap[5] = lcap[4]
  bytes[2714 + 17] = bytes[2714 + 13];
  // Entries of saves are 10 bytes long, so 2634 + 20 is the third one's length byte and 5 more
  // reaches the digit behind "save".
  bytes[2634 + 20 + 5] = '9';  // saves[3] = "save9.sav"
  bytes[3650 + 81] = 81;       // warning[2]'s length byte
  const auto breaches = rawTableBreaches(bytes, "ru");

  ASSERT_EQ(breaches.size(), 4U);
  for (const char* field : {"ru.warning[2]: ", "ru.hn: ", "ru.lcap[5]: ", "ru.saves[3]: "}) {
    EXPECT_EQ(std::count_if(breaches.begin(), breaches.end(),
                            [&](const std::string& line) { return line.starts_with(field); }),
              1)
        << field;
  }
}

TEST(LanguageTable, BreachesOfADecodedTableIncludeTextsOverTheirCapacity) {
  Ls table = test::sampleTable();
  table.param[2] = std::string(26, 'p');
  // Thresholds have to rise, and repeating the first one in the last place breaks that. Messages
  // count from 1, hence lcap[13] for index 12.
  table.lcap[12] = table.lcap[0];
  const auto breaches = tableBreaches(table, "en");
  ASSERT_EQ(breaches.size(), 2U);
  EXPECT_TRUE(breaches[0].starts_with("en.lcap[13]: ")) << breaches[0];
  EXPECT_EQ(breaches[1], "en.param[3]: length 26 is over the capacity 25");
}

}  // namespace
}  // namespace dm
