// cromdump: decodes a sprite ROM pair into the decoded sprite file "out.bin".
#include "prompting/dialogue.h"
#include "prompting/tile_stream.h"

int main() {
  constexpr const char* Tool = "cromdump";
  kit::printBanner("NEOGEO 16x16 TILE DECODER");
  auto rom1 = kit::askInput(Tool, "Insert rom file 1: ");
  if (!rom1) return 1;
  auto rom2 = kit::askInput(Tool, "Insert rom file 2: ");
  if (!rom2) return 1;
  auto out = kit::openOutput(Tool, "out.bin", {&*rom1, &*rom2});
  if (!out) return 1;
  return kit::finishDialogue(Tool, kit::decodeSpritePair(*rom1, *rom2, kit::streamOf(*out)), {&*out},
                             {&*rom1, &*rom2});
}
