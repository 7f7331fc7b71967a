// romview: draws the tiles of a sprite ROM pair, a fix ROM, a decoded sprite
// file or a planar tile file as an indexed PNG.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "romview/options.h"
#include "romview/png_writer.h"
#include "romview/sheet.h"

namespace {

// Names the program in its messages and version line, and is handed to writeOutput as well.
constexpr const char* Tool = "romview";

// Returns 1 so that main can report and leave in one statement; a command line that cannot be
// parsed ends with 2 instead.
int failure(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", Tool, message.c_str());
  return 1;
}

// One input, held open from the length check until the last row of tiles is drawn, so its read
// position carries over from one row to the next.
struct TileFile {
  std::string name;
  std::ifstream stream;
  std::uint64_t length = 0;
};

}  // namespace

int main(int argc, char** argv) {
  kit::RomviewOptions options;
  std::string error;
  if (!kit::parseRomviewArgs(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "%s: %s\nTry 'romview --help'.\n", Tool, error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kit::RomviewUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("romview %s\n", KIT_VERSION);
    return 0;
  }

  // Compared before an input is opened, because writing the picture over one would destroy the ROM
  // it was drawn from.
  for (const std::string& input : options.inputs) {
    if (kit::isSameFile(input, options.output)) {
      return failure("'" + options.output + "' is the same file as the input '" + input + "'");
    }
  }
  kit::SheetPalette palette = kit::greyRamp();
  if (!options.palette.empty()) {
    const kit::FileRead read = kit::readWholeFile(options.palette);
    if (read.status != kit::ReadStatus::Ok) return failure("cannot read palette '" + options.palette + "': " + read.reason);
    if (!kit::paletteFromFile(read.bytes, palette, error)) return failure("'" + options.palette + "': " + error);
  }

  const kit::KindLayout layout = kit::layoutOf(options.kind);
  std::vector<TileFile> files(options.inputs.size());
  // Starts at the largest value so that the first file's count replaces it. The smallest count
  // wins, since a tile of a pair needs its bytes from both files: at 64 bytes a tile, files of
  // 6400 and 6464 bytes give 100 tiles, and the second has 64 bytes left over.
  std::uint64_t available = UINT64_MAX;
  for (std::size_t i = 0; i < files.size(); ++i) {
    TileFile& file = files[i];
    file.name = options.inputs[i];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file.name, ec)) return failure("cannot read '" + file.name + "': not a file");
    file.length = std::filesystem::file_size(file.name, ec);
    file.stream.open(file.name, std::ios::binary);
    if (ec || !file.stream) return failure("cannot read '" + file.name + "'");
    available = std::min<std::uint64_t>(available, file.length / layout.tileBytes);
  }
  for (const TileFile& file : files) {
    const std::uint64_t left = file.length - available * layout.tileBytes;
    if (left > 0) {
      std::fprintf(stderr, "%s: note: the last %llu bytes of '%s' are not a whole tile%s and are left out\n", Tool,
                   static_cast<unsigned long long>(left), file.name.c_str(), files.size() > 1 ? " of the pair" : "");
    }
  }
  // Has to come before the count is worked out: the subtraction below is unsigned and would wrap
  // if the first tile lay past the end.
  if (options.first >= available) {
    return failure("there is no tile " + std::to_string(options.first) + ": the input holds " +
                   std::to_string(available) + " whole tiles");
  }
  const std::uint64_t count = options.count.value_or(available - options.first);
  // Comparing with what is left avoids the sum of first and count, which could overflow. With 100
  // tiles and a start at 90, up to 10 pass. Zero is refused because SheetRows divides by a column
  // count that is capped at the tile count.
  if (count == 0 || count > available - options.first) {
    return failure("cannot draw " + std::to_string(count) + " tiles from tile " + std::to_string(options.first) +
                   ": the input holds " + std::to_string(available) + " whole tiles");
  }

  // One seek per file is enough, as the sheet asks for its tiles in order and the reads follow on
  // from each other.
  for (TileFile& file : files) file.stream.seekg(static_cast<std::streamoff>(options.first * layout.tileBytes));
  std::string readError;
  // The lambda is stored here and runs later, while the PNG is encoded. It holds references to the
  // files and to readError, which therefore have to outlive the sheet.
  kit::SheetRows sheet(options.kind, count, options.columns, files.size(),
                       [&](std::uint64_t tiles, std::vector<std::vector<std::uint8_t>>& bytes) {
                         for (std::size_t f = 0; f < files.size(); ++f) {
                           files[f].stream.read(reinterpret_cast<char*>(bytes[f].data()),
                                                static_cast<std::streamsize>(tiles * layout.tileBytes));
                           // A read that ends early also fails the stream, so a file that became
                           // shorter since it was measured ends here.
                           if (!files[f].stream) {
                             readError = "cannot read '" + files[f].name + "'";
                             return false;
                           }
                         }
                         return true;
                       });
  // A PNG's height may not pass 2^31 - 1; the check also makes the cast to 32 bits below exact.
  if (sheet.height() > 0x7FFFFFFF) return failure("the picture would be too tall; draw fewer tiles or more columns");
  const auto rows = [&](std::uint32_t y, std::uint8_t* row) { return sheet.row(y, row); };
  std::vector<std::uint8_t> png;
  if (!kit::encodeIndexedPng(sheet.width(), static_cast<std::uint32_t>(sheet.height()), palette, options.transparent, rows, png,
                              error)) {
    // When a row fails, the encoder leaves error alone, and the reason is the one the read
    // callback kept.
    return failure(readError.empty() ? error : readError);
  }
  return kit::writeOutput(Tool, "picture", options.output, png) ? 0 : 1;
}
