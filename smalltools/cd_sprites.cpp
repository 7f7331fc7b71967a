/*
 * Converts sprite tiles between a cartridge's pair of ROM files, which hold one half of each tile
 * apiece, and Neo Geo CD sprite files, which hold whole tiles. Both directions run in the same
 * order: open the inputs and check their sizes, refuse output names that clash, then pass the
 * tiles through one reused chunk of memory, so memory use doesn't grow with the input. The
 * converted tiles go to OutputFile objects that are finished and committed together at the end, so
 * a failure during conversion returns before any commit.
 */
#include "smalltools/cd_sprites.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "common/files.h"
#include "common/output_file.h"
#include "common/zeroed_block.h"
#include "formats/cd_sprite_tile.h"
#include "formats/sprite_tile.h"
#include "platform/platform.h"

namespace kit {

namespace {

namespace fs = std::filesystem;

// An input open for reading, with the size it had when opened: the sizes
// decide the checks and the outputs before a byte is written, so a pipe or
// a device, whose size is not known, is refused.
struct Input {
  std::string name;
  std::FILE* file = nullptr;
  std::uint64_t size = 0;

  Input() = default;
  // Takes the handle and leaves null behind, so that only one destructor closes the file.
  // Declaring this move also rules out copying, which would close the same handle twice; being
  // noexcept, it lets a vector of inputs grow by moving them.
  Input(Input&& other) noexcept
      : name(std::move(other.name)), file(std::exchange(other.file, nullptr)), size(other.size) {}
  Input& operator=(Input&&) = delete;
  ~Input() {
    if (file != nullptr) std::fclose(file);
  }
};

// The kind of file is checked before opening, because opening a pipe can block until something
// writes to it. A missing file or a failed status passes both checks on purpose: the open then
// fails and gives the system's reason.
Result<Input> openInput(const std::string& name) {
  std::error_code ec;
  const fs::file_status status = fs::status(pathOf(name), ec);
  if (!ec && fs::is_directory(status)) return Failure{"'" + name + "' is a folder, not a file"};
  if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
    return Failure{"'" + name + "' is not a regular file (a device or a pipe): its size must be known"};
  }
  Input in;
  in.name = name;
  in.file = openFile(name, "rb");
  if (in.file == nullptr) return fileFailure("cannot read", name, Failure{systemReason(errno)});
  in.size = fs::file_size(pathOf(name), ec);
  if (ec) return fileFailure("cannot read", name, Failure{ec.message()});
  return in;
}

// Reads exactly `size` bytes; a file that ends sooner changed after it was
// opened.
Status readExactly(Input& in, std::uint8_t* to, std::size_t size) {
  std::size_t got = 0;
  // A short read isn't an error by itself, so the loop asks again for the rest. Only a read of
  // nothing ends it early, as a read error or as the end of the file. A size of 0 succeeds without
  // reading.
  while (got < size) {
    const std::size_t read = std::fread(to + got, 1, size - got, in.file);
    got += read;
    if (read > 0) continue;
    if (std::ferror(in.file)) return fileFailure("cannot read", in.name, Failure{systemReason(errno)});
    return Failure{"'" + in.name + "' ended before its " + std::to_string(in.size) +
                   " bytes: it changed while being read"};
  }
  return {};
}

// No output may be an input, nor two outputs one file; an input may be
// named twice.
Status checkOutputsApart(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
  // Each output is paired with each input in a call of its own, so two inputs are never compared
  // with each other.
  for (const std::string& output : outputs) {
    for (const std::string& input : inputs) {
      if (Status distinct = checkDistinctFiles({input, output}); !distinct) return distinct;
    }
  }
  return checkDistinctFiles(outputs);
}

// The buffers of one chunk of tiles: a CD file's tiles and the pair's two
// slices, 2 MiB in all.
struct Chunk {
  // The block is laid out as the CD tiles (1 MiB), then the first ROM's slices, then the second's
  // (512 KiB each). The accessors are const yet return writable pointers, so the converters can
  // fill a const Chunk.
  ZeroedBlock block{CdSpriteFileTiles * (CdSpriteTileBytes + 2 * SpriteSliceBytes)};
  std::uint8_t* cd() const { return block.bytes().data(); }
  std::uint8_t* rom1() const { return cd() + CdSpriteFileTiles * CdSpriteTileBytes; }
  std::uint8_t* rom2() const { return rom1() + CdSpriteFileTiles * SpriteSliceBytes; }
};

Failure outOfMemory() { return Failure{"not enough memory for the tiles being converted"}; }

// Flushes every output, then puts each in place: a full disk stops the run
// before any target changes.
Status commitAll(std::vector<OutputFile>& outputs) {
  for (OutputFile& output : outputs) {
    if (Status finished = output.finish(); !finished) return finished;
  }
  for (OutputFile& output : outputs) {
    if (Status committed = output.commit(); !committed) return committed;
  }
  return {};
}

}  // namespace

Result<std::vector<WrittenTiles>> cartridgeToCd(const std::string& rom1Name, const std::string& rom2Name,
                                                const std::string& spr, bool split) {
  Result<Input> rom1 = openInput(rom1Name);
  if (!rom1) return rom1.failure();
  Result<Input> rom2 = openInput(rom2Name);
  if (!rom2) return rom2.failure();
  const std::string pair = "'" + rom1Name + "' and '" + rom2Name + "'";
  // Once the sizes are known to be equal, rom1's size stands for both files in the checks below.
  if (rom1->size != rom2->size) {
    return Failure{"the files of the sprite ROM pair differ in size: '" + rom1Name + "' holds " +
                   std::to_string(rom1->size) + " bytes, '" + rom2Name + "' " + std::to_string(rom2->size)};
  }
  if (rom1->size % SpriteSliceBytes != 0) {
    return Failure{pair + " hold " + std::to_string(rom1->size) + " bytes each, not a whole number of " +
                   std::to_string(SpriteSliceBytes) + "-byte tile halves"};
  }
  const std::uint64_t tiles = rom1->size / SpriteSliceBytes;
  if (tiles > CdSpriteMemoryTiles) {
    return Failure{pair + " hold " + std::to_string(tiles) + " tiles: the Neo Geo CD's sprite memory holds " +
                   std::to_string(CdSpriteMemoryTiles) + " tiles (4 MiB)"};
  }
  if (tiles > CdSpriteFileTiles && !split) {
    return Failure{pair + " hold " + std::to_string(tiles) + " tiles, and a CD sprite file holds " +
                   std::to_string(CdSpriteFileTiles) + " tiles (1 MiB); give --split to write them as several files"};
  }

  std::vector<WrittenTiles> written;
  // The test for 0 makes an empty pair still give one output, with 0 tiles. A pair holding two and
  // a half files' worth gives three: two full ones and a last one half full. Only when there are
  // several does partName number them, from 0; a single file keeps the name as given.
  for (std::uint64_t first = 0; first == 0 || first < tiles; first += CdSpriteFileTiles) {
    const std::uint64_t held = std::min<std::uint64_t>(tiles - first, CdSpriteFileTiles);
    written.push_back({tiles > CdSpriteFileTiles ? partName(spr, first / CdSpriteFileTiles) : spr, first, held});
  }
  std::vector<std::string> names;
  for (const WrittenTiles& file : written) names.push_back(file.name);
  if (Status apart = checkOutputsApart({rom1Name, rom2Name}, names); !apart) return apart.failure();

  const Chunk chunk;
  if (!chunk.block) return outOfMemory();
  std::vector<OutputFile> outputs;
  // The reads rely on the handles' positions: each file goes on where the one before stopped, so
  // the files must be made in the order of their first tiles.
  for (const WrittenTiles& file : written) {
    Result<OutputFile> output = OutputFile::create("CD sprite file", file.name);
    if (!output) return output.failure();
    // A file holds at most one chunk of tiles.
    const std::size_t count = static_cast<std::size_t>(file.tiles);
    if (Status read = readExactly(*rom1, chunk.rom1(), count * SpriteSliceBytes); !read) return read.failure();
    if (Status read = readExactly(*rom2, chunk.rom2(), count * SpriteSliceBytes); !read) return read.failure();
    slicesToCdTiles(chunk.rom1(), chunk.rom2(), count, chunk.cd());
    if (Status done = output->write({chunk.cd(), count * CdSpriteTileBytes}); !done) return done.failure();
    outputs.push_back(std::move(*output));
  }
  if (Status committed = commitAll(outputs); !committed) return committed.failure();
  return written;
}

Result<std::vector<WrittenTiles>> cdToCartridge(const std::vector<std::string>& sprs, const std::string& rom1,
                                                const std::string& rom2) {
  // The inputs are joined in the order given. A file named twice is opened twice, each handle with
  // its own position, so its tiles appear twice in the result.
  std::vector<Input> inputs;
  std::uint64_t tiles = 0;
  for (const std::string& name : sprs) {
    Result<Input> in = openInput(name);
    if (!in) return in.failure();
    if (in->size % CdSpriteTileBytes != 0) {
      return Failure{"'" + name + "' holds " + std::to_string(in->size) + " bytes, not a whole number of " +
                     std::to_string(CdSpriteTileBytes) + "-byte tiles"};
    }
    tiles += in->size / CdSpriteTileBytes;
    inputs.push_back(std::move(*in));
  }
  if (Status apart = checkOutputsApart(sprs, {rom1, rom2}); !apart) return apart.failure();

  const Chunk chunk;
  if (!chunk.block) return outOfMemory();
  std::vector<OutputFile> outputs;
  // This order fixes the indexes used below: outputs[0] takes the first slices, outputs[1] the
  // second.
  for (const std::string& name : {rom1, rom2}) {
    Result<OutputFile> output = OutputFile::create("sprite ROM", name);
    if (!output) return output.failure();
    outputs.push_back(std::move(*output));
  }
  for (Input& in : inputs) {
    // An input may be larger than a chunk: one of two and a half chunks takes three rounds, the
    // last with half the count. An empty input takes none.
    for (std::uint64_t left = in.size / CdSpriteTileBytes; left > 0;) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, CdSpriteFileTiles));
      if (Status read = readExactly(in, chunk.cd(), count * CdSpriteTileBytes); !read) return read.failure();
      cdTilesToSlices(chunk.cd(), count, chunk.rom1(), chunk.rom2());
      if (Status done = outputs[0].write({chunk.rom1(), count * SpriteSliceBytes}); !done) return done.failure();
      if (Status done = outputs[1].write({chunk.rom2(), count * SpriteSliceBytes}); !done) return done.failure();
      left -= count;
    }
  }
  if (Status committed = commitAll(outputs); !committed) return committed.failure();
  // Both entries start at tile 0 and give the full count, since each ROM file holds a half of
  // every tile.
  return std::vector<WrittenTiles>{{rom1, 0, tiles}, {rom2, 0, tiles}};
}

}  // namespace kit
