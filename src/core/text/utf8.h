// UTF-8, strictly: no overlong forms, no surrogates, nothing past U+10FFFF.
// The one decoder of the program; every text read as UTF-8 goes through it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dm {

struct Utf8Char {
  enum class Status {
    kComplete,    // value holds the character, length its bytes
    kIncomplete,  // the text ends inside a character that is fine so far
    kInvalid,     // length bytes (at least one) cannot start a character
  };
  Status status = Status::kInvalid;
  char32_t value = 0;
  std::size_t length = 0;
};

// The character the text starts with. text must not be empty.
Utf8Char decodeUtf8(std::string_view text);

// Every character of a valid text; empty when any byte breaks the rules.
std::optional<std::u32string> decodeUtf8Text(std::string_view text);

void appendUtf8(std::string& out, char32_t ch);

// The characters of a UTF-8 text, counted by their first bytes: the columns
// it takes in a terminal when none is wide.
std::size_t utf8Length(std::string_view text);
// The first count characters of a UTF-8 text, counted the same way.
std::string_view utf8Prefix(std::string_view text, std::size_t count);

}  // namespace dm
