// pcxcrom: stores the 16x16 tiles of a picture into a sprite ROM pair at a
// byte offset, and reports the offset at which a further picture follows.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/command_line.h"
#include "common/files.h"
#include "common/number.h"
#include "common/output_file.h"
#include "common/report.h"
#include "common/zeroed_block.h"
#include "smalltools/tiles.h"
#include "formats/palette.h"
#include "formats/sprite_tile.h"
#include "platform/platform.h"

namespace {

constexpr const char* Tool = "pcxcrom";
constexpr std::size_t SpriteRomImageBytes = 1048576;  // each image of a new pair: 16,384 tiles

constexpr const char* About =
    "\n"
    "Cuts the picture Infile (PCX, an indexed PNG, or an indexed Aseprite file's\n"
    "first frame) into 16x16 sprite tiles, left to right and top to bottom, and\n"
    "stores them in the sprite ROM pair Rom1 (planes 0-1) and Rom2 (planes 2-3)\n"
    "from byte Offset on: 64 times the first tile number, in decimal or in hex\n"
    "(0x5C00, or $5C00 quoted for the shell: '$5C00'). Above 0 the existing files\n"
    "are read first and only the new tiles change. Palette, when given, receives\n"
    "the picture's first 16 colours. Prints the offset at which a further picture\n"
    "follows.\n";

struct SpriteRun {
  // The two images: an existing pair read whole, a block each, or a new pair
  // of zeros in one block.
  std::vector<kit::ZeroedBlock> blocks;
  std::span<std::uint8_t> rom1, rom2;
  std::int64_t offset = 0;
  kit::PaletteTable palette{};
};

// Stores the picture's tiles at the run's offset, which then becomes the
// next offset. False, with the reason told, when the picture cannot be read
// or is refused; the images and the offset are then unchanged.
bool buildSpriteTiles(const std::string& infile, SpriteRun& run) {
  const std::span<std::uint8_t> images[] = {run.rom1, run.rom2};
  bool sizeRefused = false;
  const kit::Result<kit::StoredPicture> stored = kit::storePictureFile(
      infile,
      {kit::tileKind(kit::TileKind::Sprite), images, std::min(run.rom1.size(), run.rom2.size()), run.offset, "offset"},
      sizeRefused);
  if (!stored) {
    if (sizeRefused) std::printf("Picture must be a multiple of %d.\n", kit::SpriteTileSide);
    kit::reportFailure(Tool, stored.failure());
    return false;
  }
  for (const std::string& note : stored->notes) kit::reportNote(Tool, note);
  run.palette = stored->palette;
  run.offset += stored->grid.count() * static_cast<std::int64_t>(kit::SpriteSliceBytes);
  return true;
}

int run(int argc, char** argv) {
  const kit::CommandLineStart start = kit::readCommandLine(
      {Tool, "PCX to Neo Geo tile converter.\n", "Command syntax is: pcxcrom Offset Infile Rom1 Rom2 [Palette]\n",
       About, 4, 5, {2, 3}},
      argc, argv);
  if (start.exitNow) return *start.exitNow;
  const std::vector<std::string>& args = start.args;
  const std::optional<std::int64_t> offset = kit::parseOffset(args[0]);
  if (!offset) return kit::refuse(Tool, kit::Failure{kit::notANumber(args[0])});
  SpriteRun run;
  run.offset = *offset;
  const std::string& infile = args[1];
  const std::string& rom1Name = args[2];
  const std::string& rom2Name = args[3];
  const bool paletteGiven = args.size() > 4;
  const std::string paletteName = paletteGiven ? args[4] : "";
  if (kit::Status distinct = kit::checkDistinctFiles({infile, rom1Name, rom2Name, paletteName}); !distinct) {
    return kit::refuse(Tool, distinct.failure());
  }

  // From the read of the existing files to the last rename, no other run
  // may change them: two runs appending to one pair both land.
  const kit::WriteLock lock(Tool, {rom1Name, rom2Name, paletteName});

  // The existing pair is read only when appending; at offset 0 it is begun anew.
  if (run.offset > 0) {
    std::error_code ec;
    const bool has1 = std::filesystem::exists(kit::pathOf(rom1Name), ec);
    const bool has2 = std::filesystem::exists(kit::pathOf(rom2Name), ec);
    if (has1 != has2) {
      kit::reportNote(Tool, "'" + (has1 ? rom2Name : rom1Name) + "' does not exist yet, but its partner '" +
                                (has1 ? rom1Name : rom2Name) + "' does: a new image of zeros is begun for it");
    }
  }
  if (run.offset <= 0) {
    run.blocks.emplace_back(2 * SpriteRomImageBytes);
    if (!run.blocks.back()) return kit::refuse(Tool, kit::Failure{"not enough memory for a new pair of ROM images"});
    run.rom1 = run.blocks.back().bytes().first(SpriteRomImageBytes);
    run.rom2 = run.blocks.back().bytes().last(SpriteRomImageBytes);
  } else {
    for (const std::string* name : {&rom1Name, &rom2Name}) {
      kit::Result<kit::ZeroedBlock> existing = kit::readExistingRomBlock(*name, SpriteRomImageBytes);
      if (!existing) return kit::refuse(Tool, existing.failure());
      run.blocks.push_back(std::move(*existing));
    }
    run.rom1 = run.blocks[0].bytes();
    run.rom2 = run.blocks[1].bytes();
  }

  if (paletteGiven && paletteName.empty()) std::printf("Palette will not be saved.\n");

  if (!buildSpriteTiles(infile, run)) return 1;

  // The palette file, Rom1 and Rom2 are written whole, then put in place
  // together: a failure leaves all three as they were.
  const auto palette = kit::paletteFileBytes(run.palette);
  std::vector<kit::OutputBytes> outputs;
  if (!paletteName.empty()) outputs.push_back({"palette file", paletteName, palette});
  outputs.push_back({"ROM file", rom1Name, run.rom1});
  outputs.push_back({"ROM file", rom2Name, run.rom2});
  const kit::Status written = kit::writeAllOrNothing(outputs);
  if (!written) kit::reportFailure(Tool, written.failure());
  kit::printLastLine("Next Offset = " + std::to_string(static_cast<int>(run.offset)));
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
