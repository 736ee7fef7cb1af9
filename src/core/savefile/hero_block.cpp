#include "core/savefile/hero_block.h"

#include <algorithm>

#include "core/files/little_endian.h"

namespace dm {
namespace {

// The bytes of one place within the block, to read or to write.
template <class Byte>
std::span<Byte> placeBytes(std::span<Byte> block, const HeroBlockPlace& place) {
  return block.subspan(static_cast<std::size_t>(place.offset),
                       static_cast<std::size_t>(place.width));
}

// A stored value: one byte unsigned, four bytes signed little-endian.
std::int64_t decodePlace(std::span<const std::uint8_t> bytes) {
  const std::uint32_t bits = loadLittleEndian(bytes);
  if (bytes.size() == 4) return static_cast<std::int32_t>(bits);
  return bits;
}

}  // namespace

std::int64_t memberValue(const HeroRecord& record, HeroMember member) {
  return std::visit([&](auto m) -> std::int64_t { return record.*m; }, member);
}

void setMember(HeroRecord& record, HeroMember member, std::int64_t value) {
  std::visit(
      [&](auto m) {
        using T = std::remove_reference_t<decltype(record.*m)>;
        record.*m = static_cast<T>(value);
      },
      member);
}

const std::vector<HeroBlockPlace>& heroBlockLayout() {
  using R = HeroRecord;
  static const std::vector<HeroBlockPlace> layout = {
      {43, 2, &R::talent, "talent", false, 0},
      {45, 1, &R::magicPoints, "magic-points", true, 0},
      {49, 1, &R::level, "level", true, 1},
      {53, 4, &R::experience, "experience", true, 0},
      {57, 1, &R::skillPoints, "skill-points", true, 0},
      {61, 1, &R::life, "life", true, 0},
      {65, 1, &R::wisdom, "wisdom", true, 0},
      {69, 1, &R::morale, "morale", true, 0},
      {73, 1, &R::accuracy, "accuracy", true, 0},
      {77, 1, &R::strength, "strength", true, 0},
      {81, 1, &R::reaction, "reaction", true, 0},
      {85, 1, &R::dexterity, "dexterity", true, 0},
      {89, 1, &R::drive, "drive", true, 0},
      // The resistances stand in another order than in the record.
      {93, 1, &R::spellResist, "spell-resist", true, 0},
      {97, 1, &R::fireResist, "fire-resist", true, 0},
      {101, 1, &R::shockResist, "shock-resist", true, 0},
      {109, 1, &R::currentLife, "current-life", true, 0},
      {113, 1, &R::currentWisdom, "current-wisdom", true, 0},
      {117, 1, &R::currentMorale, "current-morale", true, 0},
      {121, 1, &R::currentAccuracy, "current-accuracy", true, 0},
      {125, 1, &R::currentStrength, "current-strength", true, 0},
      {129, 1, &R::currentReaction, "current-reaction", true, 0},
      // Drive before dexterity here, the other way round above.
      {133, 1, &R::currentDrive, "current-drive", true, 0},
      {137, 1, &R::currentDexterity, "current-dexterity", true, 0},
      {143, 2, &R::talent, "talent", false, 0},
  };
  return layout;
}

std::int64_t heroBlockBase(std::int64_t keyPosition, std::size_t keyLength) {
  return keyPosition + static_cast<std::int64_t>(keyLength) + 6;
}

void decodeHeroBlock(std::span<const std::uint8_t> block, HeroRecord& record) {
  for (const HeroBlockPlace& place : heroBlockLayout()) {
    if (place.read)
      setMember(record, place.field, decodePlace(placeBytes(block, place)) + place.bias);
  }
}

void encodeHeroBlock(const HeroRecord& record, std::span<std::uint8_t> block) {
  for (const HeroBlockPlace& place : heroBlockLayout()) {
    storeLittleEndian(placeBytes(block, place),
                      static_cast<std::uint32_t>(memberValue(record, place.field) - place.bias));
  }
}

void readHero(FileSystem& files, const std::string& savePath, std::int64_t base, HeroEdit& edit) {
  auto file = files.open(savePath, Access::kReadWrite);
  decodeHeroBlock(readPadded(*file, base, kHeroBlockSize), edit.read);
  edit.edited = edit.read;
  file->close();
}

ChangeList heroChanges(OpenFile& file, std::int64_t base, const HeroRecord& record) {
  const std::vector<std::uint8_t> now = readPadded(file, base, kHeroBlockSize);
  std::vector<std::uint8_t> wanted = now;
  encodeHeroBlock(record, wanted);
  const std::int64_t size = file.size();
  ChangeList changes;
  for (const HeroBlockPlace& place : heroBlockLayout()) {
    // The talent is the one place that is written and never read.
    if (!place.read && record.talent == 0) continue;
    const std::int64_t at = base + place.offset;
    const std::int64_t inside = std::clamp<std::int64_t>(size - at, 0, place.width);
    if (inside == 0) continue;
    const auto from = now.begin() + place.offset;
    const auto wantedFrom = wanted.begin() + place.offset;
    ByteChange change{
        at, std::string(place.name), {from, from + inside}, {wantedFrom, wantedFrom + inside}};
    if (change.before != change.after) changes.push_back(std::move(change));
  }
  return changes;
}

ChangeList writeHero(ChosenSave& save, std::int64_t base, const HeroRecord& record) {
  ChangeList changes = heroChanges(save.heldFile(), base, record);
  save.write(changes);
  return changes;
}

}  // namespace dm
