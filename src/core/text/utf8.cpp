#include "core/text/utf8.h"

#include <algorithm>
#include <cstdint>

namespace dm {
namespace {

std::size_t sequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // a continuation byte, or a lead that only overlong forms use
}

// The range the second byte must lie in; the later bytes are 0x80 to 0xBF.
// The narrow ranges keep out overlong forms, surrogates and values past
// U+10FFFF.
std::pair<std::uint8_t, std::uint8_t> secondByteRange(std::uint8_t lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

// Every byte but a continuation byte begins a character.
bool startsCharacter(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) != 0x80; }

}  // namespace

Utf8Char decodeUtf8(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  const std::size_t length = sequenceLength(lead);
  if (length == 0) return {Utf8Char::Status::kInvalid, 0, 1};
  if (length == 1) return {Utf8Char::Status::kComplete, lead, 1};
  char32_t value = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= text.size()) return {Utf8Char::Status::kIncomplete, 0, text.size()};
    const auto byte = static_cast<std::uint8_t>(text[k]);
    const auto [low, high] =
        k == 1 ? secondByteRange(lead) : std::pair<std::uint8_t, std::uint8_t>{0x80, 0xBF};
    // The bytes so far are broken; the one that broke them may start a
    // character of its own.
    if (byte < low || byte > high) return {Utf8Char::Status::kInvalid, 0, k};
    value = (value << 6) | (byte & 0x3Fu);
  }
  return {Utf8Char::Status::kComplete, value, length};
}

std::optional<std::u32string> decodeUtf8Text(std::string_view text) {
  std::u32string out;
  while (!text.empty()) {
    const Utf8Char ch = decodeUtf8(text);
    if (ch.status != Utf8Char::Status::kComplete) return std::nullopt;
    out.push_back(ch.value);
    text.remove_prefix(ch.length);
  }
  return out;
}

void appendUtf8(std::string& out, char32_t ch) {
  const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (ch < 0x80) {
    put(ch);
  } else if (ch < 0x800) {
    put(0xC0 | (ch >> 6));
    put(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    put(0xE0 | (ch >> 12));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  } else {
    put(0xF0 | (ch >> 18));
    put(0x80 | ((ch >> 12) & 0x3F));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  }
}

std::size_t utf8Length(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), startsCharacter));
}

std::string_view utf8Prefix(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if (startsCharacter(text[at]) && seen++ == count) break;
  }
  return text.substr(0, at);
}

}  // namespace dm
