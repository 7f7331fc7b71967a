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

constexpr const char* Tool = "romview";

int failure(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", Tool, message.c_str());
  return 1;
}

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
  if (options.first >= available) {
    return failure("there is no tile " + std::to_string(options.first) + ": the input holds " +
                   std::to_string(available) + " whole tiles");
  }
  const std::uint64_t count = options.count.value_or(available - options.first);
  if (count == 0 || count > available - options.first) {
    return failure("cannot draw " + std::to_string(count) + " tiles from tile " + std::to_string(options.first) +
                   ": the input holds " + std::to_string(available) + " whole tiles");
  }

  const std::uint64_t columns = std::min<std::uint64_t>(options.columns, count);
  const std::uint64_t rows = (count + columns - 1) / columns;
  const std::uint64_t side = static_cast<std::uint64_t>(layout.side);
  if (rows * side > 0x7FFFFFFF) return failure("the picture would be too tall; draw fewer tiles or more columns");
  const auto width = static_cast<std::uint32_t>(columns * side);
  const auto height = static_cast<std::uint32_t>(rows * side);
  for (TileFile& file : files) file.stream.seekg(static_cast<std::streamoff>(options.first * layout.tileBytes));

  // One row of tiles at a time: the tiles' bytes, then their pixels as a band
  // of `side` pixel rows; tiles past the last are colour 0.
  std::vector<std::vector<std::uint8_t>> bytes(files.size(), std::vector<std::uint8_t>(columns * layout.tileBytes));
  std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * side);
  std::vector<std::uint8_t> tile(side * side);
  std::uint64_t drawn = 0;
  std::string readError;
  const kit::RowSource rowSource = [&](std::uint32_t y, std::uint8_t* row) {
    if (y % side == 0) {
      const std::uint64_t tiles = std::min<std::uint64_t>(columns, count - drawn);
      for (std::size_t f = 0; f < files.size(); ++f) {
        files[f].stream.read(reinterpret_cast<char*>(bytes[f].data()), static_cast<std::streamsize>(tiles * layout.tileBytes));
        if (!files[f].stream) {
          readError = "cannot read '" + files[f].name + "'";
          return false;
        }
      }
      std::fill(band.begin(), band.end(), 0);
      for (std::uint64_t t = 0; t < tiles; ++t) {
        const std::uint8_t* second = files.size() > 1 ? bytes[1].data() + t * layout.tileBytes : nullptr;
        kit::tilePixels(options.kind, bytes[0].data() + t * layout.tileBytes, second, tile.data());
        for (std::uint64_t r = 0; r < side; ++r) {
          std::copy_n(tile.data() + r * side, side, band.data() + r * width + t * side);
        }
      }
      drawn += tiles;
    }
    std::copy_n(band.data() + (y % side) * width, width, row);
    return true;
  };
  std::vector<std::uint8_t> png;
  if (!kit::encodeIndexedPng(width, height, palette, options.transparent, rowSource, png, error)) {
    return failure(readError.empty() ? error : readError);
  }
  return kit::writeOutput(Tool, "picture", options.output, png) ? 0 : 1;
}
