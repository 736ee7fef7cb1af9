/*
 * Checks the demo saves that makeDemoSaves builds against the files in the demo folder and against
 * independent reference searches. A RuleState carries the positions found from one search to the
 * next, so the lead hero scan comes first and the later hero or money searches go on with the same
 * state. Each save also states its own title, heroes and balance, and these are what the search
 * results are compared with.
 */
#include "demo/demo_saves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/savefile/slot_catalogue.h"
#include "core/text/cp866.h"
#include "core/text/text_table.h"
#include "support/fixtures.h"
#include "support/reference_searches.h"

namespace dm {
namespace {

using test::Bytes;

TextTable demoTable() { return test::languageFileOf(test::readFile(DM_LANGUAGE_DAT)).english; }

bool present(const DemoSave& save, int hero) {
  return std::find(save.heroes.begin(), save.heroes.end(), hero) != save.heroes.end();
}

// The saves are built from the table, and members are initialised in the order they are declared,
// so table has to stay above saves.
class DemoSaves : public ::testing::Test {
 protected:
  TextTable table = demoTable();
  std::vector<DemoSave> saves = makeDemoSaves(table);
};

TEST_F(DemoSaves, TheDemoFolderHoldsTheLanguageFileAndTheSavesAsMade) {
  const std::filesystem::path folder = DM_DEMO_DIR;
  EXPECT_EQ(test::readFile((folder / "language.dat").string()), test::readFile(DM_LANGUAGE_DAT));
  EXPECT_GE(saves.size(), 5U);
  for (const DemoSave& save : saves) {
    EXPECT_EQ(test::readFile((folder / save.file).string()), save.bytes) << save.file;
  }
  // Without this check an empty list would let the loop below pass without testing anything.
  EXPECT_FALSE(emptyDemoSlots().empty());
  for (const std::string& empty : emptyDemoSlots()) {
    EXPECT_FALSE(std::filesystem::exists(folder / empty)) << empty;
  }
}

TEST_F(DemoSaves, TitlesStandInCodePage1251BehindTheirCount) {
  bool russian = false;
  for (const DemoSave& save : saves) {
    // A fatal check, because the bytes from 24 on are read next.
    ASSERT_GT(save.bytes.size(), 11000U) << save.file;
    const std::size_t count = save.bytes[24];
    ASSERT_GE(count, 2U) << save.file;
    // The slot catalogue's conversion to code page 866.
    std::string shown;
    // The count is one more than the characters: a count of 4 means bytes 28, 29 and 30. The check
    // for at least 2 above therefore demands a title of one character or more.
    for (std::size_t at = 28; at < 27 + count; ++at) {
      // In code page 1251 the letters А to я take 0xC0 to 0xFF. Ё and ё lie below that, at 0xA8
      // and 0xB8, which is why the last check of this test converts them separately.
      if (save.bytes[at] >= 0xC0) russian = true;
      shown += titleCharacter(save.bytes[at]);
    }
    EXPECT_EQ(cp866ToUtf8(shown), save.title) << save.file;
  }
  EXPECT_TRUE(russian);
  EXPECT_EQ(utf8ToCp1251("AЁёАя"), "A\xa8\xb8\xc0\xff");
}

TEST_F(DemoSaves, TheSearchesFindEveryHeroPresentAndNoOther) {
  bool someMissing = false;
  for (const DemoSave& save : saves) {
    // Heroes chosen in menu order, after the lead hero scan.
    test::RuleState run;
    std::vector<std::int64_t> shown;
    test::referenceLeadScan(table, save.bytes, run, shown);
    ASSERT_GT(run.positions[1], 0) << save.file;
    // The lead hero's position is the first reference point. A hero who is not found leaves it
    // unchanged, so a distance is always measured from the last hero found.
    std::int32_t previous = run.positions[1];
    for (int hero = 2; hero <= kHeroes; ++hero) {
      test::referenceFindHero(table, save.bytes, run, hero, shown);
      const std::int32_t found = run.positions[static_cast<std::size_t>(hero)];
      EXPECT_EQ(found > 0, present(save, hero)) << save.file << " hero " << hero;
      if (found <= 0) {
        someMissing = true;
        continue;
      }
      const std::int32_t distance = found - previous;
      // A distance must be either 150 to 400 bytes or at least 1500; 401 to 1499 fails.
      EXPECT_TRUE((distance >= 150 && distance <= 400) || distance >= 1500)
          << save.file << " hero " << hero << " lies " << distance << " bytes after the last";
      previous = found;
    }
    // The lead hero's key occurs once: a search from the start meets it there.
    test::RuleState fresh;
    test::referenceFindHero(table, save.bytes, fresh, 1, shown);
    EXPECT_EQ(fresh.positions[1], run.positions[1]) << save.file;
  }
  EXPECT_TRUE(someMissing);
}

TEST_F(DemoSaves, HeroBlocksHoldPlausibleValues) {
  for (const DemoSave& save : saves) {
    for (int hero : save.heroes) {
      const std::string name = save.file + " hero " + std::to_string(hero);
      test::RuleState run;
      std::vector<std::int64_t> shown;
      test::referenceFindHero(table, save.bytes, run, hero, shown);
      // The hero's values are counted from 6 bytes behind the end of the key, and the next check
      // makes sure that 145 bytes follow before anything is read.
      const std::int64_t base = run.positions[static_cast<std::size_t>(hero)] +
                                std::ssize(test::referenceKey(table, hero)) + 6;
      ASSERT_LE(base + 145, std::ssize(save.bytes)) << name;
      const HeroRecord r = test::referenceReadHero(save.bytes, base, 0);
      // Fatal, since the level picks entries of levelThresholds below.
      ASSERT_TRUE(r.level >= 1 && r.level <= 13) << name;
      const auto level = static_cast<std::size_t>(r.level);
      // A hero of level 3 needs at least levelThresholds[1] and less than levelThresholds[2].
      // Level 1 has no lower entry, so it starts from 0 and the index level - 2 is not evaluated.
      EXPECT_GE(r.experience, level == 1 ? 0 : table.levelThresholds[level - 2]) << name;
      EXPECT_LT(r.experience, table.levelThresholds[level - 1]) << name;
      const std::pair<std::int16_t, std::int16_t> current[] = {
          {r.life, r.currentLife},           {r.wisdom, r.currentWisdom},
          {r.morale, r.currentMorale},       {r.accuracy, r.currentAccuracy},
          {r.strength, r.currentStrength},   {r.reaction, r.currentReaction},
          {r.dexterity, r.currentDexterity}, {r.drive, r.currentDrive}};
      for (const auto& [attribute, now] : current) {
        EXPECT_GT(attribute, 0) << name;
        EXPECT_LE(now, attribute) << name;
      }
      for (const std::int16_t resistance : {r.spellResist, r.shockResist, r.fireResist}) {
        EXPECT_LE(resistance, 100) << name;
      }
      // No talent granted: both of its places hold 0.
      for (const int at : test::kReferenceTalentAt) {
        EXPECT_EQ(test::byteOf(save.bytes, base + at), 0) << name;
        EXPECT_EQ(test::byteOf(save.bytes, base + at + 1), 0) << name;
      }
    }
  }
}

TEST_F(DemoSaves, TheMoneyIsFoundByItsMarkerOrByItsValue) {
  int byMarker = 0, byValue = 0;
  for (const DemoSave& save : saves) {
    test::RuleState run;
    std::vector<std::int64_t> shown;
    test::referenceLeadScan(table, save.bytes, run, shown);
    test::referenceFindMoneyMarker(table, save.bytes, run, shown);
    EXPECT_EQ(run.moneyKnown == 1, save.moneyMarker) << save.file;
    if (run.moneyKnown == 1) {
      ++byMarker;
      EXPECT_EQ(run.positions[14], static_cast<std::int32_t>(save.balanceAt)) << save.file;
      EXPECT_EQ(run.stored, save.balance) << save.file;
      continue;
    }
    // The search by value, from where the marker scan ended.
    ++byValue;
    // The typed balance is what the search by value looks for. It uses the same run as the marker
    // scan, because a fresh one would lose the place where that scan ended.
    run.typed = save.balance;
    EXPECT_EQ(test::referenceFindBalance(save.bytes, run, shown), BalanceSearch::kFound);
    EXPECT_EQ(run.positions[14], static_cast<std::int32_t>(save.balanceAt)) << save.file;
  }
  // Both ways of finding the money have to occur among the saves, or one branch of the loop would
  // go untested.
  EXPECT_GE(byMarker, 1);
  EXPECT_GE(byValue, 1);
}

}  // namespace
}  // namespace dm
