// crompack: encodes a decoded sprite file back into a sprite ROM pair.
#include <filesystem>

#include "common/report.h"
#include "formats/sprite_record.h"
#include "platform/platform.h"
#include "smalltools/dialogue.h"
#include "smalltools/tile_stream.h"

namespace {

constexpr const char* Tool = "crompack";

// The input is asked for first because both output questions are given it, and the second is given
// the first image too. Scripts depend on this order of lines.
int run(int argc, char** argv) {
  if (const auto answered = kit::answerArguments(
          Tool,
          "Usage: crompack\n"
          "Asks for a decoded sprite file and the names of the two images of a sprite ROM\n"
          "pair, one line of standard input each, and writes the pair.\n"
          "From a script: printf 'out.bin\\ngame-c1.rom\\ngame-c2.rom\\n' | crompack\n",
          argc, argv)) {
    return *answered;
  }
  kit::printBanner("NEOGEO 16x16 TILE RECODER");
  auto in = kit::askInput(Tool, "Insert input file: ");
  if (!in) return 1;
  auto rom1 = kit::askOutput(Tool, "Insert rom file 1: ", {&*in});
  if (!rom1) return 1;
  // Has a name of its own because the list below takes its address; it must live until that call
  // is done.
  const kit::NamedFile firstImage = kit::streamOf(*rom1);
  auto rom2 = kit::askOutput(Tool, "Insert rom file 2: ", {&*in, &firstImage});
  if (!rom2) return 1;

  // The tile count comes from the input's length; an input whose length
  // cannot be measured (a pipe) holds no whole record.
  std::error_code ec;
  // With an error code given, file_size does not throw but returns a huge value on failure, so
  // `ec` has to be looked at before `length` is used.
  const std::uintmax_t length = std::filesystem::file_size(kit::pathOf(in->name), ec);
  // Division drops a part record at the end: an input of two and a half records gives 2 tiles.
  const std::uint64_t tiles = ec ? 0 : length / kit::SpriteRecordBytes;
  if (ec) {
    kit::reportNote(Tool, "the length of '" + in->name +
                              "' cannot be measured (it is not a file), so no tile record is read: the sprite ROM pair "
                              "written is empty");
  } else if (tiles == 0) {
    // Only a note: the run goes on with 0 tiles.
    kit::reportNote(Tool, "'" + in->name + "' is " + std::to_string(length) + " bytes, less than one " +
                              std::to_string(kit::SpriteRecordBytes) +
                              "-byte tile record: the sprite ROM pair written is empty");
  }
  return kit::finishDialogue(Tool, kit::packSpriteRecords(*in, tiles, kit::streamOf(*rom1), kit::streamOf(*rom2)),
                             {&*rom1, &*rom2}, {&*in});
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
