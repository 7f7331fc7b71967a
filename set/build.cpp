/*
 * Builds a whole set in memory from its description: ROM parts, palettes and the map that
 * describes them. buildSet loads the tile maps and sources, measures colours, assigns palettes and
 * places the layers, and each stage works from the results of those before it. The tile maps'
 * words may then raise a layer's tile count, after which romOf encodes the layers into files. The
 * finished pieces are moved into the result last. A stage that fails ends the build with its own
 * reason.
 */
#include "set/build.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

#include "formats/cd_sprite_tile.h"
#include "formats/palette.h"
#include "formats/sprite_tile.h"
#include "set/palettes.h"
#include "set/sources.h"
#include "set/tile_maps.h"
#include "platform/platform.h"

namespace kit {

namespace {

// The tiles of a layer in the files of one ROM kind, in parts of at most
// the kind's tiles a file where it splits them.
Result<BuiltRom> romOf(const RomOutput& output, const PlacedLayer& layer, const SetDescription& d) {
  const RomKind& rom = *output.kind;
  const TileKindInfo& kind = tileKind(rom.tiles);
  const Result<std::uint64_t> bytes = rom.fileBytes(layer.tilesUsed, d);
  if (!bytes) return bytes.failure();
  BuiltRom out{&rom, {}};
  const std::uint32_t used = layer.tiles.tiles();
  const bool split = rom.tilesPerFile != 0 && layer.tilesUsed > rom.tilesPerFile;
  // At least 1, because a layer without tiles still gets one part and a step of 0 would keep the
  // loop at tile 0 for good. When split, 10 tiles at 4 a file give parts that start at 0, 4 and 8
  // and hold 4, 4 and 2.
  const std::uint32_t perPart = split ? rom.tilesPerFile : std::max<std::uint32_t>(layer.tilesUsed, 1);
  for (std::uint32_t first = 0; first == 0 || first < layer.tilesUsed; first += perPart) {
    RomPart part;
    part.firstTile = first;
    part.tiles = split ? std::min(perPart, layer.tilesUsed - first) : layer.tilesUsed;
    part.fileBytes = split ? std::uint64_t{part.tiles} * kind.tileBytes : *bytes;
    for (const std::string& name : output.files) {
      part.names.push_back(split ? partName(name, first / perPart) : name);
    }
    // The buffers cover just the stored tiles, while part.fileBytes carries the full size of the
    // file. With 6 stored tiles and 4 to a part, successive parts hold 4, 2 and 0.
    const std::uint32_t held = first < used ? std::min(used - first, perPart) : 0;  // stored tiles in this part
    for (std::size_t f = 0; f < kind.files; ++f) part.files.emplace_back(std::size_t{held} * kind.tileBytes, 0);
    std::vector<std::uint8_t*> at(kind.files);
    // The buffers begin as zeros, so a tile number missing from this list leaves zero bytes in its
    // place.
    for (const std::uint32_t t : layer.tiles.numbers()) {
      if (t < first || t - first >= held) continue;
      // A tile may be spread over several files, so the encoder gets one pointer per file, at the
      // same offset in each.
      for (std::size_t f = 0; f < kind.files; ++f) at[f] = &part.files[f][std::size_t{t - first} * kind.tileBytes];
      kind.encode(layer.tiles.at(t), at.data());
    }
    out.parts.push_back(std::move(part));
  }
  return out;
}

}  // namespace

// From the map's folder back to the description's: one ".." per folder
// down, or the description's folder in full.
std::string mapRootFor(const SetDescription& d, const std::string& mapFile) {
  // For "out/maps/set.map" the folder is "out/maps", and its two parts give "../..". Normalising
  // first removes detours such as "a/../", which would add steps that are not there.
  const std::filesystem::path mapFolder = pathOf(mapFile).parent_path().lexically_normal();
  std::filesystem::path root;
  bool down = mapFolder.is_relative();
  for (const std::filesystem::path& part : mapFolder) {
    // A folder above the start cannot be undone with "..", as the name of the folder left behind
    // is not in the path; the full path is used instead.
    if (part == "..") down = false;
    if (part != "." && !part.empty()) root /= "..";
  }
  if (!down) {
    std::error_code ec;
    root = std::filesystem::absolute(pathOf(d.folder), ec).lexically_normal();
  }
  // The map lies in the description's own folder, so there was no step to add.
  if (root.empty()) return ".";
  // A relative root is written with '/' on every system, so that a map
  // says the same wherever it was built; Windows reads it so too.
  std::string name = nameOf(root);
  if (down) std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

Result<BuiltSet> buildSet(const SetDescription& described) {
  BuiltSet out;
  SourceExtras extras;
  std::vector<std::optional<TilesetGrid>> grids;
  // Comes first because it also fills the extras that loadSources takes and the grids that
  // complete the asset descriptions.
  const Result<std::vector<LoadedTileMap>> tileMaps = loadTileMaps(described, extras, grids);
  if (!tileMaps) return tileMaps.failure();
  // A tileset asset's grid, where the description leaves it out, is its
  // Tiled tileset's: the size of an entry, the margin and the spacing.
  std::optional<SetDescription> gridded;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    const AssetDescription& a = described.assets[i];
    if (!grids[i] || (a.sizeGiven && a.marginGiven && a.spacingGiven)) continue;
    // The caller's description is const, so it is copied, once, when the first asset needs a value
    // filled in. Values the description gives are kept.
    if (!gridded) gridded = described;
    AssetDescription& to = gridded->assets[i];
    if (!a.sizeGiven) to.unitWidth = grids[i]->width, to.unitHeight = grids[i]->height;
    if (!a.marginGiven) to.marginX = to.marginY = grids[i]->margin;
    if (!a.spacingGiven) to.spacingX = to.spacingY = grids[i]->spacing;
  }
  const SetDescription& d = gridded ? *gridded : described;
  for (const LoadedTileMap& m : *tileMaps) out.tileMapFiles.insert(out.tileMapFiles.end(), m.files.begin(), m.files.end());
  Result<Sources> sources = loadSources(d, extras);
  if (!sources) return sources.failure();
  // This assignment replaces the notes, so it has to stay ahead of tileMapWords, which is handed
  // the same list further down.
  out.notes = std::move(sources->notes);
  const Result<std::vector<GivenPalette>> given = loadGivenPalettes(d);
  if (!given) return given.failure();
  const Result<std::vector<UnitColours>> colours = measureColours(*sources, *given);
  if (!colours) return colours.failure();
  Result<PaletteAssignment> palettes = assignPalettes(d, *sources, *colours, *given);
  if (!palettes) return palettes.failure();
  std::vector<PlacedLayer> layers;
  // The layers are looked up below by the number of their Layer value, so LayerTable has to list
  // them in that order.
  for (const LayerRules& rules : LayerTable) {
    Result<PlacedLayer> placed = placeLayer(rules, d, *sources, *colours, *palettes);
    if (!placed) return placed.failure();
    layers.push_back(std::move(*placed));
  }
  // The tile maps' words, from their tilesets' entries; a tile they name
  // (the blank tile of an empty cell) is one the ROMs must hold.
  std::map<std::pair<Layer, std::string_view>, AssetMap*> byName;
  // The map holds pointers into layers and views of the names there. Adding a layer or an asset
  // map after this point could move them and leave both dangling.
  for (PlacedLayer& layer : layers) {
    for (AssetMap& m : layer.maps) byName[{m.layer, m.name}] = &m;
  }
  // Indexed like d.assets; an asset for which no map was placed keeps a null pointer.
  std::vector<AssetMap*> ownMaps(d.assets.size(), nullptr);
  for (std::size_t i = 0; i < d.assets.size(); ++i) {
    if (const auto found = byName.find({d.assets[i].layer, d.assets[i].name}); found != byName.end()) {
      ownMaps[i] = found->second;
    }
  }
  const std::vector<const AssetMap*> assetMaps(ownMaps.begin(), ownMaps.end());
  TileMapAnimations animations;
  Result<std::vector<TileMapWords>> mapWords = tileMapWords(*tileMaps, assetMaps, out.notes, animations);
  if (!mapWords) return mapWords.failure();
  out.autoAnimationTicks = animations.autoAnimationTicks;
  // The tables come back under their asset's number and are added through the pointers into
  // layers, so they go along when the asset maps are moved out at the end.
  for (auto& [asset, data] : animations.tables) ownMaps[asset]->data.push_back(std::move(data));
  for (const TileMapWords& m : *mapWords) {
    // An entry of a sprite tile map takes two words, and one of another layer a single word.
    const std::size_t step = m.target == Layer::Sprite ? 2 : 1;
    PlacedLayer& layer = layers[static_cast<std::size_t>(m.target)];
    for (std::size_t i = 0; i + step <= m.words.size(); i += step) {
      // tilesUsed is a count, so an entry that names tile 300 needs 301. This has to be settled
      // before romOf, which sizes the ROM parts from it.
      layer.tilesUsed = std::max(layer.tilesUsed, entryOfWords(m.target, &m.words[i]).tile + 1);
    }
  }
  for (const RomOutput& output : d.roms) {
    Result<BuiltRom> rom = romOf(output, layers[static_cast<std::size_t>(output.kind->layer)], d);
    if (!rom) return rom.failure();
    out.roms.push_back(std::move(*rom));
  }

  out.palettes = std::move(palettes->palettes);
  // Joined in palette order, so a palette's number also gives its place in the file.
  for (const PaletteWords& palette : out.palettes) {
    const auto bytes = paletteFileBytes(palette);
    out.paletteFile.insert(out.paletteFile.end(), bytes.begin(), bytes.end());
  }
  out.lowerBound = palettes->lowerBound;
  out.palettesUsed = palettes->used;
  SetMap& map = out.map;
  map.palettes = d.palettes;
  map.paletteCount = static_cast<std::uint32_t>(out.palettes.size());
  for (std::size_t p = 0; p < given->size(); ++p) {
    const GivenPalette& g = (*given)[p];
    // Variants are numbered straight after their palette: one placed at 5 with two variants has
    // them at 6 and 7.
    NamedPalette named{g.description->name, static_cast<std::uint32_t>(palettes->givenAt[p]), {}};
    for (std::size_t v = 0; v < g.variants.size(); ++v) {
      named.variants.push_back({g.variants[v].name, named.number + 1 + static_cast<std::uint32_t>(v)});
    }
    map.namedPalettes.push_back(std::move(named));
  }
  if (!d.map.empty()) map.root = mapRootFor(d, d.map);
  for (const BuiltRom& rom : out.roms) {
    for (const RomPart& part : rom.parts) map.roms.push_back({rom.kind, part.names, part.firstTile, part.tiles});
  }
  map.tileMaps = std::move(*mapWords);
  // The layers are emptied here, after romOf has read their tiles; the pointers in byName and
  // ownMaps are not used past this point.
  for (PlacedLayer& layer : layers) {
    // The distance from the first layer is the layer's index, which picks its slot in counts.
    out.counts[static_cast<std::size_t>(&layer - layers.data())] = layer.counts;
    for (AssetMap& asset : layer.maps) map.assets.push_back(std::move(asset));
    out.assets.insert(out.assets.end(), layer.assets.begin(), layer.assets.end());
    out.tiles.push_back(std::move(layer.tiles));
  }
  return out;
}

}  // namespace kit
