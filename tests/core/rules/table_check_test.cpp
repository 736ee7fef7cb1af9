/*
 * Checks how breaches of a text table's rules are worded, ordered and graded. Each test starts
 * from the sample table, spoils a few fields and looks at the lines that come back. Encoded bytes
 * go through rawTableBreaches or checkTable, which adds a severity, and decoded tables go through
 * tableBreaches. Fields are numbered from 1 in the messages, so levelThresholds[4] is reported as
 * lcap[5].
 */
#include "core/rules/table_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/fixtures.h"

namespace dm {
namespace {

TEST(TableCheck, BreachesNameTheFieldOneLineEach) {
  std::array<std::uint8_t, kTextTableSize> bytes = encodeTextTable(test::sampleTable());
  EXPECT_TRUE(rawTableBreaches(bytes, "ru").empty());

  bytes[2714 + 16] = bytes[2714 + 12];  // lcap[5] = lcap[4]
  bytes[2714 + 17] = bytes[2714 + 13];
  // Entries of saves lie 10 bytes apart, so the third starts at 2634 + 20. Its length byte comes
  // first, which puts the digit, the fifth character, at + 5.
  bytes[2634 + 20 + 5] = '9';  // saves[3] = "save9.sav"
  // A warning takes 81 bytes, one for the length and 80 for the text, so a length of 81 is one too
  // many.
  bytes[3650 + 81] = 81;       // warning[2]'s length byte
  const auto breaches = rawTableBreaches(bytes, "ru");

  ASSERT_EQ(breaches.size(), 3U);
  for (const char* field : {"ru.warning[2]: ", "ru.lcap[5]: ", "ru.saves[3]: "}) {
    EXPECT_EQ(std::count_if(breaches.begin(), breaches.end(),
                            [&](const std::string& line) { return line.starts_with(field); }),
              1)
        << field;
  }
}

// The breaches are errors; a hero count the menu keeps within 0 to 13 and a
// text longer than its room leave the saves safe, and are warnings.
TEST(TableCheck, BreachesAreErrorsAndWhatLeavesTheSavesSafeAreWarnings) {
  TextTable table = test::sampleTable();
  EXPECT_TRUE(checkTable(encodeTextTable(table), "en").empty());

  table.heroCount = 14;
  table.levelThresholds[4] = 0;
  table.pressAKey = std::string(23, 'k');
  const auto findings = checkTable(encodeTextTable(table), "en");
  ASSERT_EQ(findings.size(), 3U);
  EXPECT_EQ(findings[0].severity, Severity::kError);
  EXPECT_TRUE(findings[0].text.starts_with("en.lcap[5]: ")) << findings[0].text;
  EXPECT_EQ(findings[1].severity, Severity::kWarning);
  EXPECT_EQ(findings[1].text, "en.hn: 14 is outside 0 to 13; the hero menu lists 13 heroes");
  EXPECT_EQ(findings[2].severity, Severity::kWarning);
  EXPECT_TRUE(findings[2].text.starts_with("en.plssel: 23 characters, 22 fit")) << findings[2].text;

  table = test::sampleTable();
  table.heroCount = -1;
  EXPECT_EQ(checkTable(encodeTextTable(table), "ru")[0].text,
            "ru.hn: -1 is outside 0 to 13; the hero menu lists 0 heroes");
}

TEST(TableCheck, BreachesOfADecodedTableIncludeTextsOverTheirCapacity) {
  TextTable table = test::sampleTable();
  // The label goes in as a decoded string, so its full length of 26 reaches the check.
  table.parameterLabels[2] = std::string(26, 'p');
  table.levelThresholds[12] = table.levelThresholds[0];
  const auto breaches = tableBreaches(table, "en");
  ASSERT_EQ(breaches.size(), 2U);
  EXPECT_TRUE(breaches[0].starts_with("en.lcap[13]: ")) << breaches[0];
  EXPECT_EQ(breaches[1], "en.param[3]: length 26 is over the capacity 25");
}

TEST(TableCheck, MarkersAreNamedByTheirPlaceInTheField) {
  TextTable table = test::sampleTable();
  table.moneyMarker = std::string(81, 'm');
  EXPECT_EQ(tableBreaches(table, "ru"),
            std::vector<std::string>{"ru.marker[2]: length 81 is over the capacity 80"});
}

}  // namespace
}  // namespace dm
