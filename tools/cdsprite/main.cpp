// cdsprite: converts sprite tiles between a cartridge's sprite ROM pair and
// the Neo Geo CD's sprite files (.SPR), byte for byte both ways.
#include <cstdio>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/command_options.h"
#include "common/report.h"
#include "formats/cd_sprite_tile.h"
#include "platform/platform.h"
#include "smalltools/cd_sprites.h"

namespace {

constexpr const char* Tool = "cdsprite";

constexpr const char* Usage =
    "Usage: cdsprite to-cd ROM1 ROM2 OUT.SPR [--split]\n"
    "       cdsprite to-cartridge IN.SPR... ROM1 ROM2\n"
    "Converts sprite tiles between a cartridge's sprite ROM pair (ROM1 holds\n"
    "bitplanes 0 and 1 of each tile, ROM2 bitplanes 2 and 3) and the Neo Geo CD's\n"
    "sprite files (.SPR: 128 bytes a tile, the four bitplanes together), byte for\n"
    "byte both ways.\n"
    "\n"
    "  to-cd          the pair as a CD sprite file, which holds 8192 tiles (1 MiB)\n"
    "                 at most\n"
    "  to-cartridge   CD sprite files, one after the other, as the pair\n"
    "\n"
    "Options:\n"
    "  --split        to-cd: more than 8192 tiles as several files, OUT0.SPR,\n"
    "                 OUT1.SPR, ..., to load one after the other\n"
    "  --help         this text\n"
    "  --version      the version\n";

// Mistakes on the command line go to standard error and give status 2, which keeps them out of
// output that a script captures.
int usageMistake(const std::string& what) {
  std::fprintf(stderr, "%s: %s\nTry 'cdsprite --help'.\n", Tool, what.c_str());
  return 2;
}

// Settles the command line first, so a wrong count of files or a misplaced option ends the run
// before either conversion starts.
int run(int argc, char** argv) {
  kit::CommandOptions parser(Tool, Tool);
  std::vector<std::string> args;
  bool split = false;
  parser.positionals("FILES", args, "the direction, then the files");
  parser.flag("--split", split, "to-cd: several files of at most 1 MiB");
  const kit::CommandOptions::Parsed parsed = parser.parse(kit::arguments(argc, argv));
  switch (parsed.kind) {
    case kit::CommandOptions::Parsed::Help:
      std::fputs(Usage, stdout);
      return 0;
    case kit::CommandOptions::Parsed::Version:
      std::printf("%s", kit::versionLine(Tool).c_str());
      return 0;
    case kit::CommandOptions::Parsed::Mistake:
      return usageMistake(parsed.text);
    case kit::CommandOptions::Parsed::Run:
      break;
  }
  if (args.empty()) return usageMistake("to-cd or to-cartridge, then the files");
  const std::string direction = args[0];
  // With the direction taken off, `args` holds files only, and the counts below are counts of
  // files.
  args.erase(args.begin());

  // Starts as a failure because a Result must hold something; each branch that goes on to the test
  // below assigns it first.
  kit::Result<std::vector<kit::WrittenTiles>> written = kit::Failure{};
  if (direction == "to-cd") {
    if (args.size() != 3) return usageMistake("to-cd takes ROM1 ROM2 OUT.SPR");
    written = kit::cartridgeToCd(args[0], args[1], args[2], split);
  } else if (direction == "to-cartridge") {
    // At least one .SPR file and the two ROM names. The last two arguments are the outputs: from
    // A.SPR B.SPR C1 C2, the inputs are A.SPR and B.SPR, ROM1 is C1 and ROM2 is C2.
    if (args.size() < 3) return usageMistake("to-cartridge takes IN.SPR... ROM1 ROM2");
    // Refused rather than ignored, as the option has no meaning when files are joined.
    if (split) return usageMistake("--split is for to-cd");
    const std::vector<std::string> sprs(args.begin(), args.end() - 2);
    written = kit::cdToCartridge(sprs, args[args.size() - 2], args.back());
  } else {
    return usageMistake("'" + direction + "' is neither to-cd nor to-cartridge");
  }
  if (!written) return kit::refuse(Tool, written.failure());

  for (const kit::WrittenTiles& file : *written) {
    std::printf("%s: %llu tiles", file.name.c_str(), static_cast<unsigned long long>(file.tiles));
    // to-cartridge can also report more than one file, but a starting tile is printed just for the
    // pieces of a split, where it tells which part of the ROM pair each file holds.
    if (written->size() > 1 && direction == "to-cd") {
      std::printf(", from tile %llu", static_cast<unsigned long long>(file.firstTile));
    }
    std::printf("\n");
    // The name is tested without its folders, since the limit is on names on the disc. This is a
    // note and not a refusal: the file is already written, and the run still returns 0.
    if (direction == "to-cd" && !kit::fitsDiscName(kit::nameOf(kit::pathOf(file.name).filename()))) {
      kit::reportNote(Tool, "'" + file.name +
                                "': a file of the Neo Geo CD's disc has a name of at most 8 characters and an "
                                "extension of at most 3 (8.3); rename it for the disc");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
