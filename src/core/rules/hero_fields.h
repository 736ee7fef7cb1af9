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

// What a field is for. The player sets the first two; each role has what it
// needs and nothing else (HeroFieldsTest holds them to it).
enum class FieldRole {
  // On the parameter editor's screen, with its key, label, prompt and line,
  // and on the command line by its name.
  kEditable,
  // On the command line by its name only: no key, no place on the screen.
  kCommandLineOnly,
  // The level rule derives it from the experience; shown, never set.
  kDerived,
  // Follows its main attribute; never shown.
  kCurrent,
  // Granted by key 9; written to the save, never read from it.
  kTalent,
};

// The parameter editor's screen, in the columns and rows of the 80 by 25
// screen counted from 1: the fields' lines stand in two blocks, each with
// its columns; the help lines and the prompts below them.
struct ParameterBlock {
  // "1. Life": the key, the key separator and the label; a derived line
  // has its label alone here.
  int labelColumn = 0;
  int markColumn = 0;    // the value mark ("= ") of a line
  int readColumn = 0;    // the value read from the save
  int editedColumn = 0;  // the value as edited, behind a mark of its own
};

struct ParameterScreen {
  ParameterBlock left{.labelColumn = 8, .markColumn = 24, .readColumn = 26, .editedColumn = 30};
  ParameterBlock right{.labelColumn = 40, .markColumn = 56, .readColumn = 58, .editedColumn = 65};
  std::string_view keySeparator = ". ";
  std::string_view valueMark = "= ";
  // The help lines of Esc, Space and Enter, one below the other.
  int helpColumn = 8;
  int firstHelpRow = 20;
  // The key prompt, then on the same row a field's prompt, which a blank at
  // least keeps apart from it, and the number typed.
  int promptRow = 24;
  int keyPromptColumn = 8;
  int valuePromptColumn = 31;
};

inline constexpr ParameterScreen kParameterScreen{};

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

  // The editor's key (on the screen only), and for a field the player sets
  // the range the save can keep.
  char key = 0;
  std::int64_t min = 0;
  std::int64_t max = 0;
  // The current value a main attribute takes along; nullptr for none.
  std::int16_t HeroRecord::*current = nullptr;

  // The parameter editor: the label and the prompt (counted from 1 in the
  // table's parameterLabels and parameterPrompts; 0 for none), the row and
  // the block of its line (nullptr for a field it does not show), and
  // whether the value is a percentage.
  int label = 0;
  int prompt = 0;
  int row = 0;
  const ParameterBlock* block = nullptr;
  bool percent = false;

  // Read from the save (the talent is only ever written).
  bool read() const { return role != FieldRole::kTalent; }
  // The player sets it: on the editor's screen, or by its name.
  bool settable() const {
    return role == FieldRole::kEditable || role == FieldRole::kCommandLineOnly;
  }
};

// In the order the editor's keys and the reports list them: the fields the
// player sets (keys 1 to 8, A to E), the derived values, the talent, the
// current values.
const std::vector<HeroField>& heroFields();

// The field the player sets of a name, dashed or snake ("spell-resist",
// "spell_resist"), or of an editor key (letters in either case); nullptr for
// none.
const HeroField* findHeroField(std::string_view nameOrKey);
// The field an editor key acts on (letters in either case): an editable
// field, or the talent; nullptr for none.
const HeroField* heroFieldOfKey(char key);
// The field of a name, dashed or snake, whatever its role; nullptr for none.
const HeroField* heroFieldNamed(std::string_view name);
// The field the parameter editor shows label k (from 1) for, or asks for
// with prompt k; nullptr for none.
const HeroField* heroFieldOfLabel(int k);
const HeroField* heroFieldOfPrompt(int k);

// The name with underscores, as a JSON key: "spell_resist".
std::string snakeName(const HeroField& field);

// Sets the field and, for a main attribute, its current value; the value
// must lie in the field's range.
void setField(HeroRecord& record, const HeroField& field, std::int64_t value);

}  // namespace dm
