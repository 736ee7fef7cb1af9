// Saves for the tests that run the real editor, made with the game data of
// the shipped language table.
#pragma once

#include <initializer_list>
#include <utility>

#include "core/savefile/hero_block.h"
#include "core/savefile/hero_locator.h"
#include "core/text/text_table.h"
#include "support/fixtures.h"

namespace dm::test {

// A save titled "Keep1" with the given heroes' search keys at the given places.
inline Bytes heroSave(const TextTable& table, std::size_t size,
                      std::initializer_list<std::pair<int, std::size_t>> heroes) {
  Bytes bytes(size, 0x41);
  putTitle(bytes, "Keep1");
  for (const auto& [hero, at] : heroes) putBytes(bytes, at, heroSearchKey(table, hero));
  return bytes;
}

// Where the block of a hero whose key stands at keyAt begins.
inline std::size_t blockBaseAt(const TextTable& table, int hero, std::size_t keyAt) {
  return static_cast<std::size_t>(heroBlockBase(table, hero, static_cast<std::int64_t>(keyAt)));
}

}  // namespace dm::test
