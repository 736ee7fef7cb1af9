#include "terminal/screens/menu_key.h"

#include <array>

namespace dm {
namespace {

// The Latin letter on the key of each Cyrillic capital of code page 866
// (А at 0x80 to Я at 0x9F) in the Russian layout; 0 for the letters that lie
// on keys without a Latin letter (Б, Ж, Х, Ъ, Э, Ю).
constexpr std::array<char, 32> kLatinOnKey = {'F', 0,   'D', 'U', 'L', 'T', 0,   'P', 'B', 'Q', 'R',
                                              'K', 'V', 'Y', 'J', 'G', 'H', 'C', 'N', 'E', 'A', 0,
                                              'W', 'X', 'I', 'O', 0,   'S', 'M', 0,   0,   'Z'};

// The capital of a Cyrillic letter of code page 866, as an index into the
// table above; -1 for other bytes.
int cyrillicIndex(std::uint8_t key) {
  if (key >= 0x80 && key <= 0x9F) return key - 0x80;       // А..Я
  if (key >= 0xA0 && key <= 0xAF) return key - 0xA0;       // а..п
  if (key >= 0xE0 && key <= 0xEF) return key - 0xE0 + 16;  // р..я
  return -1;
}

}  // namespace

std::uint8_t menuCharacter(std::uint8_t key) {
  if (key >= 'a' && key <= 'z') return static_cast<std::uint8_t>(key - 'a' + 'A');
  const int cyrillic = cyrillicIndex(key);
  if (cyrillic < 0) return key;
  return static_cast<std::uint8_t>(kLatinOnKey[static_cast<std::size_t>(cyrillic)]);
}

std::uint8_t readMenuKey(Console& con) {
  const std::uint8_t key = con.readKey();
  if (key != 0) return menuCharacter(key);
  con.readKey();  // the scan code that follows
  return kNoCharacter;
}

}  // namespace dm
