// The key decoder: any bytes, split anywhere and arriving at any times, give
// only keys that a PC keyboard gives; an Esc key comes only from an Esc byte
// that nothing followed in time (or that another Esc followed), so an unknown
// sequence never turns into Esc and letters; and how the bytes of one burst
// are split does not matter, only the pauses of the timeouts do (the Esc
// timeout, and the longer one after which an unended string is given up).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "terminal/console/key_decoder.h"

namespace dm::fuzz {
namespace {

using Time = KeyDecoder::Time;
using Keys = KeyDecoder::Keys;

constexpr Time kEscTimeout = KeyDecoder::kTimeout;
constexpr Time kStringTimeout = KeyDecoder::kStringTimeout;

constexpr std::uint8_t kEscKey = 27;
constexpr char kEscByte = '\x1b';

// Scan codes of PC keys without a character: Shift+Tab, the Alt letters,
// F1..F10, the cursor block, the Alt digits, F11 and F12.
constexpr std::array<bool, 256> kScanCodes = [] {
  std::array<bool, 256> codes{};
  codes[15] = true;
  for (std::size_t c = 16; c <= 25; ++c) codes[c] = true;  // Alt+Q..P
  for (std::size_t c = 30; c <= 38; ++c) codes[c] = true;  // Alt+A..L
  for (std::size_t c = 44; c <= 50; ++c) codes[c] = true;  // Alt+Z..M
  for (std::size_t c = 59; c <= 68; ++c) codes[c] = true;  // F1..F10
  for (const int c : {71, 72, 73, 75, 77, 79, 80, 81, 82, 83})
    codes[static_cast<std::size_t>(c)] = true;
  for (std::size_t c = 120; c <= 129; ++c) codes[c] = true;  // Alt+1..0
  codes[133] = codes[134] = true;
  return codes;
}();

// One return of feed() or expire(): characters, 0 and a scan code together,
// no line feed (Enter is 13), no DEL (Backspace is 8).
void checkKeys(const Keys& keys) {
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::uint8_t key = keys[k];
    if (key == 0) {
      DM_FUZZ_CHECK(k + 1 < keys.size());
      DM_FUZZ_CHECK(kScanCodes[keys[k + 1]]);
      ++k;
      continue;
    }
    DM_FUZZ_CHECK(key != '\n' && key != 0x7F);
  }
}

std::size_t escKeys(const Keys& keys) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (keys[k] == 0) {
      ++k;
    } else if (keys[k] == kEscKey) {
      ++count;
    }
  }
  return count;
}

struct Chunk {
  std::string bytes;
  Time at;
  bool expireFirst;  // a look at the clock before the bytes come
};

// The bytes of every stretch shorter than the Esc timeout fed at once, but
// for the last one, which comes at its own time (the timeouts count from
// it); what the keyboard says must not depend on how the bytes were split.
Keys decodeByBursts(const std::vector<Chunk>& chunks) {
  KeyDecoder decoder;
  Keys keys;
  std::string burst;
  Time burstAt{0};
  Time lastByte{0};
  auto take = [&keys](const Keys& more) { keys.insert(keys.end(), more.begin(), more.end()); };
  auto flush = [&] {
    if (burst.empty()) return;
    const std::string_view bytes = burst;
    take(decoder.feed(bytes.substr(0, bytes.size() - 1), burstAt));
    take(decoder.feed(bytes.substr(bytes.size() - 1), lastByte));
    burst.clear();
  };
  for (const Chunk& chunk : chunks) {
    if (chunk.bytes.empty()) continue;
    if (!burst.empty() && chunk.at - burstAt >= kEscTimeout) {
      flush();
      // What is left times out before the next bytes come.
      if (chunk.at - lastByte >= kEscTimeout) take(decoder.expire(lastByte + kEscTimeout));
      if (chunk.at - lastByte >= kStringTimeout) take(decoder.expire(lastByte + kStringTimeout));
    }
    if (burst.empty()) burstAt = chunk.at;
    burst += chunk.bytes;
    lastByte = chunk.at;
  }
  flush();
  take(decoder.expire(lastByte + kStringTimeout));
  return keys;
}

std::vector<Chunk> chunksFrom(FuzzedDataProvider& in) {
  std::vector<Chunk> chunks;
  Time now{0};
  while (in.remaining_bytes() > 0 && chunks.size() < 64) {
    // Mostly within the Esc timeout, now and then just at one of the
    // timeouts or far past them.
    const int step = in.ConsumeIntegralInRange<int>(0, 9);
    if (step == 5) now += kEscTimeout - Time(1);
    if (step == 6) now += kEscTimeout;
    if (step == 7) now += Time(in.ConsumeIntegralInRange<int>(0, 3000));
    if (step == 8) now += kStringTimeout - Time(1);
    if (step == 9) now += kStringTimeout;
    if (step < 5) now += Time(step * 9);
    Chunk chunk;
    chunk.at = now;
    chunk.expireFirst = in.ConsumeBool();
    chunk.bytes = in.ConsumeRandomLengthString(12);
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

}  // namespace
}  // namespace dm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dm::fuzz;
  FuzzedDataProvider in(data, size);
  const std::vector<Chunk> chunks = chunksFrom(in);

  dm::KeyDecoder decoder;
  Keys all;
  // Esc keys that feeding may give: one for each Esc byte that another Esc
  // byte follows within the same burst.
  std::size_t escPairs = 0;
  std::size_t escFromFeed = 0;
  char lastByte = 0;
  Time lastByteAt{0};
  bool anyByte = false;
  auto take = [&](const Keys& keys) {
    checkKeys(keys);
    all.insert(all.end(), keys.begin(), keys.end());
  };
  // Bytes left waiting for the timeout: the Esc key if they are a lone Esc,
  // nothing or the keys of finished sequences otherwise, and nothing after
  // an Esc key. Past the Esc timeout only a string may be waiting still.
  auto expire = [&](Time now) {
    const Keys keys = decoder.expire(now);
    take(keys);
    const std::size_t esc = escKeys(keys);
    DM_FUZZ_CHECK(esc <= 1);
    if (esc == 1) DM_FUZZ_CHECK(keys.back() == kEscKey && lastByte == kEscByte);
    const auto deadline = decoder.deadline();
    if (anyByte && now - lastByteAt >= kStringTimeout) DM_FUZZ_CHECK(!deadline.has_value());
    if (anyByte && now - lastByteAt >= kEscTimeout && deadline) {
      DM_FUZZ_CHECK(*deadline == lastByteAt + kStringTimeout);
    }
  };
  for (const Chunk& chunk : chunks) {
    if (chunk.expireFirst || (anyByte && chunk.at - lastByteAt >= kEscTimeout)) {
      expire(chunk.at);
    }
    for (std::size_t k = 0; k < chunk.bytes.size(); ++k) {
      // A pause of the timeout parts two Esc bytes: the first has gone.
      const bool sameBurst = k > 0 || chunk.at - lastByteAt < kEscTimeout;
      if (chunk.bytes[k] == kEscByte && lastByte == kEscByte && sameBurst) ++escPairs;
      lastByte = chunk.bytes[k];
    }
    const Keys keys = decoder.feed(chunk.bytes, chunk.at);
    take(keys);
    escFromFeed += escKeys(keys);
    DM_FUZZ_CHECK(escFromFeed <= escPairs);
    if (!chunk.bytes.empty()) {
      lastByteAt = chunk.at;
      anyByte = true;
    }
    const auto deadline = decoder.deadline();
    if (deadline) {
      DM_FUZZ_CHECK(*deadline == lastByteAt + kEscTimeout ||
                    *deadline == lastByteAt + kStringTimeout);
    }
  }
  expire(lastByteAt + kStringTimeout);
  DM_FUZZ_CHECK(!decoder.deadline().has_value());
  DM_FUZZ_CHECK(all == decodeByBursts(chunks));
  return 0;
}
