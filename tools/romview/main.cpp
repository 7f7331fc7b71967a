// romview: draws the tiles of a sprite ROM pair, a fix ROM, a decoded sprite
// file or a planar tile file as an indexed PNG, or a set that gfxbuild built
// as its pictures.
#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/files.h"
#include "common/output_file.h"
#include "common/report.h"
#include "smalltools/sheet.h"
#include "formats/palette.h"
#include "map/draw.h"
#include "map/set_files.h"
#include "viewer/viewer_screen.h"
#include "formats/neo_file.h"
#include "formats/neogeo_machine.h"
#include "picture/palette_file.h"
#include "picture/png.h"
#include "platform/platform.h"
#include "tools/romview/options.h"

namespace {

constexpr const char* Tool = "romview";

// Gives exit code 1 for work that failed; run returns 2 itself for a mistaken command line.
int fail(const std::string& reason) {
  kit::reportFailure(Tool, reason);
  return 1;
}

// One input as run reads it. For a .neo file, start and length cover just the part drawn;
// otherwise start is 0 and length is the whole file.
struct TileFile {
  std::string name;
  std::ifstream stream;
  std::uint64_t start = 0;   // where its tiles begin
  std::uint64_t length = 0;  // the bytes of tiles from there
};

// A .neo file: its parts listed on standard output (unless the picture goes
// there), and the part to draw (its sprite tiles, or with --fix its fix
// tiles) found.
kit::Status readNeo(const kit::RomviewOptions& options, kit::TileKind& kind, std::uint64_t& start,
                    std::uint64_t& length) {
  const std::string& name = options.inputs[0];
  // Only the header is needed here, so a longer file is cut to it and the tiles are left for run
  // to stream.
  const kit::Result<kit::Bytes> head = kit::readRegularFile(name, kit::NeoHeaderBytes, kit::OverLimit::Cut);
  if (!head) return kit::fileFailure("cannot read", name, head.failure());
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(kit::pathOf(name), ec);
  std::string why;
  const std::optional<kit::NeoLayout> neo = kit::readNeoHeader(*head, size, why);
  if (!neo) return kit::Failure{"'" + name + "': " + why};
  if (options.output != "-") {
    const kit::NeoHeader& h = neo->header;
    // A genre number beyond the table of names is printed as the number itself.
    const std::string genre = h.genre < kit::NeoGenres.size() ? kit::NeoGenres[h.genre] : std::to_string(h.genre);
    // The name and the maker are the file's bytes: escaped, as every text from a file.
    std::printf("%s: \"%s\" by \"%s\", %u, %s, NGH %X\n", kit::terminalText(name).c_str(),
                kit::terminalText(h.name).c_str(), kit::terminalText(h.maker).c_str(), h.year, genre.c_str(), h.ngh);
    // Sizes, offsets and names share one index, the part's number, which also picks the part to
    // draw below.
    for (std::size_t p = 0; p < h.sizes.size(); ++p) {
      std::printf("  %-13s %10llu bytes at %llu\n", kit::NeoPartNames[p], static_cast<unsigned long long>(h.sizes[p]),
                  static_cast<unsigned long long>(neo->offsets[p]));
    }
  }
  const kit::NeoPart part = options.fixPart ? kit::NeoPart::Fix : kit::NeoPart::Sprites;
  kind = options.fixPart ? kit::TileKind::Fix : kit::TileKind::NeoSprite;
  // Hands the part's place back to run, which seeks there and counts tiles within this length
  // instead of the file's.
  start = neo->offsets[static_cast<std::size_t>(part)];
  length = neo->header.sizes[static_cast<std::size_t>(part)];
  return {};
}

// Colour c is grey 17c: black to white.
kit::PngPalette greyRamp() {
  kit::PngPalette palette{};
  for (std::size_t c = 0; c < 16; ++c) {
    // Multiplying by 0x111 repeats the four-bit value in all three digits: c = 10 gives 0xAAA,
    // with equal red, green and blue.
    palette[c] = kit::fourBitRgbOf(kit::ColourWord{static_cast<std::uint16_t>(c * 0x111)});
  }
  return palette;
}

// The first 16 colours of any palette file the kit reads (the 32 bytes of
// pcxcrom, a palettes.bin, a .gpl, ...), drawn as the hardware shows them.
kit::Result<kit::PngPalette> readPalette(const std::string& name) {
  const kit::Result<std::vector<kit::ColourWord>> words = kit::readPaletteFile(name);
  if (!words) return words.failure();
  kit::PngPalette palette{};
  // A file with fewer than 16 colours is accepted; the remaining entries keep the zero value they
  // were initialised with.
  for (std::size_t c = 0; c < 16 && c < words->size(); ++c) palette[c] = kit::drawnRgbOf((*words)[c]);
  return palette;
}

// Writes a PNG through `encode` to the output: standard output, or a
// temporary file that replaces the output once whole.
int writePicture(const std::string& name, const std::function<kit::Status(const kit::PngSink&)>& encode) {
  // Stays empty for standard output, so the commit further down happens only when a file was
  // opened.
  std::optional<kit::OutputFile> output;
  std::FILE* stream = stdout;
  if (name == "-") {
    // Without binary mode, a system that translates line ends would alter the PNG's bytes.
    kit::setBinary(stdout);
  } else {
    kit::Result<kit::OutputFile> created = kit::OutputFile::create("picture", name);
    if (!created) return fail(created.reason());
    output.emplace(std::move(*created));
    stream = output->stream();
  }
  // The sink takes the encoder's bytes piece by piece. A short write becomes a Failure carrying
  // the system's reason, which comes back through encode's status.
  const kit::Status encoded = encode([&](const std::uint8_t* bytes, std::size_t size) -> kit::Status {
    if (std::fwrite(bytes, 1, size, stream) == size) return {};
    return kit::Failure{"cannot write picture '" + name + "': " + kit::systemReason(errno)};
  });
  // Returns before the commit, so a picture that could not be encoded whole does not replace an
  // existing one.
  if (!encoded) return fail(encoded.reason());
  if (output) {
    if (kit::Status committed = output->commit(); !committed) return fail(committed.reason());
  }
  return 0;
}

int drawSet(const kit::RomviewOptions& options) {
  // The map itself can be compared before any drawing. The other files of the set are known only
  // once the map has been read, hence the second check below.
  if (options.output != "-") {
    if (kit::Status distinct = kit::checkDistinctFiles({options.inputs[0], options.output}); !distinct) {
      return fail(distinct.reason());
    }
  }
  const kit::Result<kit::DrawnSet> drawn = kit::drawSet(options.inputs[0], options.asset, options.variant);
  if (!drawn) return fail(drawn.reason());
  // Nor may any file the map named.
  for (const std::string& input : drawn->files) {
    if (options.output == "-") break;
    if (kit::Status distinct = kit::checkDistinctFiles({input, options.output}); !distinct) {
      return fail(distinct.reason());
    }
  }
  // Four bytes per pixel. The width is widened first, so y * stride is also computed in
  // std::size_t: at width 320, row 10 starts at byte 12800.
  const std::size_t stride = std::size_t{drawn->width} * 4;
  return writePicture(options.output, [&](const kit::PngSink& sink) {
    return kit::encodeRgbaPng(
        drawn->width, drawn->height, options.compression.value_or(6),
        [&](std::uint32_t y, std::uint8_t* row) -> kit::Status {
          std::copy_n(&drawn->rgba[y * stride], stride, row);
          return {};
        },
        sink);
  });
}

// A page of a viewer cartridge, as the screen shows it.
int drawViewer(const kit::RomviewOptions& options) {
  if (!options.asset.empty()) return fail("--asset chooses an asset of a gfx map; a viewer draws whole pages");
  // The folder's map, named with '/' as the folder is given on every system.
  std::string mapName = options.inputs[0];
  // Adds a separator only where one is lacking: "out" and "out/" both lead to "out/gfx.json". An
  // empty name gets none, which would otherwise point at the root folder.
  if (!mapName.empty() && mapName.back() != '/' && mapName.back() != '\\') mapName += '/';
  mapName += "gfx.json";
  if (options.output != "-") {
    if (kit::Status distinct = kit::checkDistinctFiles({mapName, options.output}); !distinct) {
      return fail(distinct.reason());
    }
  }
  kit::ViewerMoment moment;
  // Pages count from 1 on the command line and from 0 here; the parser refuses page 0, so this
  // cannot wrap.
  moment.page = options.page - 1;
  moment.frame = options.frame;
  moment.viewX = options.viewX;
  moment.viewY = options.viewY;
  // A variant is given by name but drawn by number, so the map is read first to look the name up.
  // With no name, moment.variant keeps its default.
  if (!options.variant.empty()) {
    const kit::Result<kit::SetFiles> set = kit::readSetMap(mapName);
    if (!set) return fail(set.reason());
    if (!set->map.viewer) return fail("'" + mapName + "' lists no viewer pages: the set was built without a viewer");
    const std::vector<std::string>& variants = set->map.viewer->variants;
    const auto found = std::find(variants.begin(), variants.end(), options.variant);
    if (found == variants.end()) {
      std::string known;
      // The names are joined with commas for the message; an empty list leaves the string empty,
      // which selects the other wording below.
      for (const std::string& v : variants) known += (known.empty() ? "" : ", ") + v;
      return fail("the viewer has no palette variant '" + options.variant + "'" +
                  (known.empty() ? std::string(" (it has none)") : " (variants: " + known + ")"));
    }
    // Variants are numbered from 1 in the order the map lists them, so the first one found gives
    // 1.
    moment.variant = static_cast<std::size_t>(found - variants.begin()) + 1;
  }
  const kit::Result<kit::ScreenPicture> screen = kit::drawViewerPage(mapName, moment);
  if (!screen) return fail(screen.reason());
  // These names are known only after the page is drawn, but the check still precedes the opening
  // of the output.
  for (const std::string& input : screen->files) {
    if (options.output == "-") break;
    if (kit::Status distinct = kit::checkDistinctFiles({input, options.output}); !distinct) {
      return fail(distinct.reason());
    }
  }
  return writePicture(options.output, [&](const kit::PngSink& sink) {
    return kit::encodeRgbaPng(
        kit::ScreenWidth, kit::ScreenHeight, options.compression.value_or(6),
        [&](std::uint32_t y, std::uint8_t* row) -> kit::Status {
          for (std::size_t x = 0; x < kit::ScreenWidth; ++x) {
            // The screen holds three bytes per pixel and the PNG row four. On a screen 320 wide,
            // pixel (2, 1) is read from byte 3 * 322 = 966 and written to row bytes 8 to 11, with
            // alpha 255 making it opaque.
            const std::uint8_t* p = &screen->rgb[3 * (y * std::size_t{kit::ScreenWidth} + x)];
            row[4 * x] = p[0];
            row[4 * x + 1] = p[1];
            row[4 * x + 2] = p[2];
            row[4 * x + 3] = 255;
          }
          return {};
        },
        sink);
  });
}

// Parses the options, then either hands over to drawSet or drawViewer or draws a plain sheet of
// tiles. For the sheet, sizes and ranges are checked before writePicture opens the output, so a
// refused request leaves an existing picture alone. Returns 0 when done, 1 on failure and 2 for a
// mistaken command line.
int run(int argc, char** argv) {
  kit::RomviewOptions options;
  std::string error;
  if (!kit::parseRomviewArgs(kit::arguments(argc, argv), options, error)) {
    std::fprintf(stderr, "%s: %s\nTry 'romview --help'.\n", Tool, error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kit::RomviewUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s", kit::versionLine(Tool).c_str());
    return 0;
  }

  if (options.compression && !kit::pngWriterTakesLevels()) {
    kit::reportNote(Tool, "--compression has no effect in this build: the system's PNG encoder chooses its own");
  }
  // Both modes leave here, so the --asset and --variant checks below concern tile files only.
  if (options.graphicsSet) return drawSet(options);
  if (options.viewer) return drawViewer(options);
  if (!options.asset.empty()) return fail("--asset chooses an asset of a gfx map; this is a tile file");
  if (!options.variant.empty()) return fail("--variant chooses palette swaps of a gfx map; this is a tile file");

  // No input, the palette included, may be the picture written.
  std::vector<std::string> inputs = options.inputs;
  if (!options.palette.empty()) inputs.push_back(options.palette);
  const bool toStdout = options.output == "-";
  for (const std::string& input : inputs) {
    if (toStdout) break;
    if (kit::Status distinct = kit::checkDistinctFiles({input, options.output}); !distinct) {
      return fail(distinct.reason());
    }
  }
  // Used when no palette is named; a palette file replaces it as a whole.
  kit::PngPalette palette = greyRamp();
  if (!options.palette.empty()) {
    kit::Result<kit::PngPalette> read = readPalette(options.palette);
    if (!read) return fail(read.reason());
    palette = *read;
  }

  kit::TileKind tileKind = options.kind;
  std::uint64_t partStart = 0, partLength = 0;
  if (options.neo) {
    // May replace tileKind, so the kind's details are looked up only after this.
    if (kit::Status read = readNeo(options, tileKind, partStart, partLength); !read) return fail(read.reason());
  }
  const kit::TileKindInfo& kind = kit::tileKind(tileKind);
  std::vector<TileFile> files(options.inputs.size());
  // Starts at the largest value so that the first file sets it; after the loop it is the number of
  // whole tiles that every file can supply.
  std::uint64_t available = UINT64_MAX;
  for (std::size_t i = 0; i < files.size(); ++i) {
    TileFile& file = files[i];
    file.name = options.inputs[i];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(kit::pathOf(file.name), ec)) {
      return fail("cannot read '" + file.name + "': not a file");
    }
    file.length = std::filesystem::file_size(kit::pathOf(file.name), ec);
    // The part's bounds override the file's size, or tiles would be counted from the bytes of
    // other parts.
    if (options.neo) {
      file.start = partStart;
      file.length = partLength;
    }
    file.stream.open(kit::pathOf(file.name), std::ios::binary);
    // Covers both a failed size query, still held in ec, and a failed open.
    if (ec || !file.stream) return fail("cannot read '" + file.name + "'");
    // Two files of 6400 and 6500 bytes at 64 bytes a tile hold 100 and 101 whole tiles, so 100 are
    // available.
    available = std::min<std::uint64_t>(available, file.length / kind.tileBytes);
  }
  for (const TileFile& file : files) {
    // Measured against the shared count, so the longer file of a pair reports its surplus: 6500 -
    // 100 * 64 = 100 bytes.
    const std::uint64_t left = file.length - available * kind.tileBytes;
    if (left > 0) {
      kit::reportNote(Tool, "the last " + std::to_string(left) + " bytes of '" + file.name + "' are not a whole tile" +
                                (files.size() > 1 ? " of the pair" : "") + " and are left out");
    }
  }
  // Also catches an input without a single whole tile, and keeps the subtractions below from
  // wrapping around.
  if (options.first >= available) {
    return fail("there is no tile " + std::to_string(options.first) + ": the input holds " +
                std::to_string(available) + " whole tiles");
  }
  const std::uint64_t count = options.count.value_or(available - options.first);
  // Compares with the remainder instead of adding first and count, whose sum could overflow. With
  // 100 tiles and first 90, up to 10 may be drawn.
  if (count == 0 || count > available - options.first) {
    return fail("cannot draw " + std::to_string(count) + " tiles from tile " + std::to_string(options.first) +
                ": the input holds " + std::to_string(available) + " whole tiles");
  }

  // The compression level, unless given, from a sample of the first tiles.
  int level = options.compression.value_or(1);
  if (!options.compression) {
    // At most 65536 bytes, and never more than the tiles to be drawn. Only the first file is
    // sampled, even for a pair.
    std::vector<std::uint8_t> sample(std::min<std::uint64_t>(count * kind.tileBytes, 65536));
    files[0].stream.seekg(static_cast<std::streamoff>(files[0].start + options.first * kind.tileBytes));
    files[0].stream.read(reinterpret_cast<char*>(sample.data()), static_cast<std::streamsize>(sample.size()));
    level = kit::compressionFor(sample);
  }
  for (TileFile& file : files) {
    // Sampling moved the first stream and may have set its error flags, which would make later
    // reads fail. Every stream is put at the first tile drawn, since the reads that follow simply
    // continue from there.
    file.stream.clear();
    file.stream.seekg(static_cast<std::streamoff>(file.start + options.first * kind.tileBytes));
  }
  kit::SheetRows sheet(kind, count, options.columns,
                       [&](std::uint64_t tiles, std::vector<std::vector<std::uint8_t>>& bytes) -> kit::Status {
                         // Each file gives the same number of tiles per call, which keeps the two
                         // halves of a pair in step.
                         for (std::size_t f = 0; f < files.size(); ++f) {
                           files[f].stream.read(reinterpret_cast<char*>(bytes[f].data()),
                                                static_cast<std::streamsize>(tiles * kind.tileBytes));
                           // A short read sets the stream's fail state, so a file that shrank
                           // meanwhile ends in an error and not in stale bytes.
                           if (!files[f].stream) return kit::Failure{"cannot read '" + files[f].name + "'"};
                         }
                         return {};
                       });
  // Must come before the height is narrowed to 32 bits for the encoder.
  if (sheet.height() > kit::PngSideLimit) {
    return fail("the picture would be " + std::to_string(sheet.height()) + " pixels tall, more than a PNG holds (" +
                std::to_string(kit::PngSideLimit) + "); draw fewer tiles (--count) or more to a row (--columns)");
  }

  // The picture goes out row band by row band as it is drawn.
  return writePicture(options.output, [&](const kit::PngSink& sink) {
    return kit::encodeIndexedPng(
        sheet.width(), static_cast<std::uint32_t>(sheet.height()), palette, options.transparent, level,
        [&](std::uint32_t y, std::uint8_t* row) { return sheet.row(y, row); }, sink);
  });
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
