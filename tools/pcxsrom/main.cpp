// pcxsrom: stores the 8x8 tiles of a picture into a fix ROM file.
#include <cstdio>
#include <string>

#include "common/command_line.h"
#include "common/files.h"
#include "common/number.h"
#include "common/report.h"
#include "convert/tiles.h"
#include "formats/fix_tile.h"
#include "formats/palette.h"
#include "picture/picture_file.h"

namespace {

constexpr const char* Tool = "pcxsrom";
constexpr std::size_t FixRomImageBytes = 65536;  // what a new fix ROM holds at least: 2048 tiles
constexpr std::int64_t FixStartBase = 24576;     // Offset 0 puts the first tile at tile 768

// Loads the picture and stores its tiles into the image from `start` on.
// False, with the reason told, when the picture cannot be read or is
// refused; the image is then unchanged.
bool buildFixTiles(const std::string& infile, kit::Bytes& rom, std::int64_t start, kit::IndexedImage& picture) {
  kit::Result<kit::IndexedImage> loaded = kit::loadPicture(infile);
  if (!loaded) {
    kit::reportFailure(Tool, loaded.failure());
    return false;
  }
  picture = std::move(*loaded);
  kit::TileGrid grid;
  if (!kit::tileGridOf(picture, kit::FixTileSide, grid)) {
    std::printf("FIX character width must be a multiple of 8.\n");
    return false;
  }
  if (kit::Status fits = kit::checkRoom("start offset", start, grid.count(), kit::FixTileBytes, rom.size()); !fits) {
    kit::reportFailure(Tool, fits.failure());
    return false;
  }
  const std::span<std::uint8_t> image[] = {rom};
  kit::storeTiles(picture, grid, kit::tileKind(kit::TileKind::Fix), image, start);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = kit::readCommandLine(
      {"PCX to Neo Geo FIX converter.\n", "Command syntax is: pcxsrom Offset Infile Rom [Palette]\n", 3, {2}}, argc,
      argv);
  if (!args) return 1;
  const std::int64_t start = std::int64_t{kit::parseIntArgument((*args)[0])} + FixStartBase;
  const std::string& infile = (*args)[1];
  const std::string& romName = (*args)[2];
  const bool paletteGiven = args->size() > 3;
  const std::string paletteName = paletteGiven ? (*args)[3] : "";
  if (kit::Status distinct = kit::checkDistinctFiles({infile, romName, paletteName}); !distinct) {
    kit::reportFailure(Tool, distinct.failure());
    return 1;
  }

  kit::Result<kit::Bytes> rom = kit::readExistingRom(romName, FixRomImageBytes);
  if (!rom) {
    kit::reportFailure(Tool, rom.failure());
    return 1;
  }

  if (paletteGiven && paletteName.empty()) std::printf("Palette will not be saved.\n");

  kit::IndexedImage picture;
  if (!buildFixTiles(infile, *rom, start, picture)) return 1;

  if (!paletteName.empty()) {
    const auto palette = kit::paletteFileBytes(kit::paletteWords(picture));
    if (kit::Status written = kit::replaceFile("palette file", paletteName, palette); !written) {
      kit::reportFailure(Tool, written.failure());
      return 1;
    }
  }
  if (kit::Status written = kit::replaceFile("ROM file", romName, *rom); !written) {
    kit::reportFailure(Tool, written.failure());
    return 1;
  }
  std::printf("OffSet: %d\n", static_cast<int>(start));
  return 0;
}
