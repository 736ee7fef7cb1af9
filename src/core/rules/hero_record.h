// One hero's values, as the editor holds them in memory.
#pragma once

#include <cstdint>
#include <variant>

namespace dm {

// The level counts from 1 here; the save keeps it from 0.
struct HeroRecord {
  std::int16_t life = 0, wisdom = 0, morale = 0, accuracy = 0, strength = 0, reaction = 0,
               dexterity = 0, drive = 0;
  std::int16_t shockResist = 0, spellResist = 0, fireResist = 0;  // shown as percentages
  // What each main attribute stands at now (wounds, drained strength...);
  // never shown, set together with its attribute.
  std::int16_t currentLife = 0, currentWisdom = 0, currentMorale = 0, currentAccuracy = 0,
               currentStrength = 0, currentReaction = 0, currentDexterity = 0, currentDrive = 0;
  std::int32_t experience = 0;
  // Written to the save, never read from it: 0 until the editor grants the
  // talent (key 9), then kTalentGranted.
  std::int32_t talent = 0;
  std::int16_t skillPoints = 0, magicPoints = 0, level = 0;

  bool operator==(const HeroRecord&) const = default;
};

constexpr std::int32_t kTalentGranted = 17046;

// A value of the record, named by its member.
using HeroMember = std::variant<std::int16_t HeroRecord::*, std::int32_t HeroRecord::*>;

inline std::int64_t memberValue(const HeroRecord& record, HeroMember member) {
  return std::visit([&](auto m) -> std::int64_t { return record.*m; }, member);
}

// Stores value in the member's own width (it wraps, as the record's types do).
inline void setMember(HeroRecord& record, HeroMember member, std::int64_t value) {
  std::visit(
      [&](auto m) {
        using T = std::remove_reference_t<decltype(record.*m)>;
        record.*m = static_cast<T>(value);
      },
      member);
}

}  // namespace dm
