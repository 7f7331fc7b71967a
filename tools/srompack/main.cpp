// srompack: encodes a planar tile file back into a fix ROM of 4096 tiles.
#include "common/report.h"
#include "formats/planar_tile.h"
#include "smalltools/tile_stream.h"

namespace {

constexpr const char* Tool = "srompack";

// Shares the dialogue with sromdump, so the direction rests on the order of the prompts and on
// planarToFixTile as the last argument. The planar file is asked for first, and 4096 tiles of 32
// bytes make the 131072 bytes.
int run(int argc, char** argv) {
  return kit::runFixTileDialogue(
      {Tool, "NEOGEO 8x8 TILE RECODER",
       "Usage: srompack\n"
       "Asks for a planar tile file and a fix ROM name, one line of standard input\n"
       "each, and writes a fix ROM of 4096 tiles (131072 bytes).\n"
       "From a script: printf 'font.bin\\ngame_s1.rom\\n' | srompack\n",
       "Insert input file: ", "Insert rom file (xxx_s1.rom): ", kit::FixRomTiles, kit::planarToFixTile},
      argc, argv);
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
