/*
 * Checks keysOfEvent, which turns one console key event into the key bytes the editor reads. The
 * first test has no expected bytes of its own: it runs the terminal's bytes for the same key
 * through KeyDecoder and requires both paths to agree. The second spells out the bytes for events
 * with a missing scan code or virtual key, then varies the repeat count and the release. Both
 * build their events with pressed(), and changes to down or repeat are made on the event
 * afterwards.
 */
#include "terminal/console/pc_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/console/console.h"
#include "terminal/console/key_decoder.h"

namespace dm {
namespace {

using Keys = std::vector<std::uint8_t>;
using Event = ConsoleKeyEvent;

// With a character key, left Alt stands beside an Esc byte put before the character's own bytes,
// as \x1bq for Alt+Q.
constexpr std::uint32_t kLeftAlt = Event::kLeftAlt;
constexpr std::uint32_t kCtrl = Event::kLeftCtrl;
// A letter's character is already the capital, so Shift matters where the character does not show
// it: Tab is u'\t' either way, yet with Shift it is paired with \x1b[Z.
constexpr std::uint32_t kShift = Event::kShift;
// AltGr arrives as right Alt together with left Ctrl. It must not count as Alt or Ctrl when it
// yields a character: AltGr with u'@' is a plain @, while left Alt with Ctrl+A keeps its Esc.
constexpr std::uint32_t kAltGr = Event::kRightAlt | Event::kLeftCtrl;
constexpr std::uint32_t kEnhanced = 0x0100;  // the grey keys: no modifier

// A key pressed: virtual key, scan code, character, modifiers.
Event pressed(std::uint16_t virtualKey, std::uint16_t scanCode, char16_t character,
              std::uint32_t modifiers = 0) {
  // down and repeat keep their defaults, which the tables rely on to mean a single press.
  Event event;
  event.virtualKey = virtualKey;
  event.scanCode = scanCode;
  event.character = character;
  event.modifiers = modifiers;
  return event;
}

// Each key of the console gives what the same key gives the editor from a
// terminal: the terminal's bytes, decoded, stand beside it.
TEST(PcKeys, EveryKeyGivesWhatTheTerminalsBytesGive) {
  const struct {
    const char* what;
    Event event;
    // A std::string, because Ctrl+Space is a single zero byte that a plain literal would lose.
    // Empty means that the key must give nothing, as Shift alone.
    std::string terminal;
  } cases[] = {
      {"a letter", pressed('A', 30, u'a'), "a"},
      {"a capital", pressed('A', 30, u'A', kShift), "A"},
      {"a digit", pressed('1', 2, u'1'), "1"},
      {"Enter", pressed(0x0D, 28, u'\r'), "\r"},
      {"the keypad's Enter", pressed(0x0D, 28, u'\r', kEnhanced), "\r"},
      {"Ctrl+J", pressed('J', 36, u'\n', kCtrl), "\n"},
      {"Backspace", pressed(0x08, 14, u'\b'), "\x7f"},
      {"Ctrl+Backspace", pressed(0x08, 14, 0x7F, kCtrl), "\b"},
      {"Esc", pressed(0x1B, 1, 0x1B), "\x1b"},
      {"Tab", pressed(0x09, 15, u'\t'), "\t"},
      {"Shift+Tab", pressed(0x09, 15, u'\t', kShift), "\x1b[Z"},
      {"Ctrl+A", pressed('A', 30, 0x01, kCtrl), "\x01"},
      {"Ctrl+D", pressed('D', 32, 0x04, kCtrl), "\x04"},
      {"Ctrl+S", pressed('S', 31, 0x13, kCtrl), "\x13"},
      {"Ctrl+Space", pressed(0x20, 57, 0, kCtrl), std::string(1, '\0')},
      {"F1", pressed(0x70, 59, 0), "\x1bOP"},
      {"F5", pressed(0x74, 63, 0), "\x1b[15~"},
      {"F10", pressed(0x79, 68, 0), "\x1b[21~"},
      {"F11", pressed(0x7A, 87, 0), "\x1b[23~"},
      {"F12", pressed(0x7B, 88, 0), "\x1b[24~"},
      {"Shift+F3", pressed(0x72, 61, 0, kShift), "\x1b[1;2R"},
      {"Up", pressed(0x26, 72, 0, kEnhanced), "\x1b[A"},
      {"Down", pressed(0x28, 80, 0, kEnhanced), "\x1b[B"},
      {"Right", pressed(0x27, 77, 0, kEnhanced), "\x1b[C"},
      {"Left", pressed(0x25, 75, 0, kEnhanced), "\x1b[D"},
      {"Ctrl+Left", pressed(0x25, 75, 0, kCtrl | kEnhanced), "\x1b[1;5D"},
      {"Home", pressed(0x24, 71, 0, kEnhanced), "\x1b[H"},
      {"End", pressed(0x23, 79, 0, kEnhanced), "\x1b[F"},
      {"Page Up", pressed(0x21, 73, 0, kEnhanced), "\x1b[5~"},
      {"Page Down", pressed(0x22, 81, 0, kEnhanced), "\x1b[6~"},
      {"Insert", pressed(0x2D, 82, 0, kEnhanced), "\x1b[2~"},
      {"Delete", pressed(0x2E, 83, 0, kEnhanced), "\x1b[3~"},
      {"the keypad's 8 without Num Lock", pressed(0x26, 72, 0), "\x1bOA"},
      {"the keypad's 8 with Num Lock", pressed(0x68, 72, u'8'), "8"},
      {"the keypad's 5 without Num Lock", pressed(0x0C, 76, 0), "\x1b[E"},
      {"Alt+Q", pressed('Q', 16, u'q', kLeftAlt), "\x1bq"},
      {"Alt+M", pressed('M', 50, u'm', kLeftAlt), "\x1bm"},
      {"Alt+1", pressed('1', 2, u'1', kLeftAlt),
       "\x1b"
       "1"},
      {"Alt+0", pressed('0', 11, u'0', kLeftAlt),
       "\x1b"
       "0"},
      {"Alt+comma", pressed(0xBC, 51, u',', kLeftAlt), "\x1b,"},
      {"Alt+Up", pressed(0x26, 72, 0, kLeftAlt | kEnhanced), "\x1b[1;3A"},
      {"Alt+Enter", pressed(0x0D, 28, u'\r', kLeftAlt), "\x1b\r"},
      {"Ctrl+Alt+A", pressed('A', 30, 0x01, kLeftAlt | kCtrl), "\x1b\x01"},
      {"a Cyrillic letter", pressed('F', 33, u'а'), "\xd0\xb0"},
      {"Alt with a Cyrillic letter", pressed('F', 33, u'а', kLeftAlt), "\x1b\xd0\xb0"},
      {"AltGr with a character", pressed('Q', 16, u'@', kAltGr), "@"},
      {"a letter code page 866 lacks", pressed('E', 18, u'€', kAltGr), "\xe2\x82\xac"},
      {"a C1 control", pressed(0, 0, 0x85), "\xc2\x85"},
      {"Shift alone", pressed(0x10, 42, 0, kShift), ""},
      {"Caps Lock", pressed(0x14, 58, 0), ""},
      {"the Windows key", pressed(0x5B, 91, 0, kEnhanced), ""},
  };
  for (const auto& c : cases) {
    // A new decoder for each case, so that an unfinished sequence cannot run into the next one.
    KeyDecoder decoder;
    Keys fromTerminal = decoder.feed(c.terminal, KeyDecoder::Time{0});
    // A lone Esc could still begin a sequence, so feed may hold it back; a much later time makes
    // the decoder give it up.
    const Keys rest = decoder.expire(KeyDecoder::Time{100000});
    fromTerminal.insert(fromTerminal.end(), rest.begin(), rest.end());
    EXPECT_EQ(keysOfEvent(c.event), fromTerminal) << c.what;
  }
}

// What the decoded bytes stand for, spelled out once for the keys the
// console reports in its own ways.
TEST(PcKeys, KeysTheConsoleReportsInItsOwnWays) {
  const struct {
    const char* what;
    Event event;
    // A key without a character is a zero byte and then its code. F2 follows F1 directly, hence
    // kF1 + 1, while F11 and F12 have constants of their own.
    Keys keys;
  } cases[] = {
      // Wine's console has no scan code for some keys: their virtual keys
      // tell them.
      {"F2 without its scan code", pressed(0x71, 0, 0), {0, scan::kF1 + 1}},
      {"F11 without its scan code", pressed(0x7A, 0, 0), {0, scan::kF11}},
      {"F12 without its scan code", pressed(0x7B, 0, 0), {0, scan::kF12}},
      // Home and End as wine's console gives them: virtual key 0.
      {"Home with virtual key 0", pressed(0, 71, 0), {0, scan::kHome}},
      {"End with virtual key 0", pressed(0, 79, 0), {0, scan::kEnd}},
      {"a key of no kind", pressed(0, 0, 0), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keysOfEvent(c.event), c.keys) << c.what;

  Event held = pressed('1', 2, u'1');
  // One event can stand for several presses of a held key.
  held.repeat = 3;
  EXPECT_EQ(keysOfEvent(held), (Keys{'1', '1', '1'}));
  // A count of zero still gives the key once, so the press is not lost.
  held.repeat = 0;
  EXPECT_EQ(keysOfEvent(held), (Keys{'1'}));
  Event letGo = pressed('1', 2, u'1');
  // A release gives nothing even though the event still carries its character.
  letGo.down = false;
  EXPECT_EQ(keysOfEvent(letGo), Keys{});
  // A character typed as Alt and its number on the keypad (Alt+0228 for ф)
  // comes as Alt is let go.
  Event altUp = pressed(Event::kAltKey, 56, u'ф');
  // The one release here that does give a key: dropping all releases would lose characters typed
  // by number.
  altUp.down = false;
  // The character comes out as one byte of code page 866, where ф is 0xE4, or 228.
  EXPECT_EQ(keysOfEvent(altUp), Keys{0xE4});
}

}  // namespace
}  // namespace dm
