#include "core/rules/hero_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Each role has what it needs and nothing more: a field on the editor's
// screen its key, label, prompt and line, and nothing else has all four; a
// field the command line alone sets none of them; one the player sets the
// range its place in the save keeps.
TEST(HeroFieldsTest, EachRoleHasWhatItNeedsAndNoMore) {
  for (const HeroField& field : heroFields()) {
    SCOPED_TRACE(field.name);
    const bool onScreen = field.block != nullptr;
    EXPECT_EQ(field.role == FieldRole::kEditable,
              field.key != 0 && field.label != 0 && field.prompt != 0 && onScreen);
    EXPECT_EQ(field.settable(), field.min < field.max);
    if (field.settable()) {
      EXPECT_TRUE(field.member.has_value());
      EXPECT_NE(field.offsets[0], 0);
      EXPECT_TRUE(field.width == 1 || field.width == 4);
      EXPECT_EQ(field.min, field.width == 4 ? -2147483647 - 1 : 0);
      EXPECT_EQ(field.max, field.width == 4 ? 2147483647 : 255);
    }
    switch (field.role) {
      case FieldRole::kEditable:
        break;
      case FieldRole::kCommandLineOnly:
      case FieldRole::kCurrent:
        EXPECT_EQ(field.key, 0);
        EXPECT_EQ(field.label, 0);
        EXPECT_EQ(field.prompt, 0);
        EXPECT_FALSE(onScreen);
        EXPECT_FALSE(field.percent);
        break;
      case FieldRole::kDerived:
        EXPECT_EQ(field.key, 0);
        EXPECT_EQ(field.prompt, 0);
        EXPECT_NE(field.label, 0);
        EXPECT_TRUE(onScreen);
        break;
      case FieldRole::kTalent:
        EXPECT_NE(field.key, 0);
        EXPECT_NE(field.label, 0);
        EXPECT_EQ(field.prompt, 0);
        EXPECT_TRUE(onScreen);
        EXPECT_FALSE(field.read());
        break;
    }
  }
}

// A main attribute takes its current value along: each current value is
// one main attribute's, and each main attribute's is in the table.
TEST(HeroFieldsTest, EveryCurrentValueIsOneMainAttributes) {
  for (const HeroField* current : withRole(FieldRole::kCurrent)) {
    int owners = 0;
    for (const HeroField& field : heroFields()) {
      if (field.current != nullptr && HeroMember(field.current) == *current->member) ++owners;
    }
    EXPECT_EQ(owners, 1) << current->name;
  }
  for (const HeroField& field : heroFields()) {
    if (field.current == nullptr) continue;
    EXPECT_TRUE(field.settable()) << field.name;
    const auto currents = withRole(FieldRole::kCurrent);
    EXPECT_EQ(
        std::count_if(currents.begin(), currents.end(),
                      [&](const HeroField* c) { return *c->member == HeroMember(field.current); }),
        1)
        << field.name;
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
