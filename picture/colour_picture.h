#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace kit {

// A picture with its colours whole: an indexed picture keeps its palette
// indices and a palette of 8 bits per component; a true-colour picture holds
// red, green, blue and alpha, 8 bits each, per pixel.
struct ColourPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool indexed = true;
  std::vector<std::uint8_t> pixels;  // indexed: one byte per pixel; true colour: four
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
};

// Reads a PCX picture or a PNG picture of any colour type (indexed, grey or
// RGB, with or without alpha). The failure reads "cannot read picture
// '<name>': <why>"; what the reading noticed of a damaged file goes to
// `notes`, named.
Result<ColourPicture> loadColourPicture(const std::string& name, std::vector<std::string>& notes);

}  // namespace kit
