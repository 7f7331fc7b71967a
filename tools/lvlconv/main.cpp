// lvlconv: converts a Mapmaker map into a file of 16-bit tile-number words.
#include <cstdio>
#include <string>

#include "common/command_line.h"
#include "common/files.h"
#include "common/number.h"
#include "common/report.h"
#include "formats/map_file.h"

namespace {

constexpr const char* Tool = "lvlconv";

constexpr const char* About =
    "\n"
    "Writes one 16-bit word, high byte first, for each cell of the Mapmaker map\n"
    "Infile: the cell's value plus Offset (decimal, or hex as 0x100 or '$100'),\n"
    "modulo 65536.\n"
    "Cells the file does not hold count as 0.\n";

// Returns the exit status. The output file is written last, so each earlier refusal leaves it as
// it was; the notes on short or empty maps do not stop the run, which still ends with 0.
int run(int argc, char** argv) {
  const kit::CommandLineStart start = kit::readCommandLine(
      {Tool, "Mapmaker to Neo Geo map converter.\n", "Command syntax is: lvlconv Offset Infile Outfile\n", About, 3, 3,
       {1, 2}},
      argc, argv);
  if (start.exitNow) return *start.exitNow;
  // Exactly three arguments are asked for above, which is why args[0] to args[2] are read without
  // a check.
  const std::vector<std::string>& args = start.args;
  const std::optional<std::int64_t> offset = kit::parseOffset(args[0]);
  if (!offset) return kit::refuse(Tool, kit::Failure{kit::notANumber(args[0])});
  const std::string& infile = args[1];
  const std::string& outfile = args[2];
  // Checked before anything is read, since writing the words over the map would destroy the input.
  if (kit::Status distinct = kit::checkDistinctFiles({infile, outfile}); !distinct) return kit::refuse(Tool, distinct.failure());

  // Nothing behind the largest map's last cell is used, so no more is read.
  const kit::Result<kit::Bytes> read =
      kit::readWholeFile(infile, kit::MapHeaderSize + kit::MapCellRecordSize * kit::MaxMapCells, kit::OverLimit::Cut);
  if (!read) return kit::refuse(Tool, kit::fileFailure("cannot open map", infile, read.failure()));
  const kit::MapFile map = kit::readMapFile(*read);
  const std::int64_t cells = map.cellCount();
  // The count comes from the header's dimensions, not from the file's length, so a small file can
  // still claim too many cells. It is refused here, before any words are built.
  if (cells < 0 || cells > kit::MaxMapCells) {
    return kit::refuse(Tool, kit::Failure{"map '" + infile + "' has " + std::to_string(map.firstDimension()) + " x " +
                 std::to_string(map.secondDimension()) + " = " + std::to_string(cells) + " cells; at most " +
                 std::to_string(kit::MaxMapCells) + " can be converted"});
  }
  // Cells the file really contains, as against the number its header claims.
  const std::int64_t held = map.cellsHeld();
  // A short header reads as zeros, as it always has; the user hears of it.
  if (read->size() < kit::MapHeaderSize) {
    // This case comes first because an empty file also has 0 cells, its header reading as zeros;
    // the user then gets the note about the short header and not the one about an empty map.
    kit::reportNote(Tool, "'" + infile + "' is " + std::to_string(read->size()) + " bytes, shorter than the " +
                              std::to_string(kit::MapHeaderSize) + "-byte map header (the bytes it lacks read as 0): " +
                              std::to_string(held) + " of its " + std::to_string(cells) + " cells read" +
                              (cells == 0 ? ", so the output is empty" : "; the other cells count as 0"));
  } else if (cells == 0) {
    kit::reportNote(Tool, "'" + infile + "' holds no map cells (it is " + std::to_string(map.firstDimension()) +
                              " x " + std::to_string(map.secondDimension()) + "), so the output is empty");
  } else if (held < cells) {
    kit::reportNote(Tool, "'" + infile + "' ends after " + std::to_string(held) + " of its " + std::to_string(cells) +
                              " cells; the other cells count as 0");
  }
  // A cell of 5 with offset 65535 makes 65540, which modulo 65536 is 4, written as the bytes 00
  // 04.
  const kit::Bytes words = kit::writeMapWords(map, kit::clampedToInt(*offset));
  if (kit::Status written = kit::replaceFile("map word file", outfile, words); !written) {
    return kit::refuse(Tool, written.failure());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
