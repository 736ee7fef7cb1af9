/*
 * Converts between a hero's record and its bytes in the save, with one sorted list of places
 * driving every loop in both directions. Reading pads the block to full size and decodes it place
 * by place. Writing encodes the record over a copy of the current bytes, compares the two at each
 * place and hands only the differences to HeldSave::write, which checks the file and makes any
 * backup.
 */
#include "core/savefile/hero_block.h"

#include <algorithm>

#include "core/files/little_endian.h"

namespace dm {
namespace {

// The bytes of one place within the block, to read or to write.
template <class Byte>
std::span<Byte> placeBytes(std::span<Byte> block, const HeroBlockPlace& place) {
  // The block must hold heroBlockSize() bytes: subspan does no bounds check.
  return block.subspan(static_cast<std::size_t>(place.offset),
                       static_cast<std::size_t>(place.width()));
}

std::vector<HeroBlockPlace> placesInFileOrder() {
  std::vector<HeroBlockPlace> places;
  for (const HeroField& field : heroFields()) {
    for (const int offset : field.offsets) {
      // An offset of 0 marks an empty slot, so no field can lie at the base itself.
      if (offset != 0) places.push_back({offset, &field});
    }
  }
  std::sort(places.begin(), places.end(),
            [](const HeroBlockPlace& a, const HeroBlockPlace& b) { return a.offset < b.offset; });
  return places;
}

}  // namespace

const std::vector<HeroBlockPlace>& heroBlockPlaces() {
  static const std::vector<HeroBlockPlace> places = placesInFileOrder();
  return places;
}

std::size_t heroBlockSize() {
  // Relies on the sort by offset: a last place at 40 with width 2 gives 42 bytes.
  const HeroBlockPlace& last = heroBlockPlaces().back();
  return static_cast<std::size_t>(last.offset + last.width());
}

std::int64_t placeValue(const HeroField& field, std::span<const std::uint8_t> bytes) {
  const std::uint32_t bits = loadLittleEndian(bytes);
  // Only four bytes carry a sign: FF FF FF FF is -1, while FF FF is 65535. The bias comes after,
  // so a stored 4 with a bias of 1 shows as 5.
  const std::int64_t stored =
      bytes.size() == 4 ? std::int64_t{static_cast<std::int32_t>(bits)} : std::int64_t{bits};
  return stored + field.storedBias;
}

std::int64_t blockBaseBehindKey(std::int64_t keyPosition, std::size_t keyLength) {
  // A key of 10 bytes found at 100 puts the base at 100 + 10 + 6 = 116.
  return keyPosition + static_cast<std::int64_t>(keyLength) + kBlockBehindKey;
}

void decodeHeroBlock(std::span<const std::uint8_t> block, HeroRecord& record) {
  for (const HeroBlockPlace& place : heroBlockPlaces()) {
    const HeroField& field = *place.field;
    if (field.read()) {
      setMember(record, *field.member, placeValue(field, placeBytes(block, place)));
    }
  }
}

void encodeHeroBlock(const HeroRecord& record, std::span<std::uint8_t> block) {
  for (const HeroBlockPlace& place : heroBlockPlaces()) {
    const HeroField& field = *place.field;
    // Undoes the bias placeValue adds. Fields that are never read are encoded too, even a talent
    // of 0; heroChanges leaves those places out.
    const std::int64_t stored = memberValue(record, *field.member) - field.storedBias;
    storeLittleEndian(placeBytes(block, place), static_cast<std::uint32_t>(stored));
  }
}

std::vector<std::int64_t> heldValues(const HeroField& field, std::span<const std::uint8_t> block) {
  std::vector<std::int64_t> values;
  for (const HeroBlockPlace& place : heroBlockPlaces()) {
    // Matched by address, so field must be the table's own entry; a copy of it yields an empty
    // list.
    if (place.field == &field) values.push_back(placeValue(field, placeBytes(block, place)));
  }
  return values;
}

std::vector<std::uint8_t> readHeroBlock(FileSystem& files, const std::string& savePath,
                                        std::int64_t base) {
  auto file = files.open(savePath, Access::kReadWrite);
  std::vector<std::uint8_t> block = readPadded(*file, base, heroBlockSize());
  file->close();
  return block;
}

HeroRecord readHero(FileSystem& files, const std::string& savePath, std::int64_t base) {
  HeroRecord record;
  decodeHeroBlock(readHeroBlock(files, savePath, base), record);
  return record;
}

ChangeList heroChanges(OpenFile& file, std::int64_t base, const HeroRecord& record) {
  const std::vector<std::uint8_t> now = readPadded(file, base, heroBlockSize());
  std::vector<std::uint8_t> wanted = now;
  encodeHeroBlock(record, wanted);
  const std::int64_t size = file.size();
  ChangeList changes;
  for (const HeroBlockPlace& place : heroBlockPlaces()) {
    // A talent of 0 leaves its places as they are: it is the one field that
    // is written and never read.
    if (!place.field->read() && record.talent == 0) continue;
    // With a file of 1000 bytes, a place of width 4 at 998 keeps 2 bytes, and one at 1000 or
    // beyond is skipped.
    const std::int64_t at = base + place.offset;
    // At most the place's width: it fits any target's iterator arithmetic.
    const auto inside =
        static_cast<std::ptrdiff_t>(std::clamp<std::int64_t>(size - at, 0, place.width()));
    if (inside == 0) continue;
    const auto from = now.begin() + place.offset;
    const auto wantedFrom = wanted.begin() + place.offset;
    ByteChange change{
        at,
        snakeName(*place.field),
        {from, from + inside},
        {wantedFrom, wantedFrom + inside},
        placeValue(*place.field, placeBytes(std::span<const std::uint8_t>(now), place)),
        placeValue(*place.field, placeBytes(std::span<const std::uint8_t>(wanted), place))};
    // Compares only the bytes inside the file, though both values above are decoded from the full
    // width with its zero padding.
    if (change.before != change.after) changes.push_back(std::move(change));
  }
  return changes;
}

ChangeList writeHero(HeldSave& save, std::int64_t base, const HeroRecord& record) {
  ChangeList changes = heroChanges(save.heldFile(), base, record);
  // An unchanged record gives an empty list, on which write returns before it checks the file or
  // makes a backup.
  save.write(changes);
  return changes;
}

}  // namespace dm
