/*
 * Turns a set description into a finished graphics set held in memory. The pictures are loaded,
 * their colours measured, palettes assigned and tiles placed layer by layer; the ROM bytes, the
 * palette file and the map are then put together from those results. Each stage reads what earlier
 * ones gave, so their order matters, and the first failure is returned before any later stage
 * runs.
 */
#include "gfxset/build.h"

#include <filesystem>

#include "formats/palette.h"
#include "gfxset/palettes.h"
#include "gfxset/sources.h"
#include "platform/platform.h"

namespace kit {

namespace {

// The tiles of a layer in the files of one ROM kind.
Result<BuiltRom> romOf(const RomOutput& output, const PlacedLayer& layer, const SetDescription& d) {
  const TileKindInfo& kind = tileKind(output.kind->tiles);
  const Result<std::uint64_t> bytes = output.kind->fileBytes(layer.tilesUsed, d);
  if (!bytes) return bytes.failure();
  BuiltRom rom{output.kind, {}, *bytes};
  // Every file of the kind holds tileBytes of each tile, so tile t starts at the same offset in
  // all of them: with 64 bytes a tile, tile 3 starts at byte 192. Numbers that no tile takes stay
  // zero.
  const std::size_t used = std::size_t{layer.tiles.tiles()} * kind.tileBytes;
  for (std::size_t f = 0; f < kind.files; ++f) rom.files.emplace_back(used, 0);
  std::vector<std::uint8_t*> at(kind.files);
  for (const std::uint32_t t : layer.tiles.numbers()) {
    for (std::size_t f = 0; f < kind.files; ++f) at[f] = &rom.files[f][std::size_t{t} * kind.tileBytes];
    kind.encode(layer.tiles.at(t), at.data());
  }
  return rom;
}

// From the map's folder back to the description's: one ".." per folder
// down, or the description's folder in full.
std::string rootFor(const SetDescription& d) {
  const std::filesystem::path mapFolder = pathOf(d.map).parent_path().lexically_normal();
  std::filesystem::path root;
  bool down = mapFolder.is_relative();
  for (const std::filesystem::path& part : mapFolder) {
    if (part == "..") down = false;
    if (part != "." && !part.empty()) root /= "..";
  }
  // Counting folders works only for a relative path that stays below the description's folder:
  // "out/maps" becomes "../..", while "../maps" or an absolute path needs the full folder.
  if (!down) {
    std::error_code ec;
    root = std::filesystem::absolute(pathOf(d.folder), ec).lexically_normal();
  }
  // A map beside its description has no folder to climb, which leaves the root empty.
  return root.empty() ? "." : nameOf(root);
}

}  // namespace

Result<BuiltSet> buildSet(const SetDescription& d) {
  BuiltSet out;
  Result<Sources> sources = loadSources(d);
  if (!sources) return sources.failure();
  out.notes = std::move(sources->notes);
  const Result<std::vector<UnitColours>> colours = measureColours(*sources);
  if (!colours) return colours.failure();
  Result<PaletteAssignment> palettes = assignPalettes(*sources, *colours);
  if (!palettes) return palettes.failure();
  std::vector<PlacedLayer> layers;
  // The loops below index `layers` by the value of a ROM's layer, so LayerTable has to list the
  // layers in that order.
  for (const LayerRules& rules : LayerTable) {
    Result<PlacedLayer> placed = placeLayer(rules, d, *sources, *colours, *palettes);
    if (!placed) return placed.failure();
    layers.push_back(std::move(*placed));
  }
  for (const RomOutput& output : d.roms) {
    Result<BuiltRom> rom = romOf(output, layers[static_cast<std::size_t>(output.kind->layer)], d);
    if (!rom) return rom.failure();
    out.roms.push_back(std::move(*rom));
  }

  // Moved out only now, because placeLayer reads the assignment above.
  out.palettes = std::move(palettes->palettes);
  for (const PaletteWords& palette : out.palettes) {
    const auto bytes = paletteFileBytes(palette);
    out.paletteFile.insert(out.paletteFile.end(), bytes.begin(), bytes.end());
  }
  out.lowerBound = palettes->lowerBound;
  SetMap& map = out.map;
  map.palettes = d.palettes;
  map.paletteCount = static_cast<std::uint32_t>(out.palettes.size());
  if (!d.map.empty()) map.root = rootFor(d);
  for (const RomOutput& output : d.roms) {
    map.roms.push_back({output.kind, output.files, 0, layers[static_cast<std::size_t>(output.kind->layer)].tilesUsed});
  }
  // This loop moves the asset maps out of the layers, so it comes last. Maps and placements are
  // appended in the same layer order.
  for (PlacedLayer& layer : layers) {
    out.counts[static_cast<std::size_t>(&layer - layers.data())] = layer.counts;
    for (AssetMap& asset : layer.maps) map.assets.push_back(std::move(asset));
    out.assets.insert(out.assets.end(), layer.assets.begin(), layer.assets.end());
  }
  return out;
}

}  // namespace kit
