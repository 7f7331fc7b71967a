#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "support/test_data.h"

// A small PCX writer, so that tests make the pictures they are about.
namespace testkit {

// A 128-byte version 5 run-length header with the given kind and bounds;
// bytesPerLine 0 means what the width needs.
Bytes pcxHeader(int bitsPerPixel, int planes, int xMin, int yMin, int xMax, int yMax, int bytesPerLine = 0);

// Run-length encodes one plane row the way common writers do.
Bytes rleEncode(const Bytes& row);

// A 256-colour picture (8 bits in 1 plane) with its 768-byte palette behind
// the pixel data; rows padded to bytesPerLine when that is larger.
Bytes makePcx256(int width, int height, const Bytes& pixels, const std::array<std::uint8_t, 768>& palette = {},
                 int bytesPerLine = 0);

// A 16-colour picture (1 bit in 4 planes) with its palette in the header.
Bytes makePcx16(int width, int height, const Bytes& pixels, const std::array<std::uint8_t, 48>& palette = {},
                int bytesPerLine = 0);

// A palette whose colour i is (8i, 255 - 8i, 3i), each modulo 256: every
// index has a colour word of its own.
std::array<std::uint8_t, 768> rampPalette();

// A 256-colour picture of square tiles side by side, each given as side x
// side indices row by row, in the ramp palette.
Bytes tileRow(const std::vector<Bytes>& tiles, int side);

}  // namespace testkit
