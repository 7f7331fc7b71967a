#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/result.h"
#include "formats/colour_word.h"
#include "map/set_map.h"

// A built set as its map names it, read back: the map, the palette file's
// words and the tiles of the ROMs, for what draws a set (romview gfx, the
// viewer's pages).
namespace kit {

// A ROM's files in memory, and the tiles they hold (whole, as read from the
// disk; or, built in memory, its files' tiles with those beyond their bytes
// zeros).
struct LoadedRom {
  const RomMap* map = nullptr;
  std::vector<Bytes> files;
  std::uint64_t tiles = 0;
};

struct SetFiles {
  SetFiles() = default;
  SetFiles(SetFiles&&) = default;
  SetFiles& operator=(SetFiles&&) = default;
  SetFiles(const SetFiles&) = delete;  // its ROMs point into its own map

  SetMap map;
  std::filesystem::path root;         // the folder the map's names are relative to
  std::vector<ColourWord> palettes;   // the palette file's words, 16 a palette
  std::vector<LoadedRom> roms;        // of the layers read
  // Every file of the set: the map, the pictures of its assets (the
  // artist's work, which a drawing may never replace), the palette file and
  // the ROMs read.
  std::vector<std::string> files;

  // The colour numbers of a tile of the layer (side x side, row by row),
  // from the ROM that holds it; refused naming `who` ("sprite 'hero'") and
  // the tile when none does.
  Status decode(Layer layer, const std::string& who, std::uint32_t tile, std::uint8_t* block) const;

  // The words of palette `p`; zeros beyond the palette file.
  std::array<ColourWord, 16> palette(std::size_t p) const;

  // Reads the palette file and the ROMs of the layers asked for.
  Status readTiles(bool sprites, bool fix);
};

// Reads the map file `mapName`; then readTiles reads what it names.
Result<SetFiles> readSetMap(const std::string& mapName);

}  // namespace kit
