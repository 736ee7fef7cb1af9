// Code page 866, the code page of every text the screens show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dm {

// The character a byte stands for in text: bytes below 0x20 and 0x7F are the
// control characters of the same number.
char32_t cp866ToUnicode(std::uint8_t byte);
// The glyph the PC screen shows for a byte: as above, but the control range
// shows the PC graphic glyphs (0x00 as a blank), so no text byte can ever act
// as a control character on a terminal.
char32_t cp866Glyph(std::uint8_t byte);
// The byte of a character, if code page 866 has one (controls included).
std::optional<std::uint8_t> unicodeToCp866(char32_t ch);

std::string cp866ToUtf8(std::string_view bytes);

// The text with its capital letters small, ASCII and Russian alike, so that
// names can be compared whatever their case.
std::string lowerCaseCp866(std::string text);
// Empty when the text is no valid UTF-8 or holds a character code page 866
// lacks.
std::optional<std::string> utf8ToCp866(std::string_view utf8);

}  // namespace dm
