/*
 * Reads a built set back from its map, and gives out its tiles and palettes. readSetMap parses the
 * map, fixes the root folder and lists the pictures; readTiles then loads the palette file and the
 * ROMs of the layers asked for, and decode and palette answer from what was loaded. Each LoadedRom
 * points at its RomMap inside the map, so the map's list of ROMs must not change once readTiles
 * has run.
 */
#include "map/set_files.h"

#include <algorithm>

#include "formats/palette.h"
#include "map/layers.h"
#include "picture/indexed_image.h"
#include "platform/platform.h"

namespace kit {

Status SetFiles::decode(Layer layer, const std::string& who, std::uint32_t tile, std::uint8_t* block) const {
  const LoadedRom* holder = nullptr;
  std::uint64_t held = 0;
  for (const LoadedRom& rom : roms) {
    if (rom.map->kind->layer != layer) continue;
    // The sum over all ROMs of the layer, for the message below.
    held += rom.tiles;
    // The first test keeps the unsigned subtraction from wrapping. Should two ROMs hold the tile,
    // the later one wins.
    if (tile >= rom.map->firstTile && tile - rom.map->firstTile < rom.tiles) holder = &rom;
  }
  if (holder == nullptr) {
    const std::string uses = who + " uses tile " + std::to_string(tile);
    const auto ofLayer =
        std::find_if(roms.begin(), roms.end(), [&](const LoadedRom& rom) { return rom.map->kind->layer == layer; });
    if (ofLayer == roms.end()) {
      return Failure{uses + ", and the map names no ROM of " + std::string(layerRules(layer).plural)};
    }
    return Failure{uses + "; the " + std::string(ofLayer->map->kind->whole) + " holds " + std::to_string(held)};
  }
  const TileKindInfo& kind = tileKind(holder->map->kind->tiles);
  std::vector<const std::uint8_t*> at(kind.files);
  const std::uint64_t offset = std::uint64_t{tile - holder->map->firstTile} * kind.tileBytes;
  // A ROM built in memory holds its bytes up to its last tile used; the
  // rest of its files are zeros.
  std::vector<std::uint8_t> zeros;
  for (std::size_t f = 0; f < kind.files; ++f) {
    if (offset + kind.tileBytes <= holder->files[f].size()) {
      at[f] = &holder->files[f][offset];
    } else {
      // Files that end before this tile share one block of zeros.
      zeros.assign(kind.tileBytes, 0);
      at[f] = zeros.data();
    }
  }
  kind.decode(at.data(), block);
  return {};
}

std::array<ColourWord, 16> SetFiles::palette(std::size_t p) const {
  std::array<ColourWord, 16> out{};
  // A palette cut short by the end of the words counts as absent: palette 2 needs 48 words, and
  // with 47 the result stays all zeros.
  if (16 * p + 16 <= palettes.size()) std::copy_n(&palettes[16 * p], 16, out.begin());
  return out;
}

namespace {

Result<Bytes> readSetFile(const std::filesystem::path& root, const std::string& name, const std::string& what,
                          std::vector<std::string>& named) {
  const std::string path = nameOf(root / pathOf(name));
  // Listed before the read, so a file that cannot be read is named too.
  named.push_back(path);
  Result<Bytes> read = readRegularFile(path, RomImageLimit);
  if (!read) return fileFailure("cannot read " + what, path, read.failure());
  return read;
}

}  // namespace

Result<SetFiles> readSetMap(const std::string& mapName) {
  Result<Bytes> text = readRegularFile(mapName, PictureFileLimit);
  if (!text) return fileFailure("cannot read map", mapName, text.failure());
  Result<SetMap> parsed = parseSetMap(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (!parsed) return Failure{"'" + mapName + "': " + parsed.reason()};
  SetFiles out;
  out.map = std::move(*parsed);
  // The map's root is taken from the folder the map lies in, not from the working directory; an
  // absolute root replaces that folder.
  out.root = pathOf(mapName).parent_path() / pathOf(out.map.root);
  out.files = {mapName};
  for (const AssetMap& a : out.map.assets) out.files.push_back(nameOf(out.root / pathOf(a.picture)));
  return out;
}

// Adds to palettes, roms and files without clearing them, so a second call would append everything
// again.
Status SetFiles::readTiles(bool sprites, bool fix) {
  const Result<Bytes> paletteFile = readSetFile(root, map.palettes, "palettes", files);
  if (!paletteFile) return paletteFile.failure();
  // Bytes after the last whole palette are ignored.
  for (std::size_t p = 0; p < paletteFile->size() / PaletteFileBytes; ++p) {
    const PaletteTable table =
        *paletteFromFileBytes(std::span(*paletteFile).subspan(p * PaletteFileBytes, PaletteFileBytes));
    palettes.insert(palettes.end(), table.begin(), table.end());
  }
  for (const RomMap& rom : map.roms) {
    if (!(rom.kind->layer == Layer::Sprite ? sprites : fix)) continue;
    LoadedRom loaded{&rom, {}, 0};
    for (const std::string& file : rom.files) {
      Result<Bytes> bytes = readSetFile(root, file, std::string(rom.kind->what), files);
      if (!bytes) return bytes.failure();
      loaded.files.push_back(std::move(*bytes));
    }
    for (std::size_t f = 1; f < loaded.files.size(); ++f) {
      if (loaded.files[f].size() != loaded.files[0].size()) {
        return Failure{"the files of the " + std::string(rom.kind->whole) + " differ in size: '" + rom.files[0] +
                       "' holds " + std::to_string(loaded.files[0].size()) + " bytes, '" + rom.files[f] + "' " +
                       std::to_string(loaded.files[f].size())};
      }
    }
    // Counted from the file's size rather than taken from the map's own tile count; the files were
    // just found equal, so the first stands for all.
    loaded.tiles = loaded.files[0].size() / tileKind(rom.kind->tiles).tileBytes;
    roms.push_back(std::move(loaded));
  }
  return {};
}

}  // namespace kit
