// A hero's values and the bytes of the save they live in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/files/file_system.h"
#include "core/savefile/chosen_save.h"

namespace dm {

// One hero's values. The level counts from 1 here; the save keeps it from 0.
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
std::int64_t memberValue(const HeroRecord& record, HeroMember member);
// Stores value in the member's own width.
void setMember(HeroRecord& record, HeroMember member, std::int64_t value);

// A hero as the editor holds it: the values read and the values edited.
struct HeroEdit {
  HeroRecord read;    // as read by the last readHero
  HeroRecord edited;  // what writeHero writes
};

// One place of the hero block, counted from its base.
struct HeroBlockPlace {
  int offset;
  int width;  // bytes stored: 1, 2 (the low 16 bits) or 4
  HeroMember field;
  std::string_view name;  // as the command line and its reports name it
  bool read;              // the talent is written and never read
  int bias;               // the level is stored minus one
};

// The layout, in the order the places are read and written: the one place
// that says where each value lies.
const std::vector<HeroBlockPlace>& heroBlockLayout();

// The bytes from the base to the end of the last place.
constexpr std::size_t kHeroBlockSize = 145;

// The block lies 6 bytes after the hero's search key.
std::int64_t heroBlockBase(std::int64_t keyPosition, std::size_t keyLength);

// The values of a block from its bytes (kHeroBlockSize of them, from the
// base); the talent keeps what record held.
void decodeHeroBlock(std::span<const std::uint8_t> block, HeroRecord& record);
// Puts the values into a block's bytes; only the layout's places change.
void encodeHeroBlock(const HeroRecord& record, std::span<std::uint8_t> block);

// Reads the block at base into edit.read and copies it into edit.edited.
// Bytes past the end of the file read as 0.
void readHero(FileSystem& files, const std::string& savePath, std::int64_t base, HeroEdit& edit);
// The places of the block at base whose bytes the record changes, as far
// as they lie inside the file; the talent's two places only once it has been
// granted (a talent of 0 leaves the bytes there as they are).
ChangeList heroChanges(OpenFile& file, std::int64_t base, const HeroRecord& record);

// Writes the record into the block at base: the bytes of the places it
// changes, in one write call (ChosenSave::write), nothing past the end of
// the file. Returns what changed, place by place.
ChangeList writeHero(ChosenSave& save, std::int64_t base, const HeroRecord& record);

}  // namespace dm
