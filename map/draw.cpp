/*
 * Turns a set's map and tiles back into one RGBA picture. Both public functions choose the assets
 * and tile maps, stack them from top to bottom, size the picture to fit, and have one Painter
 * write each tile into it. Palette swaps are settled once, as a table from palette number to
 * palette number that every tile goes through. Whatever cannot be drawn is thrown as a Refusal,
 * inside the refusing call that the public functions wrap around the work.
 */
#include "map/draw.h"

#include <algorithm>
#include <filesystem>

#include "common/files.h"
#include "formats/tile_flips.h"
#include "formats/palette.h"
#include "map/layers.h"
#include "map/set_files.h"
#include "map/set_map.h"
#include "picture/indexed_image.h"
#include "platform/platform.h"

namespace kit {

namespace {

// Keeps references to the set, the swap table and the picture, so all three must outlive it. The
// picture's width and pixels must be set before the first paint, because put finds each pixel by
// that width and never grows the buffer.
class Painter {
 public:
  // `drawnWith`: the palette each palette number is drawn with.
  Painter(const SetFiles& set, const std::vector<std::size_t>& drawnWith, std::uint32_t phase, bool numbers,
          DrawnSet& out)
      : set_(set), drawnWith_(drawnWith), phase_(phase), numbers_(numbers), out_(out) {}

  void paint(const AssetMap& asset, std::int64_t top) {
    const LayerRules& rules = layerRules(asset.layer);
    const int side = rules.side;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(side * side)), mirrored(block.size());
    for (const UnitMap& unit : asset.units) {
      std::vector<std::array<std::int32_t, 2>> places = unit.phases;
      // A unit without phases is drawn once, at its own position; otherwise each phase has a place
      // of its own, and k is both the place and the phase shown there.
      if (places.empty()) places.push_back({unit.x, unit.y});
      for (std::size_t k = 0; k < places.size(); ++k) {
        for (std::size_t l = 0; l < unit.lines.size(); ++l) {
          for (std::size_t i = 0; i < unit.lines[l].size(); ++i) {
            const MapEntry& e = unit.lines[l][i];
            std::uint32_t tile = e.tile;
            // The phase replaces the low bits of the tile number, which takes a power of two: with
            // 4 phases, tile 0x45 at k = 2 becomes 0x44 | 2 = 0x46.
            if (e.autoAnimation) tile = (tile & ~std::uint32_t(e.autoAnimation - 1)) | static_cast<std::uint32_t>(k);
            decode(asset.layer, std::string(layerRules(asset.layer).name) + " '" + asset.name + "'", tile, block.data());
            mirrorBlock(block.data(), mirrored.data(), side, e.horizontalFlip, e.verticalFlip);
            const std::size_t across = rules.stripsFirst ? l : i, down = rules.stripsFirst ? i : l;
            put(mirrored.data(), side, places[k][0] + static_cast<std::int64_t>(across) * side,
                top + places[k][1] + static_cast<std::int64_t>(down) * side, drawnWith_[e.palette]);
          }
        }
      }
    }
  }

  // A tile map: each cell's tile through its words, at its place.
  void paint(const TileMapWords& m, std::int64_t top) {
    const LayerRules& rules = layerRules(m.target);
    const int side = rules.side;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(side * side)), mirrored(block.size());
    for (std::int32_t y = 0; y < m.height; ++y) {
      for (std::int32_t x = 0; x < m.width; ++x) {
        const MapEntry e = entryOfWords(m.target, &m.words[tileMapWordOf(m, x, y)]);
        std::uint32_t tile = e.tile;
        // The counter may be any number, as the remainder brings it into the tile's own phases:
        // counter 10 shows phase 2 of 4.
        if (e.autoAnimation) tile = (tile & ~std::uint32_t(e.autoAnimation - 1)) | (phase_ % e.autoAnimation);
        decode(m.target, "tilemap '" + m.name + "'", tile, block.data());
        mirrorBlock(block.data(), mirrored.data(), side, e.horizontalFlip, e.verticalFlip);
        put(mirrored.data(), side, std::int64_t{x} * side, top + std::int64_t{y} * side, drawnWith_[e.palette]);
      }
    }
  }

 private:
  // The colour numbers of a tile of the layer, from the ROM that holds it;
  // `who` uses it: "sprite 'hero'", "tilemap 'level1'".
  void decode(Layer layer, const std::string& who, std::uint32_t tile, std::uint8_t* block) const {
    // Throwing ends the whole drawing at the first tile that fails, so no partly drawn picture is
    // returned.
    if (Status decoded = set_.decode(layer, who, tile, block); !decoded) throw Refusal{decoded.reason()};
  }

  // Colour numbers through a palette onto the picture.
  void put(const std::uint8_t* block, int side, std::int64_t x0, std::int64_t y0, std::size_t palette) {
    // A palette is 16 words, so 32 words hold palettes 0 and 1, and palette 2 is refused since 2 *
    // 16 reaches the end. The number tested is the one after the swap, and it is tested even for a
    // tile that is wholly transparent.
    if (palette * 16 >= set_.palettes.size()) {
      throw Refusal{"the map uses palette " + std::to_string(palette) + "; the palette file holds " +
                   std::to_string(set_.palettes.size() / 16)};
    }
    const ColourWord* words = &set_.palettes[palette * 16];
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::uint8_t c = block[y * side + x];
        // A skipped pixel keeps what it had: the alpha 0 of the empty picture, or the colour of a
        // unit painted earlier at the same place.
        if (c == 0) continue;
        // As numbers, colour 5 of palette 258 is stored as (2, 5, 1), since 258 is 1 * 256 + 2.
        const std::array<std::uint8_t, 3> rgb =
            numbers_ ? std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(palette & 0xFF), c,
                                                   static_cast<std::uint8_t>(palette >> 8)}
                     : drawnRgbOf(words[c]);
        const std::size_t at = static_cast<std::size_t>(y0 + y) * out_.width + static_cast<std::size_t>(x0 + x);
        std::uint8_t* pixel = &out_.rgba[4 * at];
        pixel[0] = rgb[0];
        pixel[1] = rgb[1];
        pixel[2] = rgb[2];
        pixel[3] = 255;
      }
    }
  }

  const SetFiles& set_;
  const std::vector<std::size_t>& drawnWith_;
  std::uint32_t phase_;
  bool numbers_;
  DrawnSet& out_;
};

// The size of an asset's picture: where its frames or cells end.
std::array<std::int64_t, 2> extent(const AssetMap& a) {
  const LayerRules& rules = layerRules(a.layer);
  std::array<std::int64_t, 2> size{0, 0};
  for (const UnitMap& u : a.units) {
    std::vector<std::array<std::int32_t, 2>> places = u.phases;
    // The unit's own position is measured along with its phases, so the size covers both.
    places.push_back({u.x, u.y});
    std::int64_t longest = 0;
    // Lines may differ in length, and the longest decides: two strips of 3 and 1 tiles, 16 pixels
    // a side, take 32 x 48 pixels.
    for (const auto& line : u.lines) longest = std::max<std::int64_t>(longest, std::ssize(line));
    const std::int64_t lines = std::ssize(u.lines);
    const std::int64_t across = (rules.stripsFirst ? lines : longest) * rules.side;
    const std::int64_t down = (rules.stripsFirst ? longest : lines) * rules.side;
    for (const auto& p : places) {
      size[0] = std::max<std::int64_t>(size[0], p[0] + across);
      size[1] = std::max<std::int64_t>(size[1], p[1] + down);
    }
  }
  return size;
}

// Each palette number as it is drawn: itself, or with the variant of that
// name of each named palette that has one.
std::vector<std::size_t> paletteSwaps(const SetMap& map, const std::string& mapName, const std::string& variant) {
  // Starts with each number standing for itself, so a palette without the variant asked for is
  // drawn unchanged.
  std::vector<std::size_t> drawnWith(256);
  for (std::size_t p = 0; p < drawnWith.size(); ++p) drawnWith[p] = p;
  if (variant.empty()) return drawnWith;
  bool found = false;
  std::string known;
  for (const NamedPalette& p : map.namedPalettes) {
    for (const NamedPalette::Variant& v : p.variants) {
      // The names are gathered for the refusal below; one that several palettes share is listed
      // once for each.
      known += (known.empty() ? "" : ", ") + v.name;
      // If palette 4 has the variant at number 5, entry 4 becomes 5. One match in the whole map is
      // enough for the variant to count as found.
      if (v.name == variant) drawnWith[p.number] = v.number, found = true;
    }
  }
  if (!found) {
    throw Refusal{"'" + mapName + "' has no palette with a variant '" + variant + "'" +
                 (known.empty() ? std::string(" (it names none)") : " (variants: " + known + ")")};
  }
  return drawnWith;
}

// What a choice draws of the map.
struct Chosen {
  // These point into the map's own vectors, so the map must stay in place and unchanged until the
  // drawing is done.
  std::vector<const AssetMap*> assets;
  std::vector<const TileMapWords*> tileMaps;
};

// Assets and tile maps are matched against the same name, so one name can select both. A choice
// that selects nothing is refused, so the result holds at least one of them.
Chosen choose(const SetMap& map, const DrawChoice& choice, const std::string& setName) {
  Chosen out;
  for (const AssetMap& a : map.assets) {
    if (choice.assets && (choice.only.empty() || a.name == choice.only)) out.assets.push_back(&a);
  }
  for (const TileMapWords& m : map.tileMaps) {
    if (choice.tileMaps && (choice.only.empty() || m.name == choice.only)) out.tileMaps.push_back(&m);
  }
  if (out.assets.empty() && out.tileMaps.empty()) {
    throw Refusal{choice.only.empty() ? "'" + setName + "' maps no asset"
                                     : "'" + setName + "' has no asset " + (map.tileMaps.empty() ? "" : "or tile map ") +
                                           "'" + choice.only + "'"};
  }
  return out;
}

DrawnSet drawChosen(const SetFiles& set, const Chosen& chosen, const DrawChoice& choice, const std::string& setName) {
  DrawnSet out;
  out.files = set.files;
  // The assets one below the other.
  std::vector<std::int64_t> tops;
  std::int64_t width = 0, height = 0;
  for (const AssetMap* a : chosen.assets) {
    const auto size = extent(*a);
    // Each top is the height so far, taken before its own is added: heights 32 and 48 give tops 0
    // and 32, and 80 in all.
    tops.push_back(height);
    width = std::max(width, size[0]);
    height += size[1];
  }
  // Then the tile maps, each its cells' size.
  for (const TileMapWords* m : chosen.tileMaps) {
    const std::int64_t side = layerRules(m->target).side;
    tops.push_back(height);
    width = std::max(width, m->width * side);
    height += m->height * side;
  }
  if (width == 0 || height == 0) throw Refusal{"the assets drawn are empty"};
  // Size and limit are compared in 64 bits, before the narrowing to 32 bits and before the pixels
  // are allocated.
  if (width * height > MaxPicturePixels) throw Refusal{tooLargeReason(width, height, MaxPicturePixels)};
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  // All zero means transparent everywhere, which is what put leaves where no colour is drawn.
  out.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
  const std::vector<std::size_t> drawnWith = paletteSwaps(set.map, setName, choice.variant);
  Painter painter(set, drawnWith, choice.phase, choice.numbers, out);
  for (std::size_t i = 0; i < chosen.assets.size(); ++i) painter.paint(*chosen.assets[i], tops[i]);
  for (std::size_t i = 0; i < chosen.tileMaps.size(); ++i) {
    // The tops of the tile maps follow those of the assets: after 3 assets, the first tile map is
    // at tops[3].
    painter.paint(*chosen.tileMaps[i], tops[chosen.assets.size() + i]);
  }
  return out;
}

DrawnSet draw(const std::string& mapName, const std::string& only, const std::string& variant) {
  Result<SetFiles> read = readSetMap(mapName);
  if (!read) throw Refusal{read.reason()};
  SetFiles& set = *read;
  DrawChoice choice;
  choice.only = only;
  choice.variant = variant;
  // Choosing comes before the tiles are read, both to learn which layers are needed and to refuse
  // an unknown name without reading any ROM.
  const Chosen chosen = choose(set.map, choice, mapName);
  // The ROMs of the layers drawn.
  const auto drawsLayer = [&](Layer layer) {
    return std::any_of(chosen.assets.begin(), chosen.assets.end(), [&](const AssetMap* a) { return a->layer == layer; }) ||
           std::any_of(chosen.tileMaps.begin(), chosen.tileMaps.end(),
                       [&](const TileMapWords* m) { return m->target == layer; });
  };
  // Only the layers that something chosen uses are asked for, so drawing a lone fix asset does not
  // ask for the sprite tiles.
  if (Status tiles = set.readTiles(drawsLayer(Layer::Sprite), drawsLayer(Layer::Fix)); !tiles) {
    throw Refusal{tiles.reason()};
  }
  return drawChosen(set, chosen, choice, mapName);
}

}  // namespace

Result<DrawnSet> drawSet(const std::string& mapName, const std::string& asset, const std::string& variant) {
  return refusing([&]() -> Result<DrawnSet> { return draw(mapName, asset, variant); });
}

// Shares everything after the reading with drawSet, but the caller's choice also sets the phase,
// the kinds drawn and the numbers form.
Result<DrawnSet> drawLoadedSet(const SetFiles& set, const DrawChoice& choice, const std::string& setName) {
  return refusing([&]() -> Result<DrawnSet> {
    return drawChosen(set, choose(set.map, choice, setName), choice, setName);
  });
}

}  // namespace kit
