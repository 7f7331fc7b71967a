// pcxcrom: stores the 16x16 tiles of a picture into a sprite ROM pair at a
// byte offset, and reports the offset at which a further picture follows.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/command_line.h"
#include "common/files.h"
#include "common/number.h"
#include "common/report.h"
#include "convert/tiles.h"
#include "formats/palette.h"
#include "formats/sprite_tile.h"
#include "picture/picture_file.h"

namespace {

constexpr const char* Tool = "pcxcrom";
constexpr std::size_t SpriteRomImageBytes = 1048576;  // each image of a new pair: 16,384 tiles

struct SpriteRun {
  kit::Bytes rom1;
  kit::Bytes rom2;
  std::int64_t offset = 0;
  kit::IndexedImage picture;
};

// Loads the picture and stores its tiles at the run's offset, which then
// becomes the next offset. False, with the reason told, when the picture
// cannot be read or is refused; the images and the offset are then unchanged.
bool buildSpriteTiles(const std::string& infile, SpriteRun& run) {
  kit::Result<kit::IndexedImage> picture = kit::loadPicture(infile);
  if (!picture) {
    kit::reportFailure(Tool, picture.failure());
    return false;
  }
  run.picture = std::move(*picture);
  kit::TileGrid grid;
  if (!kit::tileGridOf(run.picture, kit::SpriteTileSide, grid)) {
    std::printf("Picture must be a multiple of %d.\n", kit::SpriteTileSide);
    return false;
  }
  const std::size_t room = std::min(run.rom1.size(), run.rom2.size());
  if (kit::Status fits = kit::checkRoom("offset", run.offset, grid.count(), kit::SpriteSliceBytes, room); !fits) {
    kit::reportFailure(Tool, fits.failure());
    return false;
  }
  const std::span<std::uint8_t> images[] = {run.rom1, run.rom2};
  kit::storeTiles(run.picture, grid, kit::tileKind(kit::TileKind::Sprite), images, run.offset);
  run.offset += grid.count() * static_cast<std::int64_t>(kit::SpriteSliceBytes);
  return true;
}

// Writes the palette file (when named), then Rom1, then Rom2, stopping at the
// first that cannot be written whole.
kit::Status writeOutputs(const SpriteRun& run, const std::string& paletteName, const std::string& rom1Name,
                         const std::string& rom2Name) {
  if (!paletteName.empty()) {
    const auto palette = kit::paletteFileBytes(kit::paletteWords(run.picture));
    if (kit::Status written = kit::replaceFile("palette file", paletteName, palette); !written) return written;
  }
  if (kit::Status written = kit::replaceFile("ROM file", rom1Name, run.rom1); !written) return written;
  return kit::replaceFile("ROM file", rom2Name, run.rom2);
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = kit::readCommandLine({"PCX to Neo Geo tile converter.\n",
                                          "Command syntax is: pcxcrom Offset Infile Rom1 Rom2 [Palette]\n", 4, {2, 3}},
                                         argc, argv);
  if (!args) return 1;
  SpriteRun run;
  run.offset = kit::parseIntArgument((*args)[0]);
  const std::string& infile = (*args)[1];
  const std::string& rom1Name = (*args)[2];
  const std::string& rom2Name = (*args)[3];
  const bool paletteGiven = args->size() > 4;
  const std::string paletteName = paletteGiven ? (*args)[4] : "";
  if (kit::Status distinct = kit::checkDistinctFiles({infile, rom1Name, rom2Name, paletteName}); !distinct) {
    kit::reportFailure(Tool, distinct.failure());
    return 1;
  }

  // The existing pair is read only when appending; at offset 0 it is begun anew.
  for (auto [name, image] : {std::pair{&rom1Name, &run.rom1}, std::pair{&rom2Name, &run.rom2}}) {
    kit::Result<kit::Bytes> existing =
        run.offset > 0 ? kit::readExistingRom(*name, SpriteRomImageBytes) : kit::Bytes(SpriteRomImageBytes, 0);
    if (!existing) {
      kit::reportFailure(Tool, existing.failure());
      return 1;
    }
    *image = std::move(*existing);
  }

  if (paletteGiven && paletteName.empty()) std::printf("Palette will not be saved.\n");

  if (!buildSpriteTiles(infile, run)) return 1;

  const kit::Status written = writeOutputs(run, paletteName, rom1Name, rom2Name);
  if (!written) kit::reportFailure(Tool, written.failure());
  std::printf("Next Offset = %d", static_cast<int>(run.offset));
  return written ? 0 : 1;
}
