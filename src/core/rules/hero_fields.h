// The values of a hero that a player may change: their names, the keys of
// the editor that change them, the range the save can keep, and the current
// value that follows each main attribute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/savefile/hero_block.h"

namespace dm {

struct HeroField {
  std::string_view name;  // "spell-resist"
  char key;               // the editor's key: '1' to '8', 'A' to 'E'
  HeroMember member;
  std::int16_t HeroRecord::*current;  // set with it; nullptr for none
  std::int64_t min;
  std::int64_t max;
};

// In the order of the editor's keys.
const std::vector<HeroField>& heroFields();

// The field of a name or of an editor key (letters in either case); nullptr
// for none.
const HeroField* findHeroField(std::string_view nameOrKey);
const HeroField* heroFieldOfKey(char key);

std::int64_t fieldValue(const HeroRecord& record, const HeroField& field);
// Sets the field, and its current value where it has one. The value must
// lie in the field's range.
void setField(HeroRecord& record, const HeroField& field, std::int64_t value);

// The name with underscores, as a JSON key: "spell_resist".
std::string snakeCase(std::string_view name);

}  // namespace dm
