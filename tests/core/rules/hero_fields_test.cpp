#include "core/rules/hero_fields.h"

#include <gtest/gtest.h>

#include <set>

namespace dm {
namespace {

std::vector<const HeroField*> withRole(FieldRole role) {
  std::vector<const HeroField*> fields;
  for (const HeroField& field : heroFields()) {
    if (field.role == role) fields.push_back(&field);
  }
  return fields;
}

// Nothing in the table may stand on another's place: a byte of the save, a
// key, a row of the editor, a label or a prompt of the language file.
TEST(HeroFieldsTest, NoTwoFieldsShareAByteAKeyARowOrAText) {
  std::set<int> bytes, labels, prompts;
  std::set<char> keys;
  std::set<std::pair<int, const ParameterBlock*>> cells;
  std::set<std::string_view> names;
  for (const HeroField& field : heroFields()) {
    SCOPED_TRACE(field.name);
    EXPECT_TRUE(names.insert(field.name).second);
    for (const int offset : field.offsets) {
      for (int k = 0; offset != 0 && k < field.width; ++k) {
        EXPECT_TRUE(bytes.insert(offset + k).second);
      }
    }
    EXPECT_TRUE(field.key == 0 || keys.insert(field.key).second);
    EXPECT_TRUE(field.label == 0 || labels.insert(field.label).second);
    EXPECT_TRUE(field.prompt == 0 || prompts.insert(field.prompt).second);
    EXPECT_EQ(field.row == 0, field.block == nullptr);
    EXPECT_TRUE(field.row == 0 || cells.insert({field.row, field.block}).second);
  }
}

TEST(HeroFieldsTest, EachRoleHasWhatItNeeds) {
  for (const HeroField* field : withRole(FieldRole::kEditable)) {
    SCOPED_TRACE(field->name);
    EXPECT_NE(field->key, 0);
    EXPECT_NE(field->prompt, 0);
    EXPECT_NE(field->label, 0);
    EXPECT_LT(field->min, field->max);
    EXPECT_EQ(field->max, field->width == 4 ? 2147483647 : 255);
  }
  EXPECT_EQ(withRole(FieldRole::kEditable).size(), 13u);
  EXPECT_EQ(withRole(FieldRole::kCurrent).size(), 8u);
  // Every current value is some main attribute's.
  for (const HeroField* current : withRole(FieldRole::kCurrent)) {
    int owners = 0;
    for (const HeroField* field : withRole(FieldRole::kEditable)) {
      if (field->current != nullptr && HeroMember(field->current) == *current->member) ++owners;
    }
    EXPECT_EQ(owners, 1) << current->name;
  }
}

// The hero block reads 26 bytes at 23 places and writes 30 at 25: the
// talent's two places are only written.
TEST(HeroFieldsTest, TheBlockReadsTwentySixBytesAndWritesThirty) {
  int readPlaces = 0, readBytes = 0, places = 0, writtenBytes = 0;
  for (const HeroField& field : heroFields()) {
    for (const int offset : field.offsets) {
      if (offset == 0) continue;
      ++places;
      writtenBytes += field.width;
      readPlaces += field.read() ? 1 : 0;
      readBytes += field.read() ? field.width : 0;
    }
  }
  EXPECT_EQ(readPlaces, 23);
  EXPECT_EQ(readBytes, 26);
  EXPECT_EQ(places, 25);
  EXPECT_EQ(writtenBytes, 30);
}

TEST(HeroFieldsTest, AFieldIsFoundByItsNameOrItsKeyInEitherCase) {
  EXPECT_EQ(findHeroField("spell-resist"), findHeroField("A"));
  EXPECT_EQ(findHeroField("a"), findHeroField("A"));
  EXPECT_EQ(findHeroField("7")->name, "dexterity");
  EXPECT_EQ(findHeroField("e")->name, "experience");
  // Only editable fields: the derived, current and talent ones are not set.
  for (const char* refused : {"level", "next-level", "current-life", "talent", "9", "F", ""}) {
    EXPECT_EQ(findHeroField(refused), nullptr) << refused;
  }
  EXPECT_EQ(heroFieldOfKey('9')->role, FieldRole::kTalent);
  EXPECT_EQ(snakeName(*findHeroField("magic-points")), "magic_points");
}

}  // namespace
}  // namespace dm
