// Saves for the end-to-end tests, made with the game data of the shipped
// language table.
#pragma once

#include <initializer_list>
#include <utility>

#include "support/fixtures.h"
#include "text/language.h"

namespace dm::test {

inline std::size_t keyLength(const Ls& lang, int hero) {
  return lang.id[hero - 1].size() + lang.marker[0].size();
}

// A save titled "Keep1" with the given heroes' search keys at the given places.
inline Bytes heroSave(const Ls& lang, std::size_t size,
                      std::initializer_list<std::pair<int, std::size_t>> heroes) {
  Bytes bytes(size, 0x41);
  bytes[24] = 6;
  putBytes(bytes, 28, "Keep1");
  for (const auto& [hero, at] : heroes) putBytes(bytes, at, lang.id[hero - 1] + lang.marker[0]);
  return bytes;
}

}  // namespace dm::test
