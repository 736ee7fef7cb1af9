/*
 * Converts between code page 866, Unicode and UTF-8, and lower-cases code page 866 text.
 * cp866ToUnicode is the base: cp866Glyph overrides it for control codes, unicodeToCp866 builds its
 * reverse table from it, and cp866ToUtf8 applies it to each byte. Every byte has a character, but
 * not every character has a byte, so only the way back can fail.
 */
#include "core/text/cp866.h"

#include <array>

#include "core/text/utf8.h"

namespace dm {
namespace {

// 0x00-0x1F as the PC draws them.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// 0xB0-0xDF: shades and box drawing.
constexpr std::array<char32_t, 48> kBoxGlyphs = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};

// 0xF0-0xFF.
constexpr std::array<char32_t, 16> kHighGlyphs = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457,
                                                  0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
                                                  0x2116, 0x00A4, 0x25A0, 0x00A0};

}  // namespace

char32_t cp866ToUnicode(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  // The Russian letters are consecutive in Unicode but split here by the box glyphs: 0x80 to 0xAF
  // give 0x0410 to 0x043F, and 0xE0 resumes at 0x0440.
  if (byte < 0xB0) return 0x0410 + (byte - 0x80);  // А..Я, а..п
  if (byte < 0xE0) return kBoxGlyphs[byte - 0xB0];
  if (byte < 0xF0) return 0x0440 + (byte - 0xE0);  // р..я
  return kHighGlyphs[byte - 0xF0];
}

char32_t cp866Glyph(std::uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte == 0x7F) return 0x2302;
  return cp866ToUnicode(byte);
}

std::optional<std::uint8_t> unicodeToCp866(char32_t ch) {
  // ASCII has the same numbers in both, so the reverse table needs only the 128 upper bytes.
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  // A reverse table built once from the forward one.
  static const auto reverse = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 128> table{};
    for (std::size_t k = 0; k < table.size(); ++k) {
      const auto byte = static_cast<std::uint8_t>(0x80 + k);
      table[k] = {cp866ToUnicode(byte), byte};
    }
    return table;
  }();
  // The table is in byte order, not sorted by character, so it is scanned from the start.
  for (const auto& [unicode, byte] : reverse) {
    if (unicode == ch) return byte;
  }
  return std::nullopt;
}

std::string cp866ToUtf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) appendUtf8(out, cp866ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::optional<std::string> utf8ToCp866(std::string_view utf8) {
  const auto characters = decodeUtf8Text(utf8);
  if (!characters) return std::nullopt;
  std::string out;
  for (const char32_t ch : *characters) {
    const auto byte = unicodeToCp866(ch);
    // One character without a byte rejects the whole text; the part converted so far is dropped.
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string lowerCaseCp866(std::string text) {
  for (char& c : text) {
    // The tests read this copy, not c, so a letter already shifted is not shifted again. The
    // capitals need two distances because their small forms are split: 0x80 becomes 0xA0, but 0x90
    // becomes 0xE0.
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 'A' && b <= 'Z') c = static_cast<char>(b + 32);
    if (b >= 0x80 && b <= 0x8F) c = static_cast<char>(b + 0x20);  // А..П
    if (b >= 0x90 && b <= 0x9F) c = static_cast<char>(b + 0x50);  // Р..Я
    if (b == 0xF0) c = static_cast<char>(0xF1);                   // Ё
  }
  return text;
}

}  // namespace dm
