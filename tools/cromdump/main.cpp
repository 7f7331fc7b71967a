// cromdump: decodes a sprite ROM pair into the decoded sprite file "out.bin".
#include "common/report.h"
#include "smalltools/dialogue.h"
#include "smalltools/tile_stream.h"

namespace {

constexpr const char* Tool = "cromdump";

// The order of the questions is the order in which a script must feed its lines, so changing it
// breaks such scripts.
int run(int argc, char** argv) {
  // Holds a status when the arguments alone settle the run, which then ends before the first
  // question.
  if (const auto answered = kit::answerArguments(
          Tool,
          "Usage: cromdump\n"
          "Asks for the two images of a sprite ROM pair, one line of standard input each,\n"
          "and writes the decoded sprite file out.bin in the current directory.\n"
          "From a script: printf 'game-c1.rom\\ngame-c2.rom\\n' | cromdump\n",
          argc, argv)) {
    return *answered;
  }
  kit::printBanner("NEOGEO 16x16 TILE DECODER");
  auto rom1 = kit::askInput(Tool, "Insert rom file 1: ");
  if (!rom1) return 1;
  auto rom2 = kit::askInput(Tool, "Insert rom file 2: ");
  if (!rom2) return 1;
  // Opened after both inputs, so a run that ends at either question does not reach an existing
  // out.bin.
  auto out = kit::openOutput(Tool, "out.bin", {&*rom1, &*rom2});
  if (!out) return 1;
  return kit::finishDialogue(Tool, kit::decodeSpritePair(*rom1, *rom2, kit::streamOf(*out)), {&*out},
                             {&*rom1, &*rom2});
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
