/*
 * Draws a built set back into one RGBA picture from its map, palette file and ROM files, as a
 * check of what the stored tiles look like. The map is parsed first, then the assets and tile maps
 * asked for are picked, the ROMs of their layers loaded, and everything is stacked from top to
 * bottom. The picture is sized before any painting, since the painter writes pixels straight into
 * it. Problems are thrown as Failed anywhere below and become a Failure in drawSet.
 */
#include "gfxset/draw.h"

#include <algorithm>
#include <filesystem>

#include "common/files.h"
#include "convert/tile_flips.h"
#include "formats/palette.h"
#include "gfxset/layers.h"
#include "gfxset/set_map.h"
#include "picture/indexed_image.h"
#include "platform/platform.h"

namespace kit {

namespace {

// Carries the finished message from any depth of the drawing up to drawSet.
struct Failed {
  std::string text;
};

// A ROM's files in memory, and the tiles they hold whole.
struct LoadedRom {
  // Points into the parsed map, which has to outlive this.
  const RomMap* map = nullptr;
  std::vector<Bytes> files;
  // Counted from the first file; draw makes sure the others are of equal size.
  std::uint64_t tiles = 0;
};

// Paints assets and tile maps at a given top row. It keeps references, so the palettes, ROMs and
// output must stay alive and in place, and the output must already be large enough for what is
// painted.
class Painter {
 public:
  // `drawnWith`: the palette each palette number is drawn with.
  Painter(const std::vector<ColourWord>& palettes, const std::vector<std::size_t>& drawnWith,
          const std::vector<LoadedRom>& roms, DrawnSet& out)
      : palettes_(palettes), drawnWith_(drawnWith), roms_(roms), out_(out) {}

  // Walks each unit's lines of map entries and paints the unit once per phase, so an animated
  // asset shows its frames at the places they were cut from.
  void paint(const AssetMap& asset, std::int64_t top) {
    const LayerRules& rules = layerRules(asset.layer);
    const int side = rules.side;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(side * side)), mirrored(block.size());
    for (const UnitMap& unit : asset.units) {
      std::vector<std::array<std::int32_t, 2>> places = unit.phases;
      // A unit without phases is painted once, at its own place.
      if (places.empty()) places.push_back({unit.x, unit.y});
      for (std::size_t k = 0; k < places.size(); ++k) {
        for (std::size_t l = 0; l < unit.lines.size(); ++l) {
          for (std::size_t i = 0; i < unit.lines[l].size(); ++i) {
            const MapEntry& e = unit.lines[l][i];
            std::uint32_t tile = e.tile;
            // The frames of an automatic animation fill a block of tiles that starts at a multiple
            // of their count, a power of two. With 8 frames and tile 21, phase 3 shows (21 & ~7) |
            // 3 = 19.
            if (e.autoAnimation) tile = (tile & ~std::uint32_t(e.autoAnimation - 1)) | static_cast<std::uint32_t>(k);
            decode(asset.layer, std::string(layerRules(asset.layer).name) + " '" + asset.name + "'", tile, block.data());
            mirrorBlock(block.data(), mirrored.data(), side, e.horizontalFlip, e.verticalFlip);
            // With stripsFirst a line of entries is a column running down; otherwise it is a row
            // running across.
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
        // The words are read back through the layer's own format, so the cell shows what those
        // words say, flips and palette included.
        const MapEntry e = entryOfWords(m.target, &m.words[tileMapWordOf(m, x, y)]);
        decode(m.target, "tilemap '" + m.name + "'", e.tile, block.data());
        mirrorBlock(block.data(), mirrored.data(), side, e.horizontalFlip, e.verticalFlip);
        put(mirrored.data(), side, std::int64_t{x} * side, top + std::int64_t{y} * side, drawnWith_[e.palette]);
      }
    }
  }

 private:
  // The colour numbers of a tile of the layer, from the ROM that holds it;
  // `who` uses it: "sprite 'hero'", "tilemap 'level1'".
  void decode(Layer layer, const std::string& who, std::uint32_t tile, std::uint8_t* block) const {
    // Looks through all ROMs of the layer, since its tiles may be spread over several that each
    // begin at their own firstTile. `held` adds up their tiles for the message below.
    const LoadedRom* holder = nullptr;
    std::uint64_t held = 0;
    for (const LoadedRom& rom : roms_) {
      if (rom.map->kind->layer != layer) continue;
      held += rom.tiles;
      // The first comparison keeps the unsigned subtraction from wrapping. With firstTile 100 and
      // 50 tiles, the ROM holds tiles 100 to 149.
      if (tile >= rom.map->firstTile && tile - rom.map->firstTile < rom.tiles) holder = &rom;
    }
    const LayerRules& rules = layerRules(layer);
    if (holder == nullptr) {
      const std::string uses = who + " uses tile " + std::to_string(tile);
      // Tells a layer with no ROM in the map from one whose ROMs do not reach the tile.
      const auto ofLayer = std::find_if(roms_.begin(), roms_.end(),
                                        [&](const LoadedRom& rom) { return rom.map->kind->layer == layer; });
      if (ofLayer == roms_.end()) throw Failed{uses + ", and the map names no ROM of " + std::string(rules.plural)};
      throw Failed{uses + "; the " + std::string(ofLayer->map->kind->whole) + " holds " + std::to_string(held)};
    }
    const TileKindInfo& kind = tileKind(holder->map->kind->tiles);
    std::vector<const std::uint8_t*> at(kind.files);
    // Counted from the ROM's first tile. The same offset serves every file, because each holds its
    // share of every tile at the same place.
    const std::uint64_t offset = std::uint64_t{tile - holder->map->firstTile} * kind.tileBytes;
    for (std::size_t f = 0; f < kind.files; ++f) at[f] = &holder->files[f][offset];
    kind.decode(at.data(), block);
  }

  // Colour numbers through a palette onto the picture.
  void put(const std::uint8_t* block, int side, std::int64_t x0, std::int64_t y0, std::size_t palette) {
    // Checked at use, so a short palette file is refused only when something drawn needs a palette
    // beyond its end.
    if (palette * 16 >= palettes_.size()) {
      throw Failed{"the map uses palette " + std::to_string(palette) + "; the palette file holds " +
                   std::to_string(palettes_.size() / 16)};
    }
    const ColourWord* words = &palettes_[palette * 16];
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::uint8_t c = block[y * side + x];
        // Colour 0 is transparent: the pixel keeps what is there, which is zero alpha where
        // nothing was painted before.
        if (c == 0) continue;
        const std::array<std::uint8_t, 3> rgb = drawnRgbOf(words[c]);
        // Widened before multiplying, as a pixel's index is a product of row and width. Each pixel
        // takes four bytes, the last one alpha.
        const std::size_t at = static_cast<std::size_t>(y0 + y) * out_.width + static_cast<std::size_t>(x0 + x);
        std::uint8_t* pixel = &out_.rgba[4 * at];
        pixel[0] = rgb[0];
        pixel[1] = rgb[1];
        pixel[2] = rgb[2];
        pixel[3] = 255;
      }
    }
  }

  const std::vector<ColourWord>& palettes_;
  const std::vector<std::size_t>& drawnWith_;
  const std::vector<LoadedRom>& roms_;
  DrawnSet& out_;
};

// The size of an asset's picture: where its frames or cells end.
std::array<std::int64_t, 2> extent(const AssetMap& a) {
  // Measures from the asset's own corner and takes the furthest edge of any unit, so gaps between
  // units count as part of the picture.
  const LayerRules& rules = layerRules(a.layer);
  std::array<std::int64_t, 2> size{0, 0};
  for (const UnitMap& u : a.units) {
    std::vector<std::array<std::int32_t, 2>> places = u.phases;
    // The unit's own place counts as well as its phases.
    places.push_back({u.x, u.y});
    std::int64_t longest = 0;
    // Lines may differ in length, and the longest decides.
    for (const auto& line : u.lines) longest = std::max<std::int64_t>(longest, std::ssize(line));
    const std::int64_t lines = std::ssize(u.lines);
    // For example, 2 lines of 3 entries with side 16 take 32 by 48 pixels with stripsFirst, and 48
    // by 32 without.
    const std::int64_t across = (rules.stripsFirst ? lines : longest) * rules.side;
    const std::int64_t down = (rules.stripsFirst ? longest : lines) * rules.side;
    for (const auto& p : places) {
      size[0] = std::max<std::int64_t>(size[0], p[0] + across);
      size[1] = std::max<std::int64_t>(size[1], p[1] + down);
    }
  }
  return size;
}

// Reads one file that the map names relative to `root`, and adds its path to `named`, which
// becomes the drawing's list of the set's files.
Bytes readSetFile(const std::filesystem::path& root, const std::string& name, const std::string& what,
                  std::vector<std::string>& named) {
  const std::string path = nameOf(root / pathOf(name));
  named.push_back(path);
  Result<Bytes> read = readRegularFile(path, RomImageLimit);
  if (!read) throw Failed{fileFailure("cannot read " + what, path, read.failure()).text};
  return std::move(*read);
}

// Each palette number as it is drawn: itself, or with the variant of that
// name of each named palette that has one.
std::vector<std::size_t> paletteSwaps(const SetMap& map, const std::string& mapName, const std::string& variant) {
  // One entry for each value a palette number can take, at first standing for itself.
  std::vector<std::size_t> drawnWith(256);
  for (std::size_t p = 0; p < drawnWith.size(); ++p) drawnWith[p] = p;
  if (variant.empty()) return drawnWith;
  bool found = false;
  std::string known;
  for (const NamedPalette& p : map.namedPalettes) {
    for (const NamedPalette::Variant& v : p.variants) {
      known += (known.empty() ? "" : ", ") + v.name;
      // Only the palettes that have this variant change; the others are drawn as they are, so a
      // variant may cover just part of the set.
      if (v.name == variant) drawnWith[p.number] = v.number, found = true;
    }
  }
  // A name that no palette knows is refused with the known ones listed, rather than drawn as if no
  // variant had been asked for.
  if (!found) {
    throw Failed{"'" + mapName + "' has no palette with a variant '" + variant + "'" +
                 (known.empty() ? std::string(" (it names none)") : " (variants: " + known + ")")};
  }
  return drawnWith;
}

DrawnSet draw(const std::string& mapName, const std::string& only, const std::string& variant) {
  Result<Bytes> text = readRegularFile(mapName, PictureFileLimit);
  if (!text) throw Failed{fileFailure("cannot read map", mapName, text.failure()).text};
  const Result<SetMap> parsed = parseSetMap(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (!parsed) throw Failed{"'" + mapName + "': " + parsed.reason()};
  const SetMap& map = *parsed;
  // The map's root is taken from the map's own folder, not from the working directory; an absolute
  // root replaces that folder altogether.
  const std::filesystem::path root = pathOf(mapName).parent_path() / pathOf(map.root);

  // These point into the parsed map. An empty `only` picks everything, and a name may pick both an
  // asset and a tile map.
  std::vector<const AssetMap*> drawn;
  for (const AssetMap& a : map.assets) {
    if (only.empty() || a.name == only) drawn.push_back(&a);
  }
  std::vector<const TileMapWords*> drawnMaps;
  for (const TileMapWords& m : map.tileMaps) {
    if (only.empty() || m.name == only) drawnMaps.push_back(&m);
  }
  if (drawn.empty() && drawnMaps.empty()) {
    throw Failed{only.empty() ? "'" + mapName + "' maps no asset"
                              : "'" + mapName + "' has no asset " + (map.tileMaps.empty() ? "" : "or tile map ") +
                                    "'" + only + "'"};
  }

  DrawnSet out;
  out.files = {mapName};
  // The pictures the set was built from are the artist's work: a drawing may
  // never replace one, so they count among the set's files, drawn or not.
  for (const AssetMap& a : map.assets) out.files.push_back(nameOf(root / pathOf(a.picture)));
  const Bytes paletteFile = readSetFile(root, map.palettes, "palettes", out.files);
  std::vector<ColourWord> palettes;
  // Whole palettes only: a shorter rest at the end of the file is left out.
  for (std::size_t p = 0; p < paletteFile.size() / PaletteFileBytes; ++p) {
    const PaletteTable table =
        *paletteFromFileBytes(std::span(paletteFile).subspan(p * PaletteFileBytes, PaletteFileBytes));
    palettes.insert(palettes.end(), table.begin(), table.end());
  }
  // The ROMs of the layers drawn.
  std::vector<LoadedRom> roms;
  // ROMs of layers that are not drawn are skipped, so their files need not be there.
  for (const RomMap& rom : map.roms) {
    if (std::none_of(drawn.begin(), drawn.end(), [&](const AssetMap* a) { return a->layer == rom.kind->layer; }) &&
        std::none_of(drawnMaps.begin(), drawnMaps.end(),
                     [&](const TileMapWords* m) { return m->target == rom.kind->layer; })) {
      continue;
    }
    LoadedRom loaded{&rom, {}, 0};
    for (const std::string& file : rom.files) {
      loaded.files.push_back(readSetFile(root, file, std::string(rom.kind->what), out.files));
    }
    // A tile is read at one offset in every file, so a shorter file would be read past its end.
    for (std::size_t f = 1; f < loaded.files.size(); ++f) {
      if (loaded.files[f].size() != loaded.files[0].size()) {
        throw Failed{"the files of the " + std::string(rom.kind->whole) + " differ in size: '" + rom.files[0] +
                     "' holds " + std::to_string(loaded.files[0].size()) + " bytes, '" + rom.files[f] + "' " +
                     std::to_string(loaded.files[f].size())};
      }
    }
    // Rounded down, so a part of a tile at the end cannot be drawn.
    loaded.tiles = loaded.files[0].size() / tileKind(rom.kind->tiles).tileBytes;
    roms.push_back(std::move(loaded));
  }

  // The assets one below the other.
  std::vector<std::int64_t> tops;
  // The stack is as wide as its widest item. Heights 32 and 48 give tops 0 and 32 and a total of
  // 80.
  std::int64_t width = 0, height = 0;
  for (const AssetMap* a : drawn) {
    const auto size = extent(*a);
    tops.push_back(height);
    width = std::max(width, size[0]);
    height += size[1];
  }
  // Then the tile maps, each its cells' size.
  for (const TileMapWords* m : drawnMaps) {
    const std::int64_t side = layerRules(m->target).side;
    tops.push_back(height);
    width = std::max(width, m->width * side);
    height += m->height * side;
  }
  if (width == 0 || height == 0) throw Failed{"the assets drawn are empty"};
  // Checked before the sizes are narrowed to 32 bits and the pixels are allocated.
  if (width * height > MaxPicturePixels) throw Failed{tooLargeReason(width, height, MaxPicturePixels)};
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  // All zeros, so whatever is not painted stays fully transparent.
  out.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
  const std::vector<std::size_t> drawnWith = paletteSwaps(map, mapName, variant);
  Painter painter(palettes, drawnWith, roms, out);
  for (std::size_t i = 0; i < drawn.size(); ++i) painter.paint(*drawn[i], tops[i]);
  // `tops` holds the assets first, so the tile maps start after them.
  for (std::size_t i = 0; i < drawnMaps.size(); ++i) painter.paint(*drawnMaps[i], tops[drawn.size() + i]);
  return out;
}

}  // namespace

Result<DrawnSet> drawSet(const std::string& mapName, const std::string& asset, const std::string& variant) {
  try {
    return draw(mapName, asset, variant);
  } catch (const Failed& failed) {
    return Failure{failed.text};
  }
}

}  // namespace kit
