#pragma once
#include <optional>
#include <string_view>

namespace kit {

// Reads a decimal number from a command-line argument the way the C library's
// string-to-int conversion does: leading white space, an optional sign, then
// digits up to the first other character; no digits gives 0. Values beyond the
// range of an int are clamped to INT_MIN or INT_MAX instead of overflowing.
int parseIntArgument(std::string_view text);

// Reads an Offset argument: leading white space, an optional sign, then a
// whole decimal number or a hexadecimal one written 0x5C00 (or 0X5C00), and
// nothing after it. Values beyond the range of an int are clamped as above.
// Nothing when the text is anything else: empty, letters, or a number with
// more behind it ("15360k"), which the string-to-int conversion would have
// silently read as another offset.
std::optional<int> parseOffset(std::string_view text);

}  // namespace kit
