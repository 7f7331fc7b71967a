// sromdump: decodes the first 4096 tiles of a fix ROM into a planar tile file.
#include "common/report.h"
#include "formats/planar_tile.h"
#include "smalltools/tile_stream.h"

namespace {

constexpr const char* Tool = "sromdump";

int run(int argc, char** argv) {
  return kit::runFixTileDialogue(
      {Tool, "NEOGEO 8x8 TILE DECODER",
       "Usage: sromdump\n"
       "Asks for a fix ROM and an output name, one line of standard input each, and\n"
       "writes the planar tile file of the ROM's first 4096 tiles (131072 bytes).\n"
       "From a script: printf 'game_s1.rom\\nfont.bin\\n' | sromdump\n",
       "Insert rom file (xxx_s1.rom): ", "Insert output file: ", kit::FixRomTiles, kit::fixTileToPlanar},
      argc, argv);
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
