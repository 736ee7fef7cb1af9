#include "demo/demo_saves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "support/fixtures.h"
#include "text/cp866.h"
#include "text/language.h"

namespace dm {
namespace {

using test::Bytes;

Ls demoTable() { return decodeLanguageFile(test::readFile(DM_LANGUAGE_DAT)).en; }

std::string key(const Ls& table, int hero) {
  return table.id[static_cast<std::size_t>(hero - 1)] + table.marker[0];
}

bool matches(const Bytes& bytes, std::size_t at, std::string_view what) {
  if (at + what.size() > bytes.size()) return false;
  for (std::size_t k = 0; k < what.size(); ++k) {
    if (bytes[at + k] != static_cast<std::uint8_t>(what[k])) return false;
  }
  return true;
}

// The lead hero scan: backwards from 30 bytes before the end.
std::optional<std::size_t> scanBack(const Bytes& bytes, std::string_view what) {
  for (auto at = static_cast<std::ptrdiff_t>(bytes.size()) - 30; at >= 0; --at) {
    if (matches(bytes, static_cast<std::size_t>(at), what)) return static_cast<std::size_t>(at);
  }
  return std::nullopt;
}

std::optional<std::size_t> scanForward(const Bytes& bytes, std::string_view what,
                                       std::size_t from) {
  for (std::size_t at = from; at + what.size() <= bytes.size(); ++at) {
    if (matches(bytes, at, what)) return at;
  }
  return std::nullopt;
}

std::uint32_t le32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool present(const DemoSave& save, int hero) {
  return std::find(save.heroes.begin(), save.heroes.end(), hero) != save.heroes.end();
}

class DemoSaves : public ::testing::Test {
 protected:
  Ls table = demoTable();
  std::vector<DemoSave> saves = makeDemoSaves(table);
};

TEST_F(DemoSaves, TheDemoFolderHoldsTheLanguageFileAndTheSavesAsMade) {
  const std::filesystem::path folder = DM_DEMO_DIR;
  EXPECT_EQ(test::readFile((folder / "language.dat").string()), test::readFile(DM_LANGUAGE_DAT));
  EXPECT_GE(saves.size(), 5U);
  for (const DemoSave& save : saves) {
    EXPECT_EQ(test::readFile((folder / save.file).string()), save.bytes) << save.file;
  }
  EXPECT_FALSE(emptyDemoSlots().empty());
  for (const std::string& empty : emptyDemoSlots()) {
    EXPECT_FALSE(std::filesystem::exists(folder / empty)) << empty;
  }
}

TEST_F(DemoSaves, TitlesStandInCodePage1251BehindTheirCount) {
  bool russian = false;
  for (const DemoSave& save : saves) {
    ASSERT_GT(save.bytes.size(), 11000U) << save.file;
    const std::size_t count = save.bytes[24];
    ASSERT_GE(count, 2U) << save.file;
    // The slot catalogue's conversion to code page 866.
    std::string shown;
    for (std::size_t at = 28; at < 27 + count; ++at) {
      const std::uint8_t b = save.bytes[at];
      if (b >= 0xC0) russian = true;
      if (b < 0xA0) shown.push_back(static_cast<char>(b));
      if (b == 0xA8 || b == 0xB8) shown.push_back(b == 0xA8 ? '\xf0' : '\xf1');
      if (b >= 0xC0) shown.push_back(static_cast<char>(b >= 0xF0 ? b - 16 : b - 64));
    }
    EXPECT_EQ(cp866ToUtf8(shown), save.title) << save.file;
  }
  EXPECT_TRUE(russian);
  EXPECT_EQ(utf8ToCp1251("AЁёАя"), "A\xa8\xb8\xc0\xff");
}

TEST_F(DemoSaves, TheSearchesFindEveryHeroPresentAndNoOther) {
  bool someMissing = false;
  for (const DemoSave& save : saves) {
    const Bytes& bytes = save.bytes;
    const auto lead = scanBack(bytes, key(table, 1));
    ASSERT_TRUE(lead.has_value()) << save.file;
    EXPECT_EQ(scanForward(bytes, key(table, 1), 0), lead) << "the lead hero's key occurs twice";

    // Heroes chosen in menu order, with the anchor rule.
    std::size_t anchor = *lead;
    std::size_t previous = *lead;
    for (int hero = 2; hero <= kHeroes; ++hero) {
      const auto found = scanForward(bytes, key(table, hero), anchor + 1);
      EXPECT_EQ(found.has_value(), present(save, hero)) << save.file << " hero " << hero;
      if (!found) {
        someMissing = true;
        continue;
      }
      const std::size_t distance = *found - previous;
      EXPECT_TRUE((distance >= 150 && distance <= 400) || distance >= 1500)
          << save.file << " hero " << hero << " lies " << distance << " bytes after the last";
      if (*found - anchor < 1500) anchor = *found;
      previous = *found;
    }
  }
  EXPECT_TRUE(someMissing);
}

TEST_F(DemoSaves, HeroBlocksHoldPlausibleValues) {
  for (const DemoSave& save : saves) {
    const Bytes& bytes = save.bytes;
    for (int hero : save.heroes) {
      const std::string name = save.file + " hero " + std::to_string(hero);
      const std::size_t base =
          *scanForward(bytes, key(table, hero), 0) + key(table, hero).size() + 6;
      ASSERT_LE(base + 145, bytes.size()) << name;
      const int level = bytes[base + 49] + 1;
      ASSERT_TRUE(level >= 1 && level <= 13) << name;
      const auto exp = static_cast<std::int32_t>(le32(bytes, base + 53));
      EXPECT_GE(exp, level == 1 ? 0 : table.lcap[static_cast<std::size_t>(level - 2)]) << name;
      EXPECT_LT(exp, table.lcap[static_cast<std::size_t>(level - 1)]) << name;
      // Current values, each at most its attribute; cdrv comes before cdex.
      const std::pair<int, int> current[] = {{61, 109}, {65, 113}, {69, 117}, {73, 121},
                                             {77, 125}, {81, 129}, {89, 133}, {85, 137}};
      for (const auto& [attribute, now] : current) {
        EXPECT_GT(bytes[base + attribute], 0) << name << " +" << attribute;
        EXPECT_LE(bytes[base + now], bytes[base + attribute]) << name << " +" << now;
      }
      for (int resistance : {93, 97, 101}) EXPECT_LE(bytes[base + resistance], 100) << name;
      for (int per : {43, 44, 143, 144}) EXPECT_EQ(bytes[base + per], 0) << name;
    }
  }
}

TEST_F(DemoSaves, TheMoneyIsFoundByItsMarkerOrByItsValue) {
  const std::string& marker = table.marker[1];
  int byMarker = 0, byValue = 0;
  for (const DemoSave& save : saves) {
    const Bytes& bytes = save.bytes;
    const std::size_t lead = *scanBack(bytes, key(table, 1));
    const auto m = scanForward(bytes, marker, lead + 1);
    EXPECT_EQ(m.has_value(), save.moneyMarker) << save.file;
    if (m) {
      ++byMarker;
      const std::size_t field = *m + bytes[*m - 8];
      EXPECT_EQ(field, save.balanceAt) << save.file;
      ASSERT_LE(field + 4, bytes.size());
      EXPECT_EQ(static_cast<std::int32_t>(le32(bytes, field)), save.balance) << save.file;
      continue;
    }
    // The search by value: from the end of the marker scan down to 11000.
    ++byValue;
    EXPECT_FALSE(scanForward(bytes, marker, 0).has_value()) << save.file;
    std::optional<std::size_t> found;
    for (std::size_t at = bytes.size() - marker.size(); at >= 11000 && !found; --at) {
      if (le32(bytes, at) == static_cast<std::uint32_t>(save.balance)) found = at;
    }
    EXPECT_EQ(found, save.balanceAt) << save.file;
  }
  EXPECT_GE(byMarker, 1);
  EXPECT_GE(byValue, 1);
}

}  // namespace
}  // namespace dm
