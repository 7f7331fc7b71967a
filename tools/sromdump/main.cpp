// sromdump: decodes the first 4096 tiles of a fix ROM into a planar tile file.
#include "formats/planar_tile.h"
#include "prompting/tile_stream.h"

int main() {
  return kit::runFixTileDialogue("sromdump", "NEOGEO 8x8 TILE DECODER", "Insert rom file (xxx_s1.rom): ",
                                 "Insert output file: ", kit::FixRomTiles, kit::fixTileToPlanar);
}
