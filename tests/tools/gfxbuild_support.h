#pragma once

// What the tests of gfxbuild share: the outputs every description names, an
// asset's lines, tiles and pictures made for a test, and the map and the ROMs
// read back without the kit's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "formats/colour_word.h"
#include "formats/fix_tile.h"
#include "formats/map_words.h"
#include "formats/sprite_tile.h"
#include "picture/colour_picture.h"
#include "picture/palette_file.h"
#include "picture/picture_file.h"
#include "picture/png.h"
#include "support/aseprite_writer.h"
#include "support/pcx_writer.h"
#include "support/test_data.h"
#include "support/tool_runner.h"
#include "tilemap/tiled.h"
#include "tools/gfxbuild/description.h"

namespace gfxbuildtest {

using testkit::Bytes;
using testkit::Sandbox;

// The outputs every test description names, in the sandbox's top folder.
inline const std::string Outputs =
    "[output]\nc1 = \"c1.rom\"\nc2 = \"c2.rom\"\ns1 = \"s1.rom\"\npalettes = \"pal.bin\"\n"
    "c_header = \"gfx.h\"\nasm_include = \"gfx.inc\"\nmap = \"gfx.json\"\n";

inline std::string sprite(const std::string& name, const std::string& picture, const std::string& more = "") {
  return "\n[[sprite]]\nname = \"" + name + "\"\npicture = \"" + picture + "\"\n" + more;
}

inline std::string fix(const std::string& name, const std::string& picture, const std::string& more = "") {
  return "\n[[fix]]\nname = \"" + name + "\"\npicture = \"" + picture + "\"\n" + more;
}

using testkit::rampPalette;
using testkit::tileRow;

inline Bytes randomTile(std::mt19937& random, int side, int lowest = 1, int highest = 15) {
  Bytes tile(static_cast<std::size_t>(side * side));
  std::uniform_int_distribution<int> colour(lowest, highest);
  for (std::uint8_t& c : tile) c = static_cast<std::uint8_t>(colour(random));
  return tile;
}

inline Bytes mirrored(const Bytes& tile, int side, bool horizontal, bool vertical) {
  return testkit::flippedBlock(tile, side, horizontal, vertical);
}

// A true-colour PNG of red, green, blue and alpha per pixel.
inline Bytes rgbaPng(std::uint32_t width, std::uint32_t height, const Bytes& rgba) {
  Bytes png;
  const kit::Status written = kit::encodeRgbaPng(
      width, height, 1,
      [&](std::uint32_t y, std::uint8_t* row) -> kit::Status {
        std::copy_n(&rgba[std::size_t{y} * width * 4], std::size_t{width} * 4, row);
        return {};
      },
      [&](const std::uint8_t* bytes, std::size_t size) -> kit::Status {
        png.insert(png.end(), bytes, bytes + size);
        return {};
      });
  EXPECT_TRUE(written) << written.reason();
  return png;
}

// The map as the JSON it is, read without the kit's own reader.
inline nlohmann::json mapOf(const Sandbox& box, const std::string& name = "gfx.json") {
  const Bytes text = box.read(name);
  return nlohmann::json::parse(std::string(text.begin(), text.end()));
}

// The tiles a layer's ROM of that kind holds, by the map.
inline std::uint32_t romTiles(const nlohmann::json& map, const std::string& kind) {
  for (const auto& rom : map["roms"]) {
    if (rom["kind"] == kind) return rom["tiles"].get<std::uint32_t>();
  }
  return 0;
}

// A sprite entry of the map: its two words, read through the layout.
inline kit::SpriteEntry entryOf(const nlohmann::json& words) {
  return kit::spriteEntryOf(words[0].get<std::uint16_t>(), words[1].get<std::uint16_t>());
}

inline Bytes spriteTile(const Sandbox& box, std::uint32_t tile) {
  const Bytes c1 = box.read("c1.rom"), c2 = box.read("c2.rom");
  Bytes block(kit::SpriteBlockBytes);
  kit::decodeSpriteTile(&c1[tile * kit::SpriteSliceBytes], &c2[tile * kit::SpriteSliceBytes], block.data());
  return block;
}

inline Bytes fixTile(const Sandbox& box, std::uint32_t tile) {
  const Bytes s1 = box.read("s1.rom");
  Bytes block(kit::FixBlockBytes);
  kit::decodeFixTile(&s1[tile * kit::FixTileBytes], block.data());
  return block;
}

// Options of a run whose files the test reads itself.
inline testkit::RunOptions quiet() {
  testkit::RunOptions options;
  options.readFiles = false;
  return options;
}

// The line of the report that begins with `start`.
inline std::string reportLine(const std::string& out, const std::string& start) {
  const std::size_t at = out.find("\n" + start);
  if (at == std::string::npos) return out.rfind(start, 0) == 0 ? out.substr(0, out.find('\n')) : "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}


}  // namespace gfxbuildtest
