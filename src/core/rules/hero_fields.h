// Every value of a hero that the programs name, in one table: what it is
// called, where the save keeps it, which key of the editor changes it and
// the range it takes, and where the parameter editor shows it. The block
// codec, the editor's screen, the command line and the language tool's
// notes all take their facts from here; adding a field is adding a row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/hero_record.h"

namespace dm {

enum class FieldRole {
  kEditable,  // the player sets it, with an editor key or by its name
  kDerived,   // the level rule derives it from the experience; shown, never set
  kCurrent,   // follows its main attribute; never shown
  kTalent,    // granted by key 9; written to the save, never read from it
};

struct HeroField {
  std::string_view name{};     // "spell-resist", as the command line takes it
  std::string_view heading{};  // "SPR", the head of its column in a narrow table
  FieldRole role = FieldRole::kEditable;
  // Its place in the record; none for the next level's experience, which
  // only the level rule knows.
  std::optional<HeroMember> member;

  // Where the save keeps it, counted from the block's base: one place, or
  // two for the talent (0: no place), each `width` bytes: 1 the low byte,
  // 2 the low 16 bits, 4 all 32 bits. storedBias is taken off before it is
  // stored (the save counts the level from 0).
  std::array<int, 2> offsets{};
  int width = 0;
  int storedBias = 0;

  // Editable fields: the editor's key and the range the save can keep.
  char key = 0;
  std::int64_t min = 0;
  std::int64_t max = 0;
  // The current value a main attribute takes along; nullptr for none.
  std::int16_t HeroRecord::*current = nullptr;

  // The parameter editor: the label and the prompt (counted from 1 in the
  // table's parameterLabels and parameterPrompts; 0 for none), the cell the
  // label starts in, and whether the value is a percentage.
  int label = 0;
  int prompt = 0;
  int row = 0;
  int column = 0;
  bool percent = false;

  // Read from the save (the talent is only ever written).
  bool read() const { return role != FieldRole::kTalent; }
};

// In the order the editor's keys and the reports list them: the editable
// fields (keys 1 to 8, A to E), the derived values, the talent, the current
// values.
const std::vector<HeroField>& heroFields();

// The editable field of a name, dashed or snake ("spell-resist",
// "spell_resist"), or of an editor key (letters in either case); nullptr for
// none.
const HeroField* findHeroField(std::string_view nameOrKey);
// The field an editor key acts on (letters in either case): an editable
// field, or the talent; nullptr for none.
const HeroField* heroFieldOfKey(char key);
// The field of a name, dashed or snake, whatever its role; nullptr for none.
const HeroField* heroFieldNamed(std::string_view name);

// The name with underscores, as a JSON key: "spell_resist".
std::string snakeName(const HeroField& field);

// Sets the field and, for a main attribute, its current value; the value
// must lie in the field's range.
void setField(HeroRecord& record, const HeroField& field, std::int64_t value);

}  // namespace dm
