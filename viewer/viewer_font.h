#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The viewer's small font of its own: capitals, digits and a few signs, each
// 5 x 7 pixels in an 8 x 8 fix tile, drawn in colour 1.
namespace kit {

// A character's tile, a colour number per pixel (row by row); nothing for a
// space or a character the font lacks.
std::optional<std::array<std::uint8_t, 64>> glyphOf(char c);

// A text as the font writes it: small letters as capitals, what it lacks as
// '?', at most `most` characters.
std::string fontText(std::string_view text, std::size_t most);

}  // namespace kit
