// Writes the inputs of the whole-process benchmark into a directory:
// usage: kit_bench_inputs DIR
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/true_colour_tiles.h"
#include "support/pcx_writer.h"
#include "support/test_data.h"

namespace {

std::mt19937 generator(2026);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

std::vector<std::uint8_t> randomBytes(std::size_t size) { return testkit::randomBytes(generator, size); }

// A picture of runs of 1 to 32 pixels, like drawn art rather than noise.
std::vector<std::uint8_t> picture(int width, int height, int colours) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < pixels.size();) {
    const std::size_t run = 1 + generator() % 32;
    const auto value = static_cast<std::uint8_t>(generator() % static_cast<unsigned>(colours));
    for (std::size_t k = 0; k < run && i < pixels.size(); ++k) pixels[i++] = value;
  }
  return pixels;
}

// A picture of 16x16 tiles: each one blank (a third of them), or one of
// `pool` tiles of runs in colours 1 to 15, mirrored at random; so that a
// set's tiles repeat, some mirrored, as in drawn sprites.
std::vector<std::uint8_t> tiledPicture(int width, int height, std::size_t pool) {
  std::vector<std::vector<std::uint8_t>> tiles(pool);
  for (auto& tile : tiles) {
    tile = picture(16, 16, 15);
    for (auto& c : tile) ++c;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (int ty = 0; ty < height; ty += 16) {
    for (int tx = 0; tx < width; tx += 16) {
      if (generator() % 3 == 0) continue;
      const auto& tile = tiles[generator() % pool];
      const bool h = generator() % 4 == 0, v = generator() % 4 == 0;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          const std::size_t at = static_cast<std::size_t>(ty + y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(tx + x);
          pixels[at] = tile[static_cast<std::size_t>((v ? 15 - y : y) * 16 + (h ? 15 - x : x))];
        }
      }
    }
  }
  return pixels;
}

// 4096 tiles that all differ: random colours 1 to 15.
std::vector<std::uint8_t> distinctTiles(int side) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (auto& c : pixels) c = static_cast<std::uint8_t>(1 + generator() % 15);
  return pixels;
}

void writeText(const std::string& path, const std::string& text) {
  writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kit_bench_inputs DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  constexpr std::size_t MiB = 1 << 20;
  writeFile(dir + "/pair1.rom", randomBytes(16 * MiB));
  writeFile(dir + "/pair2.rom", randomBytes(16 * MiB));
  writeFile(dir + "/decoded.bin", randomBytes(32 * MiB));
  writeFile(dir + "/fix.rom", randomBytes(131072));
  writeFile(dir + "/planar.bin", randomBytes(131072));
  // Inputs of 1 MiB and 64 MiB in all, for the memory figures.
  for (const std::size_t size : {1 * MiB, 64 * MiB}) {
    const std::string tag = std::to_string(size / MiB) + "m";
    writeFile(dir + "/half" + tag + "a.rom", randomBytes(size / 2));
    writeFile(dir + "/half" + tag + "b.rom", randomBytes(size / 2));
    writeFile(dir + "/whole" + tag + ".bin", randomBytes(size));
  }
  writeFile(dir + "/sheet256.pcx", testkit::makePcx256(4096, 1024, picture(4096, 1024, 256)));
  writeFile(dir + "/sheet16.pcx", testkit::makePcx16(4096, 1024, picture(4096, 1024, 16)));
  writeFile(dir + "/tall256.pcx", testkit::makePcx256(1024, 256, picture(1024, 256, 256)));
  writeFile(dir + "/tall1024.pcx", testkit::makePcx256(1024, 1024, picture(1024, 1024, 256)));
  writeFile(dir + "/font256.pcx", testkit::makePcx256(256, 320, picture(256, 320, 256)));
  writeFile(dir + "/font16.pcx", testkit::makePcx16(256, 320, picture(256, 320, 16)));
  // gfxbuild: 2,000 frames of 64x64 (40 across, 50 down), and one 1024x1024
  // picture of 4,096 distinct tiles.
  writeFile(dir + "/frames2000.pcx", testkit::makePcx256(2560, 3200, tiledPicture(2560, 3200, 6000)));
  writeFile(dir + "/tiles4096.pcx", testkit::makePcx256(1024, 1024, distinctTiles(1024)));
  const std::string outputs = "[output]\nc1 = \"g/c1.rom\"\nc2 = \"g/c2.rom\"\npalettes = \"g/pal.bin\"\n"
                              "c_header = \"g/gfx.h\"\nmap = \"g/gfx.json\"\n";
  writeText(dir + "/frames2000.toml", outputs + "[[sprite]]\nname = \"frames\"\npicture = \"frames2000.pcx\"\n"
                                                "frame_width = 64\nframe_height = 64\n");
  writeText(dir + "/tiles4096.toml", outputs + "[[sprite]]\nname = \"tiles\"\npicture = \"tiles4096.pcx\"\n"
                                               "frame_width = 1024\nframe_height = 512\n");
  // True-colour pictures of 4,096 and 16,384 distinct tiles, and 16,384
  // tiles that would need a palette each.
  for (const int side : {1024, 2048}) {
    const std::string name = "colour" + std::to_string(side * side / 256);
    if (!kitbench::writeBytes(dir + "/" + name + ".png", kitbench::distinctTilesPng(side))) std::exit(1);
    writeText(dir + "/" + name + ".toml", outputs + "[[sprite]]\nname = \"tiles\"\npicture = \"" + name +
                                              ".png\"\nframe_width = 256\nframe_height = 256\n");
  }
  if (!kitbench::writeBytes(dir + "/crowded16384.png", kitbench::crowdedTilesPng(16384))) std::exit(1);
  writeText(dir + "/crowded16384.toml", outputs + "[[sprite]]\nname = \"tiles\"\npicture = \"crowded16384.png\"\n");
  // Sets of 1,000, 10,000 and 20,000 assets, a 16x16 picture each (16
  // colours of one ramp): the time a set takes must grow with the count,
  // not with its square.
  for (const int count : {1000, 10000, 20000}) {
    const std::string folder = "assets" + std::to_string(count);
    std::filesystem::create_directories(dir + "/" + folder);
    std::string description = outputs;
    for (int i = 0; i < count; ++i) {
      const std::string name = folder + "/a" + std::to_string(i) + ".pcx";
      writeFile(dir + "/" + name, testkit::makePcx16(16, 16, picture(16, 16, 16)));
      description += "[[sprite]]\nname = \"a" + std::to_string(i) + "\"\npicture = \"" + name + "\"\n";
    }
    writeText(dir + "/" + folder + ".toml", description);
  }
  return 0;
}
