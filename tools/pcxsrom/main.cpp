// pcxsrom: stores the 8x8 tiles of a picture into a fix ROM file.
#include <cstdio>
#include <string>

#include "common/command_line.h"
#include "common/files.h"
#include "common/number.h"
#include "common/output_file.h"
#include "common/report.h"
#include "smalltools/tiles.h"
#include "formats/fix_tile.h"
#include "formats/palette.h"

namespace {

constexpr const char* Tool = "pcxsrom";
constexpr std::size_t FixRomImageBytes = 65536;  // what a new fix ROM holds at least: 2048 tiles
constexpr std::int64_t FixStartBase = 24576;     // Offset 0 puts the first tile at tile 768

constexpr const char* About =
    "\n"
    "Cuts the picture Infile (PCX, an indexed PNG, or an indexed Aseprite file's\n"
    "first frame) into 8x8 fix tiles, left to right and top to bottom, and stores\n"
    "them in the fix ROM file Rom from byte Offset + 24576 on (tile 768 at Offset\n"
    "0), Offset in decimal or in hex (0x100, or $100 quoted for the shell: '$100';\n"
    "-$6000 stores from byte 0). The rest of an existing Rom is kept. Palette, when\n"
    "given, receives the picture's first 16 colours. Prints the byte where the\n"
    "tiles begin.\n";

// Stores the picture's tiles into the image from `start` on. False, with
// the reason told, when the picture cannot be read or is refused; the image
// is then unchanged.
bool buildFixTiles(const std::string& infile, kit::Bytes& rom, std::int64_t start, kit::PaletteTable& palette) {
  const std::span<std::uint8_t> image[] = {rom};
  bool sizeRefused = false;
  const kit::Result<kit::StoredPicture> stored = kit::storePictureFile(
      infile, {kit::tileKind(kit::TileKind::Fix), image, rom.size(), start, "start offset"}, sizeRefused);
  if (!stored) {
    if (sizeRefused) std::printf("FIX character width must be a multiple of 8.\n");
    kit::reportFailure(Tool, stored.failure());
    return false;
  }
  for (const std::string& note : stored->notes) kit::reportNote(Tool, note);
  palette = stored->palette;
  return true;
}

int run(int argc, char** argv) {
  const kit::CommandLineStart started = kit::readCommandLine(
      {Tool, "PCX to Neo Geo FIX converter.\n", "Command syntax is: pcxsrom Offset Infile Rom [Palette]\n", About, 3, 4,
       {2}},
      argc, argv);
  if (started.exitNow) return *started.exitNow;
  const std::vector<std::string>& args = started.args;
  const std::optional<std::int64_t> offset = kit::parseOffset(args[0]);
  if (!offset) return kit::refuse(Tool, kit::Failure{kit::notANumber(args[0])});
  const std::int64_t start = std::int64_t{*offset} + FixStartBase;
  const std::string& infile = args[1];
  const std::string& romName = args[2];
  const bool paletteGiven = args.size() > 3;
  const std::string paletteName = paletteGiven ? args[3] : "";
  if (kit::Status distinct = kit::checkDistinctFiles({infile, romName, paletteName}); !distinct) {
    return kit::refuse(Tool, distinct.failure());
  }

  // From the read of the existing files to the last rename, no other run
  // may change them: two runs appending to one pair both land.
  const kit::WriteLock lock(Tool, {romName, paletteName});

  kit::Result<kit::Bytes> rom = kit::readExistingRom(romName, FixRomImageBytes);
  if (!rom) return kit::refuse(Tool, rom.failure());

  if (paletteGiven && paletteName.empty()) std::printf("Palette will not be saved.\n");

  kit::PaletteTable paletteWords{};
  if (!buildFixTiles(infile, *rom, start, paletteWords)) return 1;

  // The palette file and the ROM are written whole, then put in place
  // together: a failure leaves both as they were.
  const auto palette = kit::paletteFileBytes(paletteWords);
  std::vector<kit::OutputBytes> outputs;
  if (!paletteName.empty()) outputs.push_back({"palette file", paletteName, palette});
  outputs.push_back({"ROM file", romName, *rom});
  const kit::Status written = kit::writeAllOrNothing(outputs);
  if (!written) return kit::refuse(Tool, written.failure());
  std::printf("OffSet: %d\n", static_cast<int>(start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
