/*
 * Parses a number word into a signed 32-bit value. parseNumberWord strips the sign and picks base
 * and limit, and digitsValue does the accumulating; parseArgumentNumber only rewrites the 0x form
 * and passes it on. No digits, a wrong character or too large a value gives nullopt, never a
 * clamped number.
 */
#include "core/text/number_word.h"

#include <string>

namespace dm {
namespace {

int digitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // In base 10 an 'a' has value 10 and is refused; the -1 of an unknown character passes through
  // unchanged.
  return value < base ? value : -1;
}

// Accumulates the digits, giving up as soon as the value passes limit.
std::optional<std::uint64_t> digitsValue(std::string_view digits, int base, std::uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = digitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Testing after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit sum cannot overflow, however long the word.
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> parseNumberWord(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  if (!word.empty() && word.front() == '$') {
    const auto pattern = digitsValue(word.substr(1), 16, 0xFFFFFFFFu);
    if (!pattern) return std::nullopt;
    auto bits = static_cast<std::uint32_t>(*pattern);
    // Unsigned subtraction wraps by definition, so "-$FFFFFFFF" gives 1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  // The negative range reaches one further, to -2147483648. That magnitude does not fit 32 signed
  // bits, so the negation happens in 64.
  const auto magnitude = digitsValue(word, 10, negative ? 2147483648u : 2147483647u);
  if (!magnitude) return std::nullopt;
  const auto value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int32_t> parseArgumentNumber(std::string_view word) {
  const std::size_t sign = !word.empty() && (word.front() == '+' || word.front() == '-') ? 1 : 0;
  const std::string_view rest = word.substr(sign);
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    // The sign stays in front: "-0x1F" becomes "-$1F", which is -31. A bare "0x" becomes "$" and
    // fails for lack of digits.
    return parseNumberWord(std::string(word.substr(0, sign)) + "$" + std::string(rest.substr(2)));
  }
  return parseNumberWord(word);
}

}  // namespace dm
