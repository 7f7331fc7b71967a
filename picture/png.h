#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "picture/indexed_image.h"

namespace kit {

// True when the bytes begin with the PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> file);

// Decodes an indexed-colour PNG (colour type 3, bit depth 1, 2, 4 or 8,
// interlaced or not) into `image`: one palette index per pixel, and the
// palette's components shifted right by two bits, entries the file does not
// define set to 0. False with `reason` for a PNG that is not indexed, is
// corrupt, is too large, or when this build has no PNG support.
bool decodePng(std::span<const std::uint8_t> file, IndexedImage& image, std::string& reason);

}  // namespace kit
