#pragma once
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "common/result.h"

// The TOML reader behind a guard against two faults of the packaged toml++
// (Debian's 3.3), each undefined behaviour on text no editor writes but a
// hostile file may hold:
// - a character outside ASCII where no string or comment holds it reaches
//   an unreachable branch of the question whether it is white space
//   (upstream issues marzer/tomlplusplus#190 and #295, mended by #305);
// - malformed brackets (a '}' that closes an array, "[1, }", a table header
//   that does not begin as a key, "[[[x]]]") are met where the parser
//   assumes what it has not checked (upstream issue #294 is of this kind),
//   and arrays, tables and dotted keys nest by recursion without a bound.
// Once the packaged library has the mends, parseTomlGuarded can become a
// call of toml::parse alone and this file can go.
namespace kit {

// The table of the TOML text, or the mistake as "LINE:COLUMN: why" (the
// reader's words, or the guard's for what the reader must not meet).
Result<toml::table> parseTomlGuarded(std::string_view text, const std::string& file);

}  // namespace kit
