#include "core/text/visible_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace dm {
namespace {

TEST(VisibleTextTest, ControlsAndBrokenBytesAreShownNotActedOn) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text\n", "plain text\n"},
      {"\x1b]2;title\a\x1b[2J", "\\u001b]2;title\\u0007\\u001b[2J"},
      {"tab\tcr\r", "tab\\u0009cr\\u000d"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"del\x7f", "del\\u007f"},
      {"\xc2\x9b"
       "31m C1",
       "\\u009b31m C1"},  // CSI, 8-bit, in UTF-8
      {"\xc2\x9d"
       "0;12\xc2\x9c",
       "\\u009d0;12\\u009c"},                              // OSC ... ST
      {"\xc2\xa0 and \xd0\x96", "\xc2\xa0 and \xd0\x96"},  // no-break space, Ж
      {"\x9b"
       "2J \xff \xc0\x80",
       "\\x9b2J \\xff \\xc0\\x80"},  // no UTF-8
      {"cut \xd0", "cut \\xd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
}

// A character cut by the end of a piece waits for its other bytes.
TEST(VisibleTextTest, ACharacterSplitAcrossPiecesIsKeptWhole) {
  const std::string text = "\xe2\x94\x82\xc2\x9b";  // │ then CSI
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    std::string out;
    const std::size_t used = appendVisible(text.substr(0, cut), false, out);
    std::string rest = text.substr(used);
    appendVisible(rest, true, out);
    EXPECT_EQ(out, "\xe2\x94\x82\\u009b") << cut;
  }
}

// JSON escapes its controls as the rule does, so a document shown stays the
// same document.
TEST(VisibleTextTest, AJsonDocumentStaysWhatItWas) {
  const nlohmann::json document = {{"title", "\x1b]2;x\a \x7f \xc2\x85 \xd0\x96\n"}};
  const std::string text = document.dump();
  EXPECT_EQ(nlohmann::json::parse(visibleText(text)), document);
  EXPECT_EQ(visibleText(text).find('\x7f'), std::string::npos);
}

}  // namespace
}  // namespace dm
