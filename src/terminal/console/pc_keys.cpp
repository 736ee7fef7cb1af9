#include "terminal/console/pc_keys.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/text/cp866.h"
#include "terminal/console/console.h"

namespace dm {
namespace {

using Keys = std::vector<std::uint8_t>;

constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kDel = 0x7F;

// Windows' virtual key codes of the keys without a character, for an event
// that comes without its scan code.
constexpr std::uint16_t kVirtualF1 = 0x70;
constexpr std::uint16_t kVirtualF12 = 0x7B;

// The keys whose scan code the editor gets as it is: F1 to F10, Home, the
// arrows, the page keys, End, Insert, Delete (the keypad's too, with Num
// Lock off).
bool isPlainScan(std::uint8_t scanCode) {
  if (scanCode >= scan::kF1 && scanCode <= scan::kF10) return true;
  switch (scanCode) {
    case scan::kHome:
    case scan::kUp:
    case scan::kPageUp:
    case scan::kLeft:
    case scan::kRight:
    case scan::kEnd:
    case scan::kDown:
    case scan::kPageDown:
    case scan::kInsert:
    case scan::kDelete:
      return true;
    default:
      return false;
  }
}

// The scan code of a key without a character; empty for the keys that
// give nothing (Shift, Caps Lock, the Windows keys ...).
std::optional<std::uint8_t> scanOfKey(const ConsoleKeyEvent& event) {
  constexpr std::uint16_t kF11Scan = 87;
  constexpr std::uint16_t kF12Scan = 88;
  if (event.scanCode == kF11Scan) return scan::kF11;
  if (event.scanCode == kF12Scan) return scan::kF12;
  if (event.scanCode <= 0xFF && isPlainScan(static_cast<std::uint8_t>(event.scanCode))) {
    return static_cast<std::uint8_t>(event.scanCode);
  }
  // The function keys by their virtual key codes alone.
  if (event.scanCode == 0 && event.virtualKey >= kVirtualF1 && event.virtualKey <= kVirtualF12) {
    const int number = event.virtualKey - kVirtualF1;  // 0 for F1
    if (number < 10) return static_cast<std::uint8_t>(scan::kF1 + number);
    return number == 10 ? scan::kF11 : scan::kF12;
  }
  return std::nullopt;
}

// The key of a character typed: the terminal's bytes for it, decoded.
std::optional<std::uint8_t> keyOfCharacter(char16_t ch) {
  if (ch == '\r' || ch == kLineFeed) return kEnter;
  if (ch == kDel || ch == kBackspace) return kBackspace;
  if (ch == 0) return std::nullopt;
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  // A letter code page 866 has; no control of the C1 range, and no half of
  // a character beyond the 16 bits.
  if (ch < 0xA0 || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  const auto byte = unicodeToCp866(ch);
  if (byte && *byte >= 0x80) return byte;
  return std::nullopt;
}

std::optional<Keys> keysOfAltKey(const ConsoleKeyEvent& event) {
  const bool alt =
      (event.modifiers & (ConsoleKeyEvent::kLeftAlt | ConsoleKeyEvent::kRightAlt)) != 0;
  const bool ctrl =
      (event.modifiers & (ConsoleKeyEvent::kLeftCtrl | ConsoleKeyEvent::kRightCtrl)) != 0;
  // Ctrl with Alt is AltGr where it gives a character: the character alone.
  if (!alt || (ctrl && event.character >= 0x20)) return std::nullopt;
  if (event.character == 0) return std::nullopt;  // Alt with a key without one: the key
  if (event.character < 0x80) {
    if (const auto code = altScan(static_cast<std::uint8_t>(event.character))) {
      return Keys{0, *code};
    }
  }
  // Alt with any other character is no PC key.
  return Keys{};
}

Keys keysOfPress(const ConsoleKeyEvent& event) {
  if (const auto alt = keysOfAltKey(event)) return *alt;
  if (event.character == kTab && (event.modifiers & ConsoleKeyEvent::kShift) != 0) {
    return {0, scan::kBackTab};
  }
  if (event.character != 0) {
    if (const auto key = keyOfCharacter(event.character)) return {*key};
    return {};
  }
  if (const auto code = scanOfKey(event)) return {0, *code};
  return {};
}

}  // namespace

std::optional<std::uint8_t> altScan(std::uint8_t ch) {
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(120 + (ch - '1'));
  if (ch == '0') return 129;
  if (ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
  // The letter rows of the PC keyboard and the scan code each row starts at.
  constexpr std::array<std::string_view, 3> kRows = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr std::array<std::uint8_t, 3> kFirst = {16, 30, 44};
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    const auto at = kRows[r].find(static_cast<char>(ch));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kFirst[r] + at);
  }
  return std::nullopt;
}

std::vector<std::uint8_t> keysOfEvent(const ConsoleKeyEvent& event) {
  Keys once;
  if (event.down) {
    once = keysOfPress(event);
  } else if (event.virtualKey == ConsoleKeyEvent::kAltKey && event.character != 0) {
    // A character typed as Alt and its number on the keypad comes as Alt
    // is let go.
    if (const auto key = keyOfCharacter(event.character)) once = {*key};
  }
  Keys keys;
  for (int k = 0; k < std::max<int>(event.repeat, 1); ++k)
    keys.insert(keys.end(), once.begin(), once.end());
  return keys;
}

}  // namespace dm
