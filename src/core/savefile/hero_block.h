// The bytes of the save that hold a hero's values: the hero block, which
// lies a fixed distance behind the hero's search key. Which field lies where
// is the field table's (core/rules/hero_fields.h); this is the codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/files/file_system.h"
#include "core/rules/hero_fields.h"
#include "core/rules/hero_record.h"
#include "core/savefile/held_save.h"

namespace dm {

// One place of the block: a field's bytes, counted from the base (the
// field's width of them).
struct HeroBlockPlace {
  int offset = 0;
  const HeroField* field = nullptr;
  int width() const { return field->width; }
};

// Every place of the block, in file order.
const std::vector<HeroBlockPlace>& heroBlockPlaces();

// The bytes from the base to the end of the last place.
std::size_t heroBlockSize();

// The block begins this many bytes after the last byte of the search key.
constexpr std::int64_t kBlockBehindKey = 6;
std::int64_t blockBaseBehindKey(std::int64_t keyPosition, std::size_t keyLength);

// The value a place's bytes hold, as the editor shows it: one or two bytes
// unsigned, four signed, with the field's bias (the level counts from 1).
std::int64_t placeValue(const HeroField& field, std::span<const std::uint8_t> bytes);

// The values of a block from its bytes (heroBlockSize() of them, from the
// base); the talent, which is never read, keeps what record held.
void decodeHeroBlock(std::span<const std::uint8_t> block, HeroRecord& record);
// Puts the values into a block's bytes; only the places change.
void encodeHeroBlock(const HeroRecord& record, std::span<std::uint8_t> block);

// What each place of the field holds in a block's bytes (the talent has
// two), whether or not the editor reads the field.
std::vector<std::int64_t> heldValues(const HeroField& field, std::span<const std::uint8_t> block);

// The bytes of the block at base (heroBlockSize() of them); bytes past the
// end of the file read as 0.
std::vector<std::uint8_t> readHeroBlock(FileSystem& files, const std::string& savePath,
                                        std::int64_t base);
// The values of the block at base; bytes past the end of the file read as
// 0, and the talent is 0.
HeroRecord readHero(FileSystem& files, const std::string& savePath, std::int64_t base);
// The places of the block at base whose bytes the record changes, as far
// as they lie inside the file, in file order; the talent's two places only
// once it has been granted (a talent of 0 leaves the bytes there as they
// are).
ChangeList heroChanges(OpenFile& file, std::int64_t base, const HeroRecord& record);

// Writes the record into the block at base: the bytes of the places it
// changes, in one write call (HeldSave::write), nothing past the end of
// the file. Returns what changed, place by place.
ChangeList writeHero(HeldSave& save, std::int64_t base, const HeroRecord& record);

}  // namespace dm
