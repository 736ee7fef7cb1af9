/*
 * Checks UTF-8 decoding and encoding against each other and against fixed byte strings. A table
 * pins down how one character is decoded from the front of a string, then whole texts are decoded
 * all or nothing, and last code points go through appendUtf8 and back.
 */
#include "core/text/utf8.h"

#include <gtest/gtest.h>

namespace dm {
namespace {

using Status = Utf8Char::Status;

TEST(Utf8, DecodesTheFirstCharacterStrictly) {
  struct Case {
    const char* name;
    std::string bytes;
    Status status;
    char32_t value;
    // On bad input this counts the bytes that could still begin a character, at least 1: E2 94
    // then Z gives 2 and leaves Z unread, while E0 80 AF gives 1 because 80 cannot follow E0.
    std::size_t length;
  };
  const Case cases[] = {
      {"ASCII", "A", Status::kComplete, U'A', 1},
      {"two bytes", "\xD0\x96", Status::kComplete, U'Ж', 2},
      {"three bytes", "\xE2\x94\x82", Status::kComplete, U'│', 3},
      {"four bytes", "\xF0\x9F\x98\x80", Status::kComplete, 0x1F600, 4},
      {"the last code point", "\xF4\x8F\xBF\xBF", Status::kComplete, 0x10FFFF, 4},
      {"overlong two bytes", "\xC0\xAF", Status::kInvalid, 0, 1},
      {"overlong two bytes, C1", "\xC1\xBF", Status::kInvalid, 0, 1},
      {"overlong three bytes", "\xE0\x80\xAF", Status::kInvalid, 0, 1},
      {"overlong four bytes", "\xF0\x80\x80\xAF", Status::kInvalid, 0, 1},
      {"a surrogate", "\xED\xA0\x80", Status::kInvalid, 0, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", Status::kInvalid, 0, 1},
      {"no lead byte", "\x80", Status::kInvalid, 0, 1},
      {"a lead past F4", "\xF5\x80\x80\x80", Status::kInvalid, 0, 1},
      {"broken in the third byte", "\xE2\x94Z", Status::kInvalid, 0, 2},
      {"cut short", "\xE2\x94", Status::kIncomplete, 0, 2},
  };
  for (const Case& c : cases) {
    const Utf8Char ch = decodeUtf8(c.bytes);
    EXPECT_EQ(ch.status, c.status) << c.name;
    EXPECT_EQ(ch.length, c.length) << c.name;
    // The value after a failed decode is left unchecked, so the zeros in those rows are fillers.
    if (c.status == Status::kComplete) {
      EXPECT_EQ(static_cast<std::uint32_t>(ch.value), static_cast<std::uint32_t>(c.value))
          << c.name;
    }
  }
}

TEST(Utf8, WholeTextsAreValidOrNothing) {
  EXPECT_EQ(decodeUtf8Text("a\xD0\x96"), std::u32string(U"aЖ"));
  EXPECT_EQ(decodeUtf8Text(""), std::u32string());
  // One bad or cut sequence voids the whole text, even the good "a" before it; empty text is still
  // a valid result.
  EXPECT_FALSE(decodeUtf8Text("a\xC0\xAF").has_value());
  EXPECT_FALSE(decodeUtf8Text("a\xD0").has_value());
}

TEST(Utf8, EncodesWhatItDecodes) {
  // Both sides of the length steps: 7FF is the last two-byte code point, 800 the first of three
  // bytes, 10000 the first of four.
  for (const char32_t ch : {char32_t{0x41}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFF},
                            char32_t{0x10000}, char32_t{0x10FFFF}}) {
    // Fresh for each code point, since appendUtf8 adds to the end and decodeUtf8 reads from the
    // front.
    std::string bytes;
    appendUtf8(bytes, ch);
    const Utf8Char back = decodeUtf8(bytes);
    EXPECT_EQ(back.status, Status::kComplete) << static_cast<std::uint32_t>(ch);
    EXPECT_EQ(back.value, ch);
    EXPECT_EQ(back.length, bytes.size());
  }
}

}  // namespace
}  // namespace dm
