// The keys of the PC keyboard as the editor reads them (console.h): the
// scan codes Alt gives with a letter or a digit, and the keys of a key
// event that carries its scan code, as the Windows console reports every
// key. Pure, so that it is tested on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace dm {

// The scan code of Alt with the ASCII letter (either case) or digit; empty
// for any other character.
std::optional<std::uint8_t> altScan(std::uint8_t ch);

// A key event of the console: the fields of Windows' KEY_EVENT_RECORD.
struct ConsoleKeyEvent {
  // The bits of dwControlKeyState that tell the modifiers held.
  static constexpr std::uint32_t kRightAlt = 0x0001;
  static constexpr std::uint32_t kLeftAlt = 0x0002;
  static constexpr std::uint32_t kRightCtrl = 0x0004;
  static constexpr std::uint32_t kLeftCtrl = 0x0008;
  static constexpr std::uint32_t kShift = 0x0010;
  // The virtual key code of Alt (VK_MENU).
  static constexpr std::uint16_t kAltKey = 0x12;

  bool down = true;
  std::uint16_t repeat = 1;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char16_t character = 0;  // UTF-16; 0 for a key without one
  std::uint32_t modifiers = 0;
};

// What the editor gets for the event, as it gets for the same key from a
// terminal: a character in code page 866, 0 and the scan code for a key
// without one (F1 to F12, the arrows, Home, End, the page keys, Insert,
// Delete, Shift+Tab, Alt with a letter or digit), nothing for the rest; a
// key held down as many times as it repeated.
std::vector<std::uint8_t> keysOfEvent(const ConsoleKeyEvent& event);

}  // namespace dm
