// Number input: any keys typed at readNumber(min, max) give only values in
// [min, max], or none for a prompt left with Esc, and keep the cursor on the
// screen. Keys of plain typing (printable characters and Enter) must give
// exactly the numbers, and take exactly the keys, that the rules of the line
// buffer say.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "terminal/console/scripted_console.h"

namespace dm::fuzz {
namespace {

constexpr std::size_t kMaxLine = 126;
constexpr std::size_t kMaxWord = 32;

bool isBlank(char c) { return static_cast<std::uint8_t>(c) <= 32; }

std::optional<std::uint64_t> digits(std::string_view text, unsigned base, std::uint64_t limit) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    unsigned digit = base;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z') digit = static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > limit) return std::nullopt;
  }
  return value;
}

// A sign, then decimal digits within the 32-bit range or "$" and a 32-bit
// pattern of hexadecimal digits; a "-" negates the pattern modulo 2^32.
std::optional<std::int32_t> numberOf(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  if (!word.empty() && word[0] == '$') {
    const auto bits = digits(word.substr(1), 16, 0xFFFFFFFFull);
    if (!bits) return std::nullopt;
    const std::uint32_t pattern = static_cast<std::uint32_t>(*bits);
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  const auto magnitude = digits(word, 10, negative ? 2147483648ull : 2147483647ull);
  if (!magnitude) return std::nullopt;
  const std::int64_t value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

// The line buffer for keys of plain typing only.
class PlainTyping {
 public:
  explicit PlainTyping(std::string keys) : keys_(std::move(keys)) {}

  // Empty when the keys run out first.
  std::optional<std::int32_t> readNumber(std::int32_t min, std::int32_t max) {
    for (;;) {
      if (next_ >= buffer_.size() && !readLine()) return std::nullopt;
      while (next_ < buffer_.size() && isBlank(buffer_[next_])) ++next_;
      if (next_ >= buffer_.size()) continue;
      const std::size_t begin = next_;
      while (next_ < buffer_.size() && !isBlank(buffer_[next_]) && next_ - begin < kMaxWord) {
        ++next_;
      }
      const auto value = numberOf(std::string_view(buffer_).substr(begin, next_ - begin));
      if (value && *value >= min && *value <= max) return value;
      buffer_.clear();  // a refused word takes the rest of its line along
      next_ = 0;
    }
  }

  std::size_t keysLeft() const { return keys_.size() - taken_; }

 private:
  bool readLine() {
    std::string line;
    for (;;) {
      if (taken_ >= keys_.size()) return false;
      const char key = keys_[taken_++];
      // A line of blanks is rubbed out, not taken.
      if (key == '\r' && !std::all_of(line.begin(), line.end(), isBlank)) break;
      if (key == '\r') {
        line.clear();
      } else if (line.size() < kMaxLine) {
        line.push_back(key);
      }
    }
    buffer_ = line + '\r';
    next_ = 0;
    return true;
  }

  std::string keys_;
  std::size_t taken_ = 0;
  std::string buffer_;
  std::size_t next_ = 0;
};

struct Range {
  std::int32_t min;
  std::int32_t max;
};

Range rangeFrom(FuzzedDataProvider& in) {
  auto a = in.ConsumeIntegral<std::int32_t>();
  auto b = in.ConsumeIntegral<std::int32_t>();
  // Narrow ranges now and then, where one digit too many is refused.
  if (in.ConsumeBool()) {
    const std::int64_t near = std::int64_t{a} + in.ConsumeIntegralInRange<int>(0, 100);
    b = static_cast<std::int32_t>(
        std::min<std::int64_t>(near, std::numeric_limits<std::int32_t>::max()));
  }
  if (a > b) std::swap(a, b);
  return {a, b};
}

// Printable characters, blanks and Enter: the keys of plain typing.
std::string plainKeys(const std::string& raw) {
  static constexpr std::string_view kKeys = "0123456789$+-aAfFgxZ \r";
  std::string keys;
  for (char c : raw) {
    const auto b = static_cast<std::uint8_t>(c);
    keys.push_back(b < 0xC0 ? kKeys[b % kKeys.size()] : static_cast<char>(32 + b % 95));
  }
  return keys;
}

bool cursorOnScreen(const ScriptedConsole& con) {
  const Screen& screen = con.screen();
  return screen.column() >= 1 && screen.column() <= kColumns && screen.row() >= 1 &&
         screen.row() <= kRows;
}

}  // namespace
}  // namespace dm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dm::fuzz;
  FuzzedDataProvider in(data, size);
  const bool plain = in.ConsumeBool();
  const int column = in.ConsumeIntegralInRange<int>(0, 81);
  const int row = in.ConsumeIntegralInRange<int>(0, 26);
  std::vector<Range> ranges(in.ConsumeIntegralInRange<std::size_t>(1, 4));
  for (Range& range : ranges) range = rangeFrom(in);
  const std::string raw = in.ConsumeRemainingBytesAsString();
  const std::string keys = plain ? plainKeys(raw) : raw;

  dm::ScriptedConsole con(keys);
  con.moveCursor(column, row);
  PlainTyping model(keys);
  for (std::size_t call = 0;; ++call) {
    const Range range = ranges[call % ranges.size()];
    std::optional<std::int32_t> value;
    bool ended = false;
    try {
      value = con.readNumber(range.min, range.max);
    } catch (const dm::ScriptEnded&) {
      ended = true;
    }
    DM_FUZZ_CHECK(cursorOnScreen(con));
    if (plain) {
      // Plain typing has no Esc: no prompt is left.
      DM_FUZZ_CHECK(ended == !value);
      DM_FUZZ_CHECK(model.readNumber(range.min, range.max) == value);
      DM_FUZZ_CHECK(model.keysLeft() == con.keysLeft());
    }
    if (ended) break;
    // Empty: the prompt was left with Esc, and the next one reads on.
    if (value) DM_FUZZ_CHECK(*value >= range.min && *value <= range.max);
  }
  DM_FUZZ_CHECK(con.keysLeft() == 0);
  return 0;
}
