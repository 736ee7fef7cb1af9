#include "core/text/number_word.h"

#include <gtest/gtest.h>

#include <optional>

namespace dm {
namespace {

// The command line's numbers: the typed forms and "0x", each sign on each.
TEST(NumberWordTest, TheCommandLineTakesEveryFormWithItsSign) {
  const struct {
    const char* word;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"+5", 5},
      {"-7", -7},
      {"007", 7},
      {"$10", 16},
      {"-$10", -16},
      {"+$1f", 31},
      {"0x10", 16},
      {"-0x10", -16},
      {"+0x10", 16},
      {"0X1f", 31},
      {"0x7FFFFFFF", 2147483647},
      // Hexadecimal digits are a 32-bit pattern.
      {"$FFFFFFFF", -1},
      {"0xffffffff", -1},
      {"-0xffffffff", 1},
      {"0x80000000", -2147483647 - 1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      // Out of the range.
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"0x100000000", std::nullopt},
      // Blanks, signs alone, digits of another base, two signs.
      {"", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"- 5", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-0x", std::nullopt},
      {"0x-5", std::nullopt},
      {"0x 5", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"12a", std::nullopt},
      {"$1g", std::nullopt},
      {"1e3", std::nullopt},
      {"0b101", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseArgumentNumber(c.word), c.value) << '"' << c.word << '"';
  }
  // "0x" is the shell's form only; the editor's number input takes "$".
  EXPECT_EQ(parseNumberWord("0x10"), std::nullopt);
  EXPECT_EQ(parseNumberWord("-$10"), -16);
}

}  // namespace
}  // namespace dm
