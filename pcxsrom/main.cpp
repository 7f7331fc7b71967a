// pcxsrom: stores the 8x8 tiles of a PCX picture into a fix ROM file.
#include <cstdio>
#include <string>

#include "common/number.h"
#include "pcxsrom/fix_rom.h"
#include "picture/converter_run.h"

namespace {

constexpr const char* Tool = "pcxsrom";

// Loads the picture and stores its tiles into the image from `start` on.
// -1 when the picture cannot be read or is refused; the image is then
// unchanged.
int buildFixTiles(const std::string& infile, kit::Bytes& rom, std::int64_t start, kit::IndexedImage& picture) {
  if (!kit::loadPicture(Tool, infile, picture)) return -1;
  kit::TileGrid grid;
  if (!kit::tileGridOf(picture, kit::FixTileSide, grid)) {
    std::printf("FIX character width must be a multiple of 8.\n");
    return -1;
  }
  if (!kit::checkRoom(Tool, "start offset", start, grid.count(), kit::FixTileSize, rom.size())) return -1;
  kit::storeFixTiles(picture, grid, rom, start);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("PCX to Neo Geo FIX converter.\n");
  const char* syntax = "Command syntax is: pcxsrom Offset Infile Rom [Palette]\n";
  if (argc < 4) {
    std::printf("%s", syntax);
    return 1;
  }
  const std::int64_t start = std::int64_t{kit::parseIntArgument(argv[1])} + kit::FixStartBase;
  const std::string infile = argv[2];
  const std::string romName = argv[3];
  if (romName.empty()) {
    std::printf("%s", syntax);
    return 1;
  }
  const bool paletteGiven = argc > 4;
  const std::string paletteName = paletteGiven ? argv[4] : "";
  if (!kit::checkDistinctFiles(Tool, {&infile, &romName, &paletteName})) return 1;

  kit::Bytes rom;
  if (!kit::readExistingRom(Tool, romName, kit::FixRomImageSize, rom)) return 1;

  if (paletteGiven && paletteName.empty()) std::printf("Palette will not be saved.\n");

  kit::IndexedImage picture;
  if (buildFixTiles(infile, rom, start, picture) != 0) return 1;

  if (!paletteName.empty() && !kit::writePaletteOutput(Tool, paletteName, picture)) return 1;
  if (!kit::writeOutput(Tool, "ROM file", romName, rom)) return 1;
  std::printf("OffSet: %d\n", static_cast<int>(start));
  return 0;
}
