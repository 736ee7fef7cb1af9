/*
 * Moves a hero's values between a save file and a HeroBlock, driven by one table of places. Each
 * place ties an offset from the base sp and a stored width to a member of Crec. getdata and
 * putdata walk the same table, so a changed entry moves the value for reading and writing alike.
 */
#include "savefile/hero_block.h"

#include "files/little_endian.h"

namespace dm {
namespace {

// The members are 16 or 32 bits wide; widening both to 64 lets the bias be taken off without
// overflow.
std::int64_t fieldValue(const Crec& record, const BlockPlace& place) {
  return std::visit([&](auto member) -> std::int64_t { return record.*member; }, place.field);
}

void setField(Crec& record, const BlockPlace& place, std::int64_t value) {
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(record.*member)>;
        // The cast loses nothing for the places that are read: one byte plus its bias is at most
        // 256, and the four-byte value goes to the 32-bit exp.
        record.*member = static_cast<T>(value);
      },
      place.field);
}

// A stored value: one byte unsigned, four bytes signed little-endian.
std::int64_t decodePlace(std::span<const std::uint8_t> bytes) {
  const std::uint32_t bits = loadLittleEndian(bytes);
  // Four bytes FF read as -1, a single FF as 255.
  if (bytes.size() == 4) return static_cast<std::int32_t>(bits);
  return bits;
}

std::vector<std::uint8_t> encodePlace(std::int64_t value, int width) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width));
  // Higher bytes are dropped without an error: 300 in a one-byte place is stored as 44.
  storeLittleEndian(bytes, static_cast<std::uint32_t>(value));
  return bytes;
}

}  // namespace

const std::vector<BlockPlace>& heroBlockLayout() {
  static const std::vector<BlockPlace> layout = {
      {43, 2, &Crec::per, false, 0},   {45, 1, &Crec::mp, true, 0},
      {49, 1, &Crec::lev, true, 1},    {53, 4, &Crec::exp, true, 0},
      {57, 1, &Crec::pts, true, 0},    {61, 1, &Crec::life, true, 0},
      {65, 1, &Crec::wis, true, 0},    {69, 1, &Crec::mor, true, 0},
      {73, 1, &Crec::acc, true, 0},    {77, 1, &Crec::strn, true, 0},
      {81, 1, &Crec::reac, true, 0},   {85, 1, &Crec::dex, true, 0},
      {89, 1, &Crec::drv, true, 0},    {93, 1, &Crec::sr, true, 0},
      {97, 1, &Crec::fr, true, 0},     {101, 1, &Crec::er, true, 0},
      {109, 1, &Crec::clife, true, 0}, {113, 1, &Crec::cwis, true, 0},
      {117, 1, &Crec::cmor, true, 0},  {121, 1, &Crec::cacc, true, 0},
      {125, 1, &Crec::cstrn, true, 0}, {129, 1, &Crec::creac, true, 0},
      {133, 1, &Crec::cdrv, true, 0},  {137, 1, &Crec::cdex, true, 0},
      {143, 2, &Crec::per, false, 0},
  };
  return layout;
}

void getdata(FileSystem& files, const std::string& para, std::int32_t sp, HeroBlock& block) {
  auto file = files.open(para, Access::kReadWrite);
  for (const BlockPlace& place : heroBlockLayout()) {
    if (!place.read) continue;
    const auto bytes =
        readPadded(*file, std::int64_t{sp} + place.offset, static_cast<std::size_t>(place.width));
    setField(block.crecord, place, decodePlace(bytes) + place.bias);
  }
  // per is skipped above, so both records carry the per that crecord held before the call, not the
  // one in the file.
  block.newcrecord = block.crecord;
  file->close();
}

void putdata(FileSystem& files, const std::string& para, std::int32_t sp, const HeroBlock& block) {
  auto file = files.open(para, Access::kReadWrite);
  for (const BlockPlace& place : heroBlockLayout()) {
    // A lev of 5 is stored as 4. per goes to both of its places as two bytes: 17046 is 0x4296,
    // written as 96 42.
    const auto bytes = encodePlace(fieldValue(block.newcrecord, place) - place.bias, place.width);
    writeInside(*file, std::int64_t{sp} + place.offset, bytes);
  }
  file->sync();
  file->close();
}

}  // namespace dm
