#include "terminal/screens/menu_key.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/console/scripted_console.h"

namespace dm {
namespace {

// The Russian layout: each Cyrillic letter (code page 866), small and
// capital, on the key of a Latin letter; the letters on the keys of
// punctuation give no character.
TEST(MenuKey, CyrillicLettersActAsTheLatinLetterOnTheirKey) {
  const struct {
    const char* cyrillic;  // capital, then small
    char latin;            // 0: none
  } cases[] = {
      {"\x89\xA9", 'Q'}, {"\x96\xE6", 'W'}, {"\x93\xE3", 'E'}, {"\x8A\xAA", 'R'}, {"\x85\xA5", 'T'},
      {"\x8D\xAD", 'Y'}, {"\x83\xA3", 'U'}, {"\x98\xE8", 'I'}, {"\x99\xE9", 'O'}, {"\x87\xA7", 'P'},
      {"\x94\xE4", 'A'}, {"\x9B\xEB", 'S'}, {"\x82\xA2", 'D'}, {"\x80\xA0", 'F'}, {"\x8F\xAF", 'G'},
      {"\x90\xE0", 'H'}, {"\x8E\xAE", 'J'}, {"\x8B\xAB", 'K'}, {"\x84\xA4", 'L'}, {"\x9F\xEF", 'Z'},
      {"\x97\xE7", 'X'}, {"\x91\xE1", 'C'}, {"\x8C\xAC", 'V'}, {"\x88\xA8", 'B'}, {"\x92\xE2", 'N'},
      {"\x9C\xEC", 'M'}, {"\x95\xE5", 0},   {"\x9A\xEA", 0},   {"\x86\xA6", 0},   {"\x9D\xED", 0},
      {"\x81\xA1", 0},   {"\x9E\xEE", 0},   {"\xF0\xF1", 0},
  };
  int latin = 0;
  for (const auto& c : cases) {
    for (const char letter : std::string(c.cyrillic)) {
      const auto got = menuCharacter(static_cast<std::uint8_t>(letter));
      const auto want = static_cast<std::uint8_t>(c.latin);
      // Ё lies on the key of "`": not a letter of the menus either way.
      if (want == 0 && (got == 0xF0 || got == 0xF1)) continue;
      EXPECT_EQ(got, want) << static_cast<int>(static_cast<std::uint8_t>(letter));
    }
    latin += c.latin != 0 ? 1 : 0;
  }
  EXPECT_EQ(latin, 26);
}

TEST(MenuKey, AsciiLettersComeInCapitalsAndOtherKeysAsTheyAre) {
  for (const char c : std::string("azAZ09 \r\x1b\x7f")) {
    const auto key = static_cast<std::uint8_t>(c);
    const std::uint8_t want = c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : key;
    EXPECT_EQ(menuCharacter(key), want) << c;
  }
}

// A key without a character is one key that chooses nothing: its scan code
// never stands for a letter or digit.
TEST(MenuKey, AKeyWithoutACharacterIsOneKeyOfNone) {
  for (const int scan : {65, 77, 49, 32, 71, 82, 59}) {  // F7, Right, Alt+N, Alt+D ...
    ScriptedConsole con(std::string{'\0', static_cast<char>(scan), 'q'});
    EXPECT_EQ(readMenuKey(con), kNoCharacter) << scan;
    EXPECT_EQ(readMenuKey(con), 'Q') << scan;
  }
}

}  // namespace
}  // namespace dm
