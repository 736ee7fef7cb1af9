/*
 * Turns the place and message of a TOML reader's stop into an error worded for the editor of the
 * source. syntaxError splits the message into scope and detail, gathers them with the decoded line
 * in a Stop, and lets the first fitting entry of kRules describe it. The describing functions look
 * at the line again, often to move the column from where the reader gave up to where the mistake
 * begins. The rules match pieces of the reader's wording, so a message worded differently falls
 * through to a general error that quotes it. firstNonUtf8 stands apart and checks the raw bytes.
 */
#include "lang/toml_syntax.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/text/languages.h"
#include "core/text/utf8.h"

namespace dm {
namespace {

constexpr std::string_view kSaveAsUtf8 = "the source must be saved in UTF-8";

std::string hexByte(std::uint8_t byte) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

std::string utf8Of(char32_t ch) {
  std::string out;
  appendUtf8(out, ch);
  return out;
}

// The lines of the text, without their line ends.
std::vector<std::string_view> linesOf(std::string_view text) {
  // A text that ends in a line end yields a last empty line, and an empty text yields one empty
  // line, so a stop at the very end still has a line: "a\r\nb\n" gives "a", "b" and "".
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// Where the reader stopped, and what it was reading: toml++ says "Error
// while parsing SCOPE: DETAIL".
struct Stop {
  // Views into the source text, which must outlive the Stop.
  std::vector<std::string_view> lines;
  SourcePlace place;
  std::u32string line;  // the characters of the line it stopped in
  std::string_view scope;
  std::string_view detail;

  // The character it stopped at; a line end past the last one.
  char32_t character() const {
    // Column 0, an unknown place, wraps to a huge index here; the test of the column in the next
    // line keeps it from being used.
    const auto at = static_cast<std::size_t>(place.column - 1);
    return place.column > 0 && at < line.size() ? line[at] : U'\n';
  }
  SourceError at(int column, std::string text) const {
    return {{place.line, column}, std::move(text)};
  }
  SourceError here(std::string text) const { return {place, std::move(text)}; }
};

// The column of the quote that opens a text the line does not close.
std::optional<int> unclosedQuote(const std::u32string& line) {
  // Holds the quote character that is open, 0 outside a text. A # ends the scan only outside a
  // text, and one kind of quote does not close the other. In `a = "x` the quote at index 4 stays
  // open, which gives column 5.
  char32_t quote = 0;
  std::size_t opened = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char32_t ch = line[k];
    if (quote == 0) {
      if (ch == U'#') break;
      if (ch == U'"' || ch == U'\'') {
        quote = ch;
        opened = k;
      }
    } else if (quote == U'"' && ch == U'\\') {
      // Skips the escaped character, so that \" does not close the text. Texts in single quotes
      // have no escapes, hence the test for the double quote.
      ++k;
    } else if (ch == quote) {
      quote = 0;
    }
  }
  if (quote == 0) return std::nullopt;
  return static_cast<int>(opened) + 1;
}

// "ru" of a line "[ru]".
std::optional<std::string> headerName(std::string_view line) {
  // Only blanks may stand before the bracket, and whatever follows the closing one is ignored, so
  // "[ru] # note" still gives "ru".
  const std::size_t open = line.find_first_not_of(" \t");
  if (open == std::string_view::npos || line[open] != '[') return std::nullopt;
  const std::size_t close = line.find(']', open);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(open + 1, close - open - 1));
}

// The table whose header stands last above the line the reader stopped in.
std::optional<std::string> tableAbove(const Stop& stop) {
  std::optional<std::string> table;
  for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(stop.place.line); ++k) {
    if (auto name = headerName(stop.lines[k])) table = std::move(name);
  }
  return table;
}

// The header of a language table that the text lacks, if any.
std::optional<std::string> missingHeader(const Stop& stop) {
  for (const Language* language : languagesInFileOrder()) {
    // The code must match exactly, letter case included. The first language without a header is
    // the one returned, even if several lack theirs.
    const bool found =
        std::any_of(stop.lines.begin(), stop.lines.end(),
                    [&](std::string_view line) { return headerName(line) == language->code; });
    if (!found) return std::string(language->code);
  }
  return std::nullopt;
}

// ---- What each stop means --------------------------------------------------

SourceError textNotClosed(const Stop& stop) {
  // The open quote is looked for first, because a text left open can stop the reader at the line
  // end, which is itself a control character.
  if (const auto opened = unclosedQuote(stop.line)) {
    return stop.at(*opened, "the text has no closing quote");
  }
  if (stop.character() != U'\n') {
    std::string escape = "\\u00" + hexByte(static_cast<std::uint8_t>(stop.character()));
    return stop.here("a control character in a text: write it as " + escape);
  }
  // Reached when the stopped line itself leaves no quote open and the stop is at a line end, as
  // when the text began on an earlier line.
  return stop.here("the file ends inside a text: its closing quote is missing");
}

SourceError unknownEscape(const Stop& stop) {
  // The stop is taken to be at the character behind the backslash, so one column less marks the
  // backslash.
  return stop.at(stop.place.column - 1,
                 "\\" + utf8Of(stop.character()) + " is no escape: write a backslash as \\\\");
}

SourceError badCharacterEscape(const Stop& stop) {
  // Searches backwards from the stop for the backslash that began the escape: a stop at column 12
  // starts at index 11, and a backslash found at index 8 gives column 9. Without one the reader's
  // column stays.
  const std::size_t before = static_cast<std::size_t>(std::max(stop.place.column - 1, 0));
  const std::size_t backslash = stop.line.rfind(U'\\', before);
  const int column =
      backslash == std::u32string::npos ? stop.place.column : static_cast<int>(backslash) + 1;
  return stop.at(column, "an escape \\u takes 4 hex digits of a character, \\U 8");
}

SourceError tableTwice(const Stop& stop) {
  // value_or covers a line with no complete header; the message then shows empty brackets.
  const auto name = headerName(stop.lines[static_cast<std::size_t>(stop.place.line - 1)]);
  return stop.here("the table [" + name.value_or("") + "] is given twice");
}

SourceError headerNotClosed(const Stop& stop) {
  const std::size_t open = stop.line.find(U'[');
  return stop.at(open == std::u32string::npos ? stop.place.column : static_cast<int>(open) + 1,
                 "the table header has no closing \"]\"");
}

SourceError keyTwice(const Stop& stop) {
  // min turns npos, a line of blanks only, into the line's length, which leaves the key empty
  // instead of reading past the end.
  const std::size_t first = std::min(stop.line.find_first_not_of(U" \t"), stop.line.size());
  std::size_t end = first;
  while (end < stop.line.size() &&
         std::u32string_view(U" \t=.").find(stop.line[end]) == std::u32string_view::npos) {
    ++end;
  }
  std::string key;
  for (std::size_t k = first; k < end; ++k) appendUtf8(key, stop.line[k]);
  std::string message = key + " is set twice";
  if (const auto table = tableAbove(stop)) message += " in [" + *table + "]";
  // When a header line is lost, the fields below it fall into the table above and repeat its
  // names. With [ru] gone, the second hn is reported as set twice in [en], with a hint at [ru].
  if (const auto missing = missingHeader(stop)) {
    message += ": is the header [" + *missing + "] missing above it?";
  }
  return stop.at(static_cast<int>(first) + 1, message);
}

bool isTypographicQuote(char32_t ch) {
  static constexpr std::array<char32_t, 8> kQuotes = {U'\u201C', U'\u201D', U'\u201E', U'\u00AB',
                                                      U'\u00BB', U'\u2018', U'\u2019', U'\u201A'};
  return std::find(kQuotes.begin(), kQuotes.end(), ch) != kQuotes.end();
}

SourceError valueExpected(const Stop& stop) {
  const char32_t ch = stop.character();
  // Must come before the test for characters from 0x80 up, which these quotes would also pass,
  // giving the advice to add quotes.
  if (isTypographicQuote(ch)) {
    return stop.here("a text is written in straight quotes (\"), not " + utf8Of(ch));
  }
  // character() also gives a line end for an unknown column, so such a stop is reported as a
  // missing value too.
  if (ch == U'\n' || ch == U'#') return stop.here("the value is missing");
  if (ch >= 0x80 || (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z')) {
    return stop.here("a text needs quotes around it: \"...\"");
  }
  return stop.here("a value is expected: a text in quotes, a number, or [ ... ]");
}

SourceError moreAfterValue(const Stop& stop) {
  const auto at = static_cast<std::size_t>(std::max(stop.place.column - 1, 0));
  // A further quote on the line suggests that an unescaped one ended the text early: in `a = "say
  // "hi""` a stop at the h, column 11, finds the quote behind hi.
  if (at < stop.line.size() && stop.line.find(U'"', at) != std::u32string::npos) {
    return stop.here("more after the text's closing quote: a quote inside a text is written \\\"");
  }
  return stop.here("more after the value: a line holds one field, and a comment begins with #");
}

// The column where the number that the reader stopped in or behind begins.
int numberStart(const Stop& stop) {
  // Walks back from the stop to the nearest blank, delimiter or non-ASCII character. In `a = 0123`
  // a stop at the 1, index 5, moves to index 4 and returns column 5. The loop's upper bound keeps
  // a column beyond the line from being read.
  auto start = static_cast<std::size_t>(std::max(stop.place.column - 1, 0));
  const auto inNumber = [](char32_t ch) {
    return ch < 0x80 && std::u32string_view(U" \t=[],{}#\n").find(ch) == std::u32string_view::npos;
  };
  while (start > 0 && start <= stop.line.size() && inNumber(stop.line[start - 1])) --start;
  return static_cast<int>(start) + 1;
}

SourceError numberStop(const Stop& stop) {
  const int column = numberStart(stop);
  // The scope says only that a number was being read; the cause has to come from the wording of
  // the detail.
  if (stop.detail.find("leading zero") != std::string_view::npos) {
    return stop.at(column, "a number does not begin with 0");
  }
  if (stop.detail.find("representable") != std::string_view::npos) {
    return stop.at(column, "the number is too large");
  }
  return stop.at(column, "not a number");
}

// Whether the reader stopped in the name at the start of a line "name =":
// a field's line, where the value of an array was due.
bool atFieldLine(const Stop& stop) {
  const std::size_t first = stop.line.find_first_not_of(U" \t");
  if (first == std::u32string::npos || stop.place.column < static_cast<int>(first) + 1) {
    return false;
  }
  std::size_t end = first;
  const auto inName = [](char32_t ch) {
    return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9') ||
           ch == U'_' || ch == U'-';
  };
  while (end < stop.line.size() && inName(stop.line[end])) ++end;
  // Requiring the equals sign tells a field from an array entry: "12, 13" also begins with name
  // characters, but a comma follows. In "  hn = 3" only stops at columns 3 to 5 count, from the
  // name's first character to just behind its last.
  const std::size_t equals = std::min(stop.line.find_first_not_of(U" \t", end), stop.line.size());
  return end > first && stop.place.column <= static_cast<int>(end) + 1 &&
         equals < stop.line.size() && stop.line[equals] == U'=';
}

SourceError notALine(const Stop& stop) {
  if (stop.character() >= 0x80) {
    return stop.here("a field's name is written in ASCII letters, digits, - and _");
  }
  return stop.here("a line holds a field (name = value), a header such as [en], or a comment (#)");
}

struct Rule {
  std::string_view scope;   // part of what the reader was reading; empty for any
  std::string_view detail;  // part of what it says; empty for any
  // A plain function pointer, so the lambdas in the table must not capture anything.
  SourceError (*describe)(const Stop&);
};

// In order: the first rule that fits says it.
constexpr Rule kRules[] = {
    {"", "utf-8", [](const Stop& stop) { return stop.here(std::string(kSaveAsUtf8)); }},
    {"string", "control character", textNotClosed},
    {"string", "end-of-file", textNotClosed},
    {"string", "unknown escape", unknownEscape},
    {"unicode", "", badCharacterEscape},
    {"table header", "redefine", tableTwice},
    {"table header", "expected ']'", headerNotClosed},
    {"", "redefine", keyTwice},
    {"", "cannot insert", keyTwice},
    {"", "expected '='",
     [](const Stop& stop) { return stop.here("\"=\" is missing between the name and the value"); }},
    {"value", "could not determine", valueExpected},
    {"", "expected value", valueExpected},
    {"key-value pair", "end-of-file", valueExpected},
    {"array", "expected comma",
     [](const Stop& stop) {
       return stop.here("\",\" or \"]\" expected between the entries of the array");
     }},
    {"array", "end-of-file",
     [](const Stop& stop) {
       return stop.here("the file ends inside an array: its \"]\" is missing");
     }},
    {"inline table", "dangling comma",
     [](const Stop& stop) { return stop.here("no \",\" before the \"}\" of { ... }"); }},
    {"inline table", "",
     [](const Stop& stop) {
       // Said for whatever the rules above leave of an inline table's stops, as this rule's empty
       // detail fits any; a narrower rule placed below it would not be reached.
       return stop.here("{ ... } is written on one line, as { hex = \"00 43\" }");
     }},
    {"", "expected a comment or whitespace", moreAfterValue},
    {"", "value-terminator", moreAfterValue},
    {"integer", "", numberStop},
    {"floating-point", "", numberStop},
    {"", "bare key", [](const Stop& stop) { return stop.here("a field name is expected here"); }},
    {"root table", "expected keys", notALine},
};

}  // namespace

std::optional<SourceError> firstNonUtf8(std::string_view text) {
  SourcePlace place{1, 1};
  while (!text.empty()) {
    const Utf8Char ch = decodeUtf8(text);
    if (ch.status != Utf8Char::Status::kComplete) {
      return SourceError{place, "the byte \\x" + hexByte(static_cast<std::uint8_t>(text[0])) +
                                    " is not UTF-8: " + std::string(kSaveAsUtf8)};
    }
    // Columns count characters, not bytes, so a two-byte letter moves the column by 1. A line feed
    // starts the next line at column 1.
    place = ch.value == U'\n' ? SourcePlace{place.line + 1, 1}
                              : SourcePlace{place.line, place.column + 1};
    text.remove_prefix(ch.length);
  }
  return std::nullopt;
}

SourceError syntaxError(std::string_view text, SourcePlace stoppedAt, std::string_view readerSays) {
  // The whole message serves as detail and the scope stays empty until the split below succeeds,
  // so rules with an empty scope can still fit a message of another form.
  Stop stop{linesOf(text), stoppedAt, {}, {}, readerSays};
  if (stoppedAt.line < 1 || static_cast<std::size_t>(stoppedAt.line) > stop.lines.size()) {
    // A line outside the text makes the place unknown, 0 and 0, and leaves the stopped line empty.
    stop.place = {};
  } else {
    const std::string_view line = stop.lines[static_cast<std::size_t>(stoppedAt.line - 1)];
    // A line that does not decode is treated as empty.
    stop.line = decodeUtf8Text(line).value_or(U"");
  }
  constexpr std::string_view kScoped = "Error while parsing ";
  const std::size_t colon = readerSays.find(": ");
  if (readerSays.starts_with(kScoped) && colon != std::string_view::npos) {
    // "Error while parsing string: unknown escape" has its colon at 26; less the 20 characters of
    // the prefix, that gives the 6 of "string".
    stop.scope = readerSays.substr(kScoped.size(), colon - kScoped.size());
    stop.detail = readerSays.substr(colon + 2);
  }
  // In these scopes a stop in a field's name says nothing about an array, since the reader was at
  // a line of its own and not waiting for an entry.
  const bool inLine =
      stop.scope == "key-value pair" || stop.scope == "table header" || stop.scope == "root table";
  // Comes before the rules, which would otherwise ask for a comma at the field's name. If `lcap =
  // [1, 2` is followed by `hn = 3`, the error stands at hn and names the array before it.
  if (!inLine && atFieldLine(stop)) {
    const auto first = static_cast<int>(stop.line.find_first_not_of(U" \t"));
    return stop.at(first + 1, "the array before this line has no closing \"]\"");
  }
  // Both parts are matched as substrings, and an empty one fits anything; the scope "value"
  // therefore also fits "key-value pair". Special rules must stand before general ones: "redefine"
  // in a table header comes before "redefine" in any scope.
  for (const Rule& rule : kRules) {
    if (stop.scope.find(rule.scope) != std::string_view::npos &&
        stop.detail.find(rule.detail) != std::string_view::npos) {
      return rule.describe(stop);
    }
  }
  return stop.here("not valid TOML (the TOML reader says: " + std::string(readerSays) + ")");
}

}  // namespace dm
