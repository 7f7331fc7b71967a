#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace kit {

// Reads a decimal number from a command-line argument the way the C library's
// string-to-int conversion does: leading white space, an optional sign, then
// digits up to the first other character; no digits gives 0. Values beyond the
// range of an int are clamped to INT_MIN or INT_MAX instead of overflowing.
int parseIntArgument(std::string_view text);

// Reads an Offset argument: leading white space, an optional sign, then a
// whole decimal number, or a hexadecimal one written 0x5C00 (or 0X5C00) or,
// as the 68000 assembler writes it, $5C00; nothing after it. The value is
// the number as given, not clamped to an int (its magnitude stops at 2^62),
// so that a refusal can name it. Nothing when the text is anything else:
// empty, letters, or a number with more behind it ("15360k"), which the
// string-to-int conversion would have silently read as another offset.
std::optional<std::int64_t> parseOffset(std::string_view text);

// An offset as an int, as the string-to-int conversion clamps it.
int clampedToInt(std::int64_t value);

}  // namespace kit
