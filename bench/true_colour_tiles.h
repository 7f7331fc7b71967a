#pragma once
#include <cstdint>
#include <string>
#include <vector>

// True-colour pictures of random 16x16 tiles for the benchmarks of gfxbuild,
// made from a fixed seed.
namespace kitbench {

// side x side pixels, each one of 16 colours, colour 0 transparent: every
// tile distinct, all of them in one palette's colours.
std::vector<std::uint8_t> distinctTilesPng(int side);

// `tiles` tiles in a row of 64, each pixel one of 15 colours drawn for its
// tile from 27: no two tiles fit one palette, so the set needs a palette a
// tile and is refused.
std::vector<std::uint8_t> crowdedTilesPng(int tiles);

// Writes bytes to a file; false when it cannot.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kitbench
