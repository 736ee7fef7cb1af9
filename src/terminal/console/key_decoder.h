// Turns the bytes a terminal sends for the keyboard into the keys a PC
// keyboard gives: characters in code page 866, and 0 followed by a scan code
// for keys without a character. Pure: the caller reads the bytes and passes
// in the time they arrived, so the Esc timeout can be tested without waiting.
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

  // Decodes bytes that arrived at now; returns the keys they complete.
  Keys feed(std::string_view bytes, Time now);
  // Returns the keys that the time passed since the last byte completes.
  Keys expire(Time now);
  // When expire() has something to do; empty when nothing is pending.
  std::optional<Time> deadline() const;

 private:
  void decode(bool final, Keys& keys);

  std::string pending_;  // the start of a sequence or character still open
  Time lastByte_{0};
};

}  // namespace dm
