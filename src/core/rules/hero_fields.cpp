#include "core/rules/hero_fields.h"

#include <algorithm>
#include <limits>

namespace dm {
namespace {

// The save keeps the one-byte fields in one byte each.
constexpr std::int64_t kByteMax = 255;
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

const std::vector<HeroField>& heroFields() {
  using R = HeroRecord;
  static const std::vector<HeroField> fields = {
      {"life", '1', &R::life, &R::currentLife, 0, kByteMax},
      {"wisdom", '2', &R::wisdom, &R::currentWisdom, 0, kByteMax},
      {"morale", '3', &R::morale, &R::currentMorale, 0, kByteMax},
      {"accuracy", '4', &R::accuracy, &R::currentAccuracy, 0, kByteMax},
      {"strength", '5', &R::strength, &R::currentStrength, 0, kByteMax},
      {"reaction", '6', &R::reaction, &R::currentReaction, 0, kByteMax},
      {"dexterity", '7', &R::dexterity, &R::currentDexterity, 0, kByteMax},
      {"drive", '8', &R::drive, &R::currentDrive, 0, kByteMax},
      {"spell-resist", 'A', &R::spellResist, nullptr, 0, kByteMax},
      {"shock-resist", 'B', &R::shockResist, nullptr, 0, kByteMax},
      {"fire-resist", 'C', &R::fireResist, nullptr, 0, kByteMax},
      {"magic-points", 'D', &R::magicPoints, nullptr, 0, kByteMax},
      {"experience", 'E', &R::experience, nullptr, kInt32Min, kInt32Max},
  };
  return fields;
}

const HeroField* heroFieldOfKey(char key) {
  const auto& fields = heroFields();
  const auto found = std::find_if(fields.begin(), fields.end(),
                                  [&](const HeroField& f) { return f.key == upperCase(key); });
  return found == fields.end() ? nullptr : &*found;
}

const HeroField* findHeroField(std::string_view nameOrKey) {
  if (nameOrKey.size() == 1) return heroFieldOfKey(nameOrKey[0]);
  const auto& fields = heroFields();
  const auto found = std::find_if(fields.begin(), fields.end(),
                                  [&](const HeroField& f) { return f.name == nameOrKey; });
  return found == fields.end() ? nullptr : &*found;
}

std::int64_t fieldValue(const HeroRecord& record, const HeroField& field) {
  return memberValue(record, field.member);
}

void setField(HeroRecord& record, const HeroField& field, std::int64_t value) {
  setMember(record, field.member, value);
  if (field.current != nullptr) record.*field.current = static_cast<std::int16_t>(value);
}

std::string snakeCase(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

}  // namespace dm
