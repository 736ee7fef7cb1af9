// What is wrong with a TOML source that cannot be read, said for whoever
// edits the texts rather than in the TOML reader's words, and where.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dm {

// A place in the source, counted from 1: the line, and the column in
// characters; 0 where it is not known.
struct SourcePlace {
  int line = 0;
  int column = 0;
  bool operator<(const SourcePlace& other) const {
    return std::pair(line, column) < std::pair(other.line, other.column);
  }
};

// What is wrong ("en.hn: not an integer"), and where.
struct SourceError {
  SourcePlace place;
  std::string text;
};

// The first byte that is no part of UTF-8; none when the whole text is.
std::optional<SourceError> firstNonUtf8(std::string_view text);

// The error of a UTF-8 text that the TOML reader stopped reading at
// stoppedAt, saying readerSays ("Error while parsing string: ...").
SourceError syntaxError(std::string_view text, SourcePlace stoppedAt, std::string_view readerSays);

}  // namespace dm
