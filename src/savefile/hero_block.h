// A hero's values and the bytes of the save they live in.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "files/file_system.h"

namespace dm {

// One hero's values (`crec`).
struct Crec {
  std::int16_t life = 0, wis = 0, mor = 0, acc = 0, strn = 0, reac = 0, dex = 0, drv = 0;
  std::int16_t er = 0, sr = 0, fr = 0;
  std::int16_t clife = 0, cwis = 0, cmor = 0, cacc = 0, cstrn = 0, creac = 0, cdex = 0, cdrv = 0;
  std::int32_t exp = 0;
  std::int32_t per = 0;
  std::int16_t pts = 0, mp = 0, lev = 0;
  bool operator==(const Crec&) const = default;
};

// The value key 9 puts into `per`.
constexpr std::int32_t kPerOn = 17046;

struct HeroBlock {
  Crec crecord;     // as read by the last getdata
  Crec newcrecord;  // as edited
};

// One place of the hero block, counted from its base.
struct BlockPlace {
  int offset;
  int width;  // bytes stored: 1, 2 (low 16 bits) or 4
  std::variant<std::int16_t Crec::*, std::int32_t Crec::*> field;
  bool read;  // per is written and never read
  int bias;   // the level is stored minus one
};

// The layout, in the order the places are read and written.
const std::vector<BlockPlace>& heroBlockLayout();

// Reads the block at base sp into crecord and copies it into newcrecord.
// Bytes past the end of the file read as 0.
void getdata(FileSystem& files, const std::string& para, std::int32_t sp, HeroBlock& block);
// Writes newcrecord into the block at base sp, drops what would lie past the
// end of the file, and flushes the save to disk before closing it.
void putdata(FileSystem& files, const std::string& para, std::int32_t sp, const HeroBlock& block);

}  // namespace dm
