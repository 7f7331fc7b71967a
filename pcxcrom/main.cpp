// pcxcrom: stores the 16x16 tiles of a PCX picture into a sprite ROM pair at
// a byte offset, and reports the offset at which a further picture follows.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/number.h"
#include "pcxcrom/sprite_rom.h"
#include "picture/converter_run.h"

namespace {

constexpr const char* Tool = "pcxcrom";

struct SpriteRun {
  kit::Bytes rom1;
  kit::Bytes rom2;
  std::int64_t offset = 0;
  kit::IndexedImage picture;
};

// Loads the picture and stores its tiles at the run's offset, which then
// becomes the next offset. -1 when the picture cannot be read or is refused;
// the images and the offset are then unchanged.
int buildSpriteTiles(const std::string& infile, SpriteRun& run) {
  if (!kit::loadPicture(Tool, infile, run.picture)) return -1;
  kit::TileGrid grid;
  if (!kit::tileGridOf(run.picture, kit::SpriteTileSide, grid)) {
    std::printf("Picture must be a multiple of %d.\n", kit::SpriteTileSide);
    return -1;
  }
  const std::size_t room = std::min(run.rom1.size(), run.rom2.size());
  if (!kit::checkRoom(Tool, "offset", run.offset, grid.count(), kit::SpriteSliceSize, room)) return -1;
  kit::storeSpriteTiles(run.picture, grid, run.rom1, run.rom2, run.offset);
  run.offset += grid.count() * static_cast<std::int64_t>(kit::SpriteSliceSize);
  return 0;
}

// Writes the palette file (when named), then Rom1, then Rom2, stopping at the
// first that cannot be written whole.
bool writeOutputs(const SpriteRun& run, const std::string& paletteName, const std::string& rom1Name,
                  const std::string& rom2Name) {
  if (!paletteName.empty() && !kit::writePaletteOutput(Tool, paletteName, run.picture)) return false;
  return kit::writeOutput(Tool, "ROM file", rom1Name, run.rom1) && kit::writeOutput(Tool, "ROM file", rom2Name, run.rom2);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("PCX to Neo Geo tile converter.\n");
  const char* syntax = "Command syntax is: pcxcrom Offset Infile Rom1 Rom2 [Palette]\n";
  if (argc < 5) {
    std::printf("%s", syntax);
    return 1;
  }
  SpriteRun run;
  run.offset = kit::parseIntArgument(argv[1]);
  const std::string infile = argv[2];
  const std::string rom1Name = argv[3];
  const std::string rom2Name = argv[4];
  if (rom1Name.empty() || rom2Name.empty()) {
    std::printf("%s", syntax);
    return 1;
  }
  const bool paletteGiven = argc > 5;
  const std::string paletteName = paletteGiven ? argv[5] : "";
  if (!kit::checkDistinctFiles(Tool, {&infile, &rom1Name, &rom2Name, &paletteName})) return 1;

  // The existing pair is read only when appending; at offset 0 it is begun anew.
  if (run.offset > 0) {
    if (!kit::readExistingRom(Tool, rom1Name, kit::SpriteRomImageSize, run.rom1)) return 1;
    if (!kit::readExistingRom(Tool, rom2Name, kit::SpriteRomImageSize, run.rom2)) return 1;
  } else {
    run.rom1.assign(kit::SpriteRomImageSize, 0);
    run.rom2.assign(kit::SpriteRomImageSize, 0);
  }

  if (paletteGiven && paletteName.empty()) std::printf("Palette will not be saved.\n");

  if (buildSpriteTiles(infile, run) != 0) return 1;

  const bool written = writeOutputs(run, paletteName, rom1Name, rom2Name);
  std::printf("Next Offset = %d", static_cast<int>(run.offset));
  return written ? 0 : 1;
}
