// lvlconv: converts a Mapmaker map into a file of 16-bit tile-number words.
#include <cstdio>
#include <string>

#include "common/files.h"
#include "common/number.h"
#include "lvlconv/map_words.h"

namespace {
constexpr const char* Tool = "lvlconv";
}

// Returns 0 only once the word file is written; each refusal on the way returns 1 before any
// output is begun, so a bad map leaves an earlier output file alone.
int main(int argc, char** argv) {
  std::printf("Mapmaker to Neo Geo map converter.\n");
  const char* syntax = "Command syntax is: lvlconv Offset Infile Outfile\n";
  // Arguments past the third are ignored.
  if (argc < 4) {
    std::printf("%s", syntax);
    return 1;
  }
  const int offset = kit::parseIntArgument(argv[1]);
  const std::string infile = argv[2];
  const std::string outfile = argv[3];
  if (infile.empty() || outfile.empty()) {
    std::printf("%s", syntax);
    return 1;
  }
  // Tested before reading, since writing the words would otherwise replace the map itself.
  if (kit::isSameFile(infile, outfile)) {
    std::fprintf(stderr, "%s: '%s' and '%s' are the same file; give each its own name\n", Tool, infile.c_str(),
                 outfile.c_str());
    return 1;
  }

  const kit::FileRead read = kit::readWholeFile(infile);
  if (read.status != kit::ReadStatus::Ok) {
    std::fprintf(stderr, "%s: cannot open map '%s': %s\n", Tool, infile.c_str(), read.reason.c_str());
    return 1;
  }
  const kit::MapFile map = kit::readMapFile(read.bytes);
  const std::int64_t cells = map.cellCount();
  // The 64-bit count is bounded here, before writeMapWords is given the map; a negative count is
  // refused by the same test as one too large.
  if (cells < 0 || cells > kit::MaxMapCells) {
    std::fprintf(stderr, "%s: map '%s' has %d x %d = %lld cells; at most %lld can be converted\n", Tool,
                 infile.c_str(), map.firstDimension(), map.secondDimension(), static_cast<long long>(cells),
                 static_cast<long long>(kit::MaxMapCells));
    return 1;
  }
  return kit::writeOutput(Tool, "map word file", outfile, kit::writeMapWords(map, offset)) ? 0 : 1;
}
