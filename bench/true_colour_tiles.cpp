#include "bench/true_colour_tiles.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

#include "picture/png.h"

namespace kitbench {

namespace {

std::vector<std::uint8_t> png(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  const auto row = static_cast<std::size_t>(width) * 4;
  const kit::Status written = kit::encodeRgbaPng(
      static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 6,
      [&](std::uint32_t y, std::uint8_t* into) -> kit::Status {
        std::copy_n(&rgba[y * row], row, into);
        return {};
      },
      [&](const std::uint8_t* bytes, std::size_t size) -> kit::Status {
        out.insert(out.end(), bytes, bytes + size);
        return {};
      });
  if (!written) std::fprintf(stderr, "%s\n", written.reason().c_str());
  return out;
}

void put(std::vector<std::uint8_t>& rgba, std::size_t at, unsigned colour, bool opaque) {
  rgba[at] = static_cast<std::uint8_t>(colour * 9);
  rgba[at + 1] = static_cast<std::uint8_t>(255 - colour * 7);
  rgba[at + 2] = static_cast<std::uint8_t>(colour * 5);
  rgba[at + 3] = opaque ? 255 : 0;
}

}  // namespace

std::vector<std::uint8_t> distinctTilesPng(int side) {
  std::mt19937 random(17);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    const unsigned c = random() % 16;
    put(rgba, at, c, c != 0);
  }
  return png(side, side, rgba);
}

std::vector<std::uint8_t> crowdedTilesPng(int tiles) {
  std::mt19937 random(29);
  const int across = 64, down = (tiles + across - 1) / across;
  const int width = across * 16, height = down * 16;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int t = 0; t < tiles; ++t) {
    std::set<unsigned> drawn;
    while (drawn.size() < 15) drawn.insert(1 + random() % 27);
    const std::vector<unsigned> colours(drawn.begin(), drawn.end());
    for (int i = 0; i < 256; ++i) {
      const int x = (t % across) * 16 + i % 16, y = (t / across) * 16 + i / 16;
      put(rgba, (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4,
          colours[static_cast<std::size_t>(i) % 15], true);
    }
  }
  return png(width, height, rgba);
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && whole;
}

}  // namespace kitbench
