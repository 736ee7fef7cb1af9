// The reader of apply's document: what an export holds, and the limits that
// keep a hostile document from costing more than its bytes.
#include "cli/apply_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "cli/arguments.h"
#include "support/sanitizers.h"

namespace dm {
namespace {

ApplyDocument read(std::string_view text) {
  return readApplyDocument(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "doc.json");
}

// The message of the UsageError that refuses the document; empty for none.
std::string refusalOf(std::string_view text) {
  try {
    read(text);
  } catch (const UsageError& error) {
    return error.what();
  }
  return {};
}

TEST(ApplyDocumentTest, AnExportGivesItsHeroesInMenuOrderWithTheirValues) {
  const ApplyDocument document = read(R"({"slot": 1, "file": "save0.sav", "balance": -5,
      "heroes": [{"hero": 3, "name": "Garrick", "found": true, "position": 900, "base": 919,
                  "values": {"experience": 40000, "D": 7, "life": 9}, "level": 4},
                 {"hero": 1, "values": null},
                 {"hero": 2, "found": false, "position": null, "base": null}]})");
  ASSERT_EQ(document.heroes.size(), 3u);
  EXPECT_EQ(document.heroes[0].hero, 1);
  EXPECT_EQ(document.heroes[1].hero, 2);
  EXPECT_TRUE(document.heroes[0].values.empty());
  const HeroValues& garrick = document.heroes[2];
  EXPECT_EQ(garrick.position, 900);
  // In the order of the field table, whatever the document's.
  ASSERT_EQ(garrick.values.size(), 3u);
  EXPECT_EQ(garrick.values[0], FieldValue(findHeroField("life"), 9));
  EXPECT_EQ(garrick.values[1], FieldValue(findHeroField("magic-points"), 7));
  EXPECT_EQ(garrick.values[2], FieldValue(findHeroField("experience"), 40000));
  EXPECT_EQ(document.balance, -5);

  const ApplyDocument shown = read(R"({"slot": 3, "hero": 13, "values": {"drive": 1}})");
  ASSERT_EQ(shown.heroes.size(), 1u);
  EXPECT_EQ(shown.heroes[0].hero, 13);
  EXPECT_EQ(shown.balance, std::nullopt);
}

// An array of count zeros.
std::string numbers(std::size_t count) {
  std::string text = "[0";
  for (std::size_t k = 1; k < count; ++k) text += ",0";
  return text + "]";
}

TEST(ApplyDocumentTest, WhatNoExportHoldsIsRefusedWithItsReason) {
  const struct {
    std::string document;
    std::string message;
  } cases[] = {
      // Where the parser stopped, and why.
      {"",
       "doc.json (line 1, column 1) is no JSON document: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {R"({"heroes": [)",
       "doc.json (line 1, column 13) is no JSON document: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {R"({"hero": 1} {"hero": 2})",
       "doc.json (line 1, column 13) is no JSON document: syntax error while parsing value - "
       "unexpected '{'; expected end of input"},
      {"{\n  \"hero\": 1,\n  \"name\": \"Ро\",\n  \"values\": {\"life\": 7,}\n}",
       "doc.json (line 4, column 24) is no JSON document: syntax error while parsing object key - "
       "unexpected '}'; expected string literal"},
      // A document is its whole input, a NUL and what follows it too.
      {std::string(R"({"hero":1,"values":{"life":7}})") + '\0' + R"({"hero":2})",
       "doc.json is no JSON document: a NUL byte at offset 30"},
      {std::string(R"({"hero":1})") + '\0',
       "doc.json is no JSON document: a NUL byte at offset 10"},
      {std::string(1, '\0'), "doc.json is no JSON document: a NUL byte at offset 0"},
      {R"({"hero": 1, "values": {"life": 1, "life": 2}})", "doc.json: the key life is given twice"},
      {R"({"hero": 1, "name": {"a": 1, "a": 2}})", "doc.json: the key a is given twice"},
      {R"({"hero": 1, "values": {"life": 300}})",
       "hero 1: life takes a whole number from 0 to 255, not 300"},
      {R"({"hero": 14})", "hero takes a whole number from 1 to 13, not 14"},
      {R"({"hero": 0})", "hero takes a whole number from 1 to 13, not 0"},
      {R"({"hero": 1.0})", "hero takes a whole number from 1 to 13, not 1.0"},
      {R"({"heroes": [{"values": {}}]})", "a hero without its number"},
      {R"({"heroes": [{"hero": 2}, {"hero": 2}]})", "hero 2 is given twice"},
      {R"({"values": {"life": 1}})", "unknown key values"},
      {numbers(4096), "doc.json holds more than 4096 values, more than any export"},
      // An export nests four deep; below that, a value is no number.
      {R"({"heroes": [{"hero": 1, "values": {"life": [1]}}]})",
       "doc.json nests deeper than any export (4 levels)"},
      {R"({"hero": 1, "values": {"life": [[1]]}})",
       "hero 1: life takes a whole number from 0 to 255, not [[1]]"},
      // Deep in fewer values than the most a document may hold.
      {R"({"hero": 1, "values": {"life": )" + std::string(4000, '[') + std::string(4000, ']') +
           "}}",
       "doc.json nests deeper than any export (4 levels)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusalOf(c.document), c.message) << c.document.substr(0, 80);
  }
}

// Documents of the largest size apply takes, each made to cost the most
// of some part of the reader: refused or read in well under a second, as
// the bytes are read once.
TEST(ApplyDocumentTest, AnyDocumentOfTheLargestSizeIsDoneWithAtOnce) {
  const std::size_t size = kMostDocumentBytes - 64;
  // head, then item again and again ("#" in it numbered), then tail.
  const auto repeated = [&](std::string head, const std::string& item, const std::string& tail) {
    std::string text = std::move(head);
    for (std::size_t k = 0; text.size() + item.size() + tail.size() + 16 < size; ++k) {
      if (k > 0) text += ",";
      text += item;
      if (item.find('#') != std::string::npos) text.replace(text.rfind('#'), 1, std::to_string(k));
    }
    return text + tail;
  };
  const struct {
    const char* what;
    std::string document;
  } cases[] = {
      {"keys of one object", repeated(R"({"hero": 1, "name": {)", R"("k#": 0)", "}}")},
      {"heroes", repeated(R"({"heroes": [)", R"({"hero": 1})", "]}")},
      {"empty heroes", repeated(R"({"heroes": [)", "{}", "]}")},
      {"numbers", repeated("[", "0", "]")},
      {"one long name", R"({"hero": 1, "name": ")" + std::string(size - 32, 'a') + R"("})"},
      {"blanks", R"({"hero": 1})" + std::string(size - 32, ' ')},
  };
  // The sanitizers' checks and WebAssembly make every step several times slower.
  const auto limit = test::kSlowBuild ? std::chrono::seconds(8) : std::chrono::seconds(1);
  for (const auto& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    refusalOf(c.document);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, limit) << c.what << ": "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms";
  }
}

}  // namespace
}  // namespace dm
