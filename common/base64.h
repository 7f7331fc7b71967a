#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Base64 (RFC 4648, the standard alphabet): the report page's pictures are
// written in it, Tiled's layers read from it.
namespace kit {

std::string base64Encoded(std::span<const std::uint8_t> bytes);

// The bytes of base64 text, blanks and line ends skipped, padding optional;
// none when a character is not of the alphabet or follows the padding.
std::optional<std::vector<std::uint8_t>> base64Decoded(std::string_view text);

}  // namespace kit
