#include "core/text/cp866.h"

#include <gtest/gtest.h>

#include <set>

#include "core/text/utf8.h"

namespace dm {
namespace {

TEST(Cp866, EveryByteGoesToUtf8AndBack) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(utf8ToCp866(cp866ToUtf8(byte)), byte) << b;
    seen.insert(cp866ToUnicode(static_cast<std::uint8_t>(b)));
  }
  EXPECT_EQ(seen.size(), 256U);
}

TEST(Cp866, RussianLettersLandOnTheirBytes) {
  EXPECT_EQ(utf8ToCp866("АПапРЯряЁё"), "\x80\x8f\xa0\xaf\x90\x9f\xe0\xef\xf0\xf1");
}

TEST(Cp866, RefusesWhatItCannotConvert) {
  for (const char* text : {"\xe2\x82\xac" /* € */, "\xc3\xa9" /* é */, "\xc3", "\xff", "a\x80",
                           "\xc0\xa0" /* an overlong blank */}) {
    EXPECT_FALSE(utf8ToCp866(text).has_value()) << text;
  }
}

// The upper half of the code page, written out: a table that is wrong in
// one place (two glyphs swapped) must fail here.
TEST(Cp866, TheUpperHalfIsTheCodePagesOwn) {
  const char* const rows[] = {
      "АБВГДЕЖЗИЙКЛМНОП",       // 0x80
      "РСТУФХЦЧШЩЪЫЬЭЮЯ",       // 0x90
      "абвгдежзийклмноп",       // 0xA0
      "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",       // 0xB0
      "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",       // 0xC0
      "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",       // 0xD0
      "рстуфхцчшщъыьэюя",       // 0xE0
      "ЁёЄєЇїЎў°∙·√№¤■\u00A0",  // 0xF0, ending in the no-break space
  };
  int byte = 0x80;
  for (const char* row : rows) {
    const auto glyphs = decodeUtf8Text(row);
    ASSERT_TRUE(glyphs.has_value());
    ASSERT_EQ(glyphs->size(), 16u) << row;
    for (const char32_t glyph : *glyphs) {
      EXPECT_EQ(static_cast<std::uint32_t>(cp866ToUnicode(static_cast<std::uint8_t>(byte))),
                static_cast<std::uint32_t>(glyph))
          << std::hex << byte;
      ++byte;
    }
  }
}

TEST(Cp866, GlyphsOfControlBytesAreNoControlCharacters) {
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = cp866Glyph(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F) << b;
    if (b >= 0x20 && b != 0x7F) {
      EXPECT_EQ(glyph, cp866ToUnicode(static_cast<std::uint8_t>(b)));
    }
  }
}

}  // namespace
}  // namespace dm
