// srompack: encodes a planar tile file back into a fix ROM of 4096 tiles.
#include "formats/planar_tile.h"
#include "prompting/tile_stream.h"

int main() {
  return kit::runFixTileDialogue("srompack", "NEOGEO 8x8 TILE RECODER", "Insert input file: ",
                                 "Insert rom file (xxx_s1.rom): ", kit::FixRomTiles, kit::planarToFixTile);
}
