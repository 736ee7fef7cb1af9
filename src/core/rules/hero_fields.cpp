/*
 * Builds the table of hero fields once and answers every lookup from it. Small builders fill in
 * what the rows of one kind share, makeTable puts the rows in order, and heroFields keeps the
 * result for the life of the program. The lookups by key, name, label and prompt scan it through
 * firstWhere and return pointers into it, or nullptr. findHeroField narrows the answer to fields
 * the player may set, and setField writes a value into a record by way of the row's member
 * pointers.
 */
#include "core/rules/hero_fields.h"

#include <algorithm>
#include <limits>

namespace dm {
namespace {

using R = HeroRecord;

// The save keeps the one-byte fields in one byte each.
constexpr std::int64_t kByteMax = 255;
// Held in 64 bits like the value to be checked, so that a number too large for the save is
// compared before it is narrowed.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The two blocks of the parameter editor: keys 1 to 8 and the talent down
// the left one, A to E and the derived lines down the right one.
constexpr const ParameterBlock* kLeftBlock = &kParameterScreen.left;
constexpr const ParameterBlock* kRightBlock = &kParameterScreen.right;

// One number gives the key, the label, the prompt and the row: 3 becomes key '3', label 3, prompt
// 3 and row 12. The range is that of the single byte stored.
HeroField mainAttribute(std::string_view name, std::string_view heading, std::int16_t R::*member,
                        std::int16_t R::*current, int offset, int number) {
  return {.name = name,
          .heading = heading,
          .member = member,
          .offsets = {offset},
          .width = 1,
          .key = static_cast<char>('0' + number),
          .min = 0,
          .max = kByteMax,
          .current = current,
          .label = number,
          .prompt = number,
          .row = 9 + number,
          .block = kLeftBlock};
}

// Key, label, prompt and row keep their 0, so only a lookup by name can find such a field. Its
// value changes along with the main attribute, through setField.
HeroField currentValue(std::string_view name, std::int16_t R::*member, int offset) {
  return {
      .name = name, .role = FieldRole::kCurrent, .member = member, .offsets = {offset}, .width = 1};
}

// The right block's rows 10 to 14: keys A to E. The prompts of D and E lie
// crosswise to their labels, as the language file has them.
HeroField rightField(std::string_view name, std::string_view heading, HeroMember member, int offset,
                     int width, char key, int prompt) {
  // 'A' gives 10 and 'E' gives 14. The label has the same number as the row, but the prompt is
  // passed in, because for D and E it differs.
  const int row = 10 + (key - 'A');
  // Only a four-byte field, the experience, takes the whole signed 32-bit range; the others stop
  // at 255. Keys A to C, the resistances, are percentages.
  return {.name = name,
          .heading = heading,
          .member = member,
          .offsets = {offset},
          .width = width,
          .key = key,
          .min = width == 4 ? kInt32Min : 0,
          .max = width == 4 ? kInt32Max : kByteMax,
          .label = row,
          .prompt = prompt,
          .row = row,
          .block = kRightBlock,
          .percent = key <= 'C'};
}

// The derived lines, rows 15 to 17 of the right block.
HeroField derivedValue(std::string_view name, std::string_view heading,
                       std::optional<HeroMember> member, int offset, int storedBias, int row) {
  // Offset 0 means that the save has no place for the value, hence width 0. The level has a
  // storedBias of 1, so level 5 is stored as 4. No key or range is given, as the player does not
  // set these.
  return {.name = name,
          .heading = heading,
          .role = FieldRole::kDerived,
          .member = member,
          .offsets = {offset},
          .width = offset == 0 ? 0 : 1,
          .storedBias = storedBias,
          .label = row,
          .row = row,
          .block = kRightBlock};
}

// The order of the rows is the order of the editor's keys and the reports. Names are written with
// dashes, since heroFieldNamed turns underscores into dashes before it compares; a row named with
// an underscore would never be found. Keys, labels and prompts must stay unique where they are not
// 0, because a lookup stops at the first match.
std::vector<HeroField> makeTable() {
  return {
      mainAttribute("life", "LIF", &R::life, &R::currentLife, 61, 1),
      mainAttribute("wisdom", "WIS", &R::wisdom, &R::currentWisdom, 65, 2),
      mainAttribute("morale", "MOR", &R::morale, &R::currentMorale, 69, 3),
      mainAttribute("accuracy", "ACC", &R::accuracy, &R::currentAccuracy, 73, 4),
      mainAttribute("strength", "STR", &R::strength, &R::currentStrength, 77, 5),
      mainAttribute("reaction", "REA", &R::reaction, &R::currentReaction, 81, 6),
      mainAttribute("dexterity", "DEX", &R::dexterity, &R::currentDexterity, 85, 7),
      mainAttribute("drive", "DRV", &R::drive, &R::currentDrive, 89, 8),
      // The resistances stand in another order in the save than on the screen.
      rightField("spell-resist", "SPR", &R::spellResist, 93, 1, 'A', 10),
      rightField("shock-resist", "SHR", &R::shockResist, 101, 1, 'B', 11),
      rightField("fire-resist", "FIR", &R::fireResist, 97, 1, 'C', 12),
      rightField("magic-points", "MP", &R::magicPoints, 45, 1, 'D', 14),
      rightField("experience", "EXP", &R::experience, 53, 4, 'E', 13),
      derivedValue("level", "LV", &R::level, 49, 1, 16),
      derivedValue("next-level", "NEXT", std::nullopt, 0, 0, 15),
      derivedValue("skill-points", "SP", &R::skillPoints, 57, 0, 17),
      {.name = "talent",
       .heading = "TAL",
       .role = FieldRole::kTalent,
       .member = &R::talent,
       .offsets = {43, 143},
       .width = 2,
       .key = '9',
       .label = 9,
       .row = 18,
       .block = kLeftBlock},
      currentValue("current-life", &R::currentLife, 109),
      currentValue("current-wisdom", &R::currentWisdom, 113),
      currentValue("current-morale", &R::currentMorale, 117),
      currentValue("current-accuracy", &R::currentAccuracy, 121),
      currentValue("current-strength", &R::currentStrength, 125),
      currentValue("current-reaction", &R::currentReaction, 129),
      // Drive before dexterity here, the other way round among the attributes.
      currentValue("current-drive", &R::currentDrive, 133),
      currentValue("current-dexterity", &R::currentDexterity, 137),
  };
}

// Changes only a to z, whatever the locale; digits pass through, so '9' still finds the talent.
char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

template <class Wanted>
const HeroField* firstWhere(Wanted wanted) {
  // A reference, not a copy: the pointer returned below must point into the lasting table.
  const auto& fields = heroFields();
  const auto found = std::find_if(fields.begin(), fields.end(), wanted);
  return found == fields.end() ? nullptr : &*found;
}

}  // namespace

const std::vector<HeroField>& heroFields() {
  // Built at the first call and const from then on, so pointers to its rows stay valid.
  static const std::vector<HeroField> fields = makeTable();
  return fields;
}

const HeroField* heroFieldOfKey(char key) {
  const char wanted = upperCase(key);
  // A key of 0 marks a field without one. Without the first test, asking for '\0' would find the
  // level, the first such row.
  return firstWhere([&](const HeroField& f) { return f.key != 0 && f.key == wanted; });
}

const HeroField* heroFieldNamed(std::string_view name) {
  // A copy, because a view cannot be changed. "spell_resist" becomes "spell-resist"; upper and
  // lower case still count as different.
  std::string dashed(name);
  std::replace(dashed.begin(), dashed.end(), '_', '-');
  return firstWhere([&](const HeroField& f) { return f.name == dashed; });
}

const HeroField* heroFieldOfLabel(int k) {
  // 0 stands for no label and would otherwise match current-life, the first row without one.
  return k == 0 ? nullptr : firstWhere([&](const HeroField& f) { return f.label == k; });
}

const HeroField* heroFieldOfPrompt(int k) {
  // As with labels: 0 would otherwise match the level, which has no prompt.
  return k == 0 ? nullptr : firstWhere([&](const HeroField& f) { return f.prompt == k; });
}

const HeroField* findHeroField(std::string_view nameOrKey) {
  // One character is always taken as a key, so no field can be found here by a one-letter name.
  // "d" gives the magic points; an empty text goes to the names and matches none.
  const HeroField* field =
      nameOrKey.size() == 1 ? heroFieldOfKey(nameOrKey[0]) : heroFieldNamed(nameOrKey);
  // "9" finds the talent and "level" the level, but both come back as nullptr, since neither is
  // settable.
  return field != nullptr && field->settable() ? field : nullptr;
}

std::string snakeName(const HeroField& field) {
  std::string out(field.name);
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

// Does not check the range itself; HeroEditSession::set does so before it calls. The field must
// have a member, which next-level has not.
void setField(HeroRecord& record, const HeroField& field, std::int64_t value) {
  setMember(record, *field.member, value);
  // Strength set to 120 makes the current strength 120 too. The cast loses nothing for a value in
  // range, as main attributes end at 255.
  if (field.current != nullptr) record.*field.current = static_cast<std::int16_t>(value);
}

}  // namespace dm
