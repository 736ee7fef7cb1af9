// Turns the bytes a terminal sends for the keyboard into the keys a PC
// keyboard gives: characters in code page 866, and 0 followed by a scan code
// for keys without a character. Pure: the caller reads the bytes and passes
// in the time they arrived, so the Esc timeout can be tested without waiting.
// The control strings a terminal may send among the keys (OSC, DCS, APC, PM,
// SOS), in their 7-bit forms and in their 8-bit ones (as UTF-8 carries them,
// and as raw bytes from a terminal in an 8-bit mode), and escape sequences
// too long to be keys are skipped to their end without being kept, however
// long they are and however they are split.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dm {

class KeyDecoder {
 public:
  using Time = std::chrono::milliseconds;  // any monotonic clock, in ms
  using Keys = std::vector<std::uint8_t>;

  // An Esc with nothing behind it for this long is the Esc key; an
  // unfinished sequence left this long is dropped.
  static constexpr Time kTimeout{50};
  // A string or overlong sequence left this long without its end is given up,
  // so that one cut short does not take the keyboard for good. A terminal
  // sends a string in one write, its pieces come microseconds apart (a few
  // milliseconds between tmux send-keys calls); a second is far past that
  // even on a loaded machine, and short enough for a person who stops typing.
  static constexpr Time kStringTimeout{1000};

  // What is being skipped: a string that BEL or ST ends (OSC), one that only
  // ST ends (DCS, APC, PM, SOS), or the rest of an overlong sequence, up to
  // its final byte. Public only so that the decoding steps can name it.
  enum class Skipping : std::uint8_t { kNothing, kStringToBelOrSt, kStringToSt, kSequenceTail };

  // Decodes bytes that arrived at now; returns the keys they complete.
  Keys feed(std::string_view bytes, Time now);
  // Returns the keys that the time passed since the last byte completes.
  Keys expire(Time now);
  // When expire() has something to do; empty when nothing is pending.
  std::optional<Time> deadline() const;

 private:
  void decode(bool timedOut, Keys& keys);

  std::string pending_;  // the start of a sequence or character still open
  Skipping skipping_ = Skipping::kNothing;
  Time lastByte_{0};
};

}  // namespace dm
