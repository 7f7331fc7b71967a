/*
 * Turns argument text into integers two ways: one stops at the first non-digit and saturates to
 * int, the other refuses trailing characters and keeps 64 bits, which clampedToInt can narrow.
 */
#include "common/number.h"

#include <climits>
#include <algorithm>
#include <cstdint>

namespace kit {

int parseIntArgument(std::string_view text) {
  std::size_t i = 0;
  auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate the magnitude with a ceiling just above INT_MAX + 1 so that
  // arbitrarily long digit strings cannot overflow.
  constexpr std::int64_t ceiling = std::int64_t{INT_MAX} + 2;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Held at 2147483649, the magnitude is out of int range under either sign, while the
    // 2147483648 that INT_MIN needs passes unchanged.
    if (magnitude > ceiling) magnitude = ceiling;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace kit

namespace kit {

std::optional<std::int64_t> parseOffset(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // A digit must follow the prefix: a bare "0x" stays decimal and is refused at its 'x'. As i
  // never passes the size, the unsigned subtraction cannot wrap.
  if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (text.size() - i > 1 && text[i] == '$') {
    base = 16;
    i += 1;
  }
  if (i == text.size()) return std::nullopt;
  constexpr std::int64_t ceiling = std::int64_t{1} << 62;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    // Dividing first tests the bound without overflowing; once at 2^62 the magnitude stays there,
    // yet a later bad character is still refused.
    magnitude = magnitude > (ceiling - digit) / base ? ceiling : magnitude * base + digit;
  }
  return negative ? -magnitude : magnitude;
}

// Clamping comes before the cast, so 2^40 gives INT_MAX and not its low bits.
int clampedToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace kit
