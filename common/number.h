#pragma once
#include <string_view>

namespace kit {

// Reads a decimal number from a command-line argument the way the C library's
// string-to-int conversion does: leading white space, an optional sign, then
// digits up to the first other character; no digits gives 0. Values beyond the
// range of an int are clamped to INT_MIN or INT_MAX instead of overflowing.
int parseIntArgument(std::string_view text);

}  // namespace kit
