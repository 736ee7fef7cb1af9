#include "core/text/word_wrap.h"

#include <gtest/gtest.h>

namespace dm {
namespace {

TEST(WordWrapTest, BreaksAtBlanksAndCutsOnlyWordsWiderThanALine) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string text;
    std::size_t firstWidth;
    std::size_t width;
    Lines lines;
  } cases[] = {
      {"", 10, 10, {}},
      {"one two", 7, 7, {"one two"}},
      {"one two", 6, 6, {"one", "two"}},
      {"  one   two  ", 80, 80, {"one two"}},         // runs of blanks are one
      {"one two three", 3, 9, {"one", "two three"}},  // the first line narrower
      {"abcdefgh ij", 3, 3, {"abc", "def", "gh", "ij"}},
      {"ab abcdef", 3, 3, {"ab", "abc", "def"}},  // cut on a line of its own
      {"\xd0\x96\xd0\x96\xd0\x96 x", 5, 5, {"\xd0\x96\xd0\x96\xd0\x96 x"}},  // ЖЖЖ: 3 characters
      {"\xd0\x96\xd0\x96\xd0\x96", 2, 2, {"\xd0\x96\xd0\x96", "\xd0\x96"}},
      {"a b", 0, 0, {"a", "b"}},  // no width still gives every character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrapWords(c.text, c.firstWidth, c.width), c.lines) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace dm
