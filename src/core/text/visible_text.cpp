/*
 * Passes text through decodeUtf8 one character at a time, copying complete printable characters
 * unchanged and writing controls and broken bytes as escapes; both string forms run the streaming
 * one with final set, so nothing is held back.
 */
#include "core/text/visible_text.h"

#include "core/text/utf8.h"

namespace dm {
namespace {

bool isControl(char32_t ch, bool keepLineEnds) {
  return (ch < 0x20 && !(keepLineEnds && ch == '\n')) || (ch >= 0x7F && ch <= 0x9F);
}

void appendEscape(std::string& out, const char* prefix, unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += prefix;
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

}  // namespace

std::size_t appendVisible(std::string_view text, bool final, std::string& out, bool keepLineEnds) {
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Char ch = decodeUtf8(text.substr(at));
    if (ch.status == Utf8Char::Status::kIncomplete && !final) break;
    if (ch.status != Utf8Char::Status::kComplete) {
      // One byte is escaped even when decodeUtf8 reports a longer run, and decoding resumes at the
      // next: a final E2 82 gives \xe2\x82.
      appendEscape(out, "\\x", static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    if (isControl(ch.value, keepLineEnds)) {
      // Two digits are enough, since isControl accepts nothing above U+009F.
      appendEscape(out, "\\u00", static_cast<unsigned>(ch.value));
    } else {
      out.append(text.substr(at, ch.length));
    }
    at += ch.length;
  }
  return at;
}

std::string visibleText(std::string_view text) {
  std::string out;
  appendVisible(text, true, out);
  return out;
}

std::string visibleLine(std::string_view text) {
  std::string out;
  appendVisible(text, true, out, false);
  return out;
}

}  // namespace dm
