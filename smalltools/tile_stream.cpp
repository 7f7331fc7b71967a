/*
 * Moves tiles between open files a chunk at a time, converting each chunk in memory between its
 * read and its write. readUpTo and writeAll carry the file access; readUpTo reports a short input
 * through its count, not as a failure, and each conversion decides what the shortage means. Fix
 * tiles go on with the last buffer contents, a sprite pair being decoded is padded or stopped, and
 * sprite records being packed are refused. The first failed Status ends a conversion and goes to
 * the caller, whose outputs may by then hold earlier chunks.
 */
#include "smalltools/tile_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/files.h"
#include "common/zeroed_block.h"
#include "formats/fix_tile.h"
#include "formats/sprite_record.h"

namespace kit {

Status readUpTo(const NamedFile& in, std::uint8_t* to, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const std::size_t read = std::fread(to + got, 1, size - got, in.file);
    got += read;
    // fread can return less than asked, so any progress tries again; just a read of nothing is
    // examined for an error or the end.
    if (read > 0) continue;
    if (std::ferror(in.file)) return fileFailure("cannot read", in.name, Failure{systemReason(errno)});
    break;  // the end of the input
  }
  return {};
}

Status writeAll(const NamedFile& out, const std::uint8_t* from, std::size_t size) {
  if (size == 0 || std::fwrite(from, 1, size, out.file) == size) return {};
  return fileFailure("cannot write", out.name, Failure{systemReason(errno)});
}

Status transformFixTiles(const NamedFile& in, const NamedFile& out, std::size_t tiles, FixTileTransform transform) {
  // Static storage keeps these two 32 KiB buffers off the stack, but all calls share them, so two
  // calls must not overlap.
  static std::uint8_t source[ChunkTiles * FixTileBytes];
  static std::uint8_t target[ChunkTiles * FixTileBytes];
  std::uint8_t buffer[FixTileBytes] = {};
  bool ended = false;
  while (tiles > 0) {
    const std::size_t want = std::min(tiles, ChunkTiles);
    std::size_t got = 0;
    // After the end nothing more is read: got stays 0, whole becomes 0, and the entire chunk is
    // filled from `buffer`.
    if (!ended) {
      if (Status read = readUpTo(in, source, want * FixTileBytes, got); !read) return read;
    }
    ended = ended || got < want * FixTileBytes;

    const std::size_t whole = got / FixTileBytes;
    for (std::size_t t = 0; t < whole; ++t) transform(source + t * FixTileBytes, target + t * FixTileBytes);
    // The last whole tile is kept even when the chunk is full, because the short read may come at
    // the very start of the next chunk.
    if (whole > 0) std::memcpy(buffer, source + (whole - 1) * FixTileBytes, FixTileBytes);
    if (whole < want) {
      // The input has ended: a last short read lands over the tile before,
      // and every tile from here on converts that same buffer.
      std::memcpy(buffer, source + whole * FixTileBytes, got % FixTileBytes);
      // With 70 bytes read, whole is 2 and the 6 left over replace the start of the copy of tile
      // 1, so tile 2 converts those 6 bytes followed by bytes 6 to 31 of tile 1.
      transform(buffer, target + whole * FixTileBytes);
      for (std::size_t t = whole + 1; t < want; ++t) {
        std::memcpy(target + t * FixTileBytes, target + whole * FixTileBytes, FixTileBytes);
      }
    }
    if (Status written = writeAll(out, target, want * FixTileBytes); !written) return written;
    tiles -= want;
  }
  return {};
}

int runFixTileDialogue(const FixTileDialogue& dialogue, int argc, char** argv) {
  const char* tool = dialogue.tool;
  if (const std::optional<int> answered = answerArguments(tool, dialogue.usage, argc, argv)) return *answered;
  printBanner(dialogue.title);
  std::optional<NamedFile> fin = askInput(tool, dialogue.inputPrompt);
  if (!fin) return 1;
  std::optional<OutputFile> fout = askOutput(tool, dialogue.outputPrompt, {&*fin});
  if (!fout) return 1;
  return finishDialogue(tool, transformFixTiles(*fin, streamOf(*fout), dialogue.tiles, dialogue.transform), {&*fout},
                        {&*fin});
}

namespace {

// The buffers of one chunk of sprite tiles, both images' slices and the
// records, in one block that the system may back with a single large page.
struct SpriteChunk {
  // The accessors cut the block in a fixed order, each starting where the one before ends, so this
  // size must match their sum. Their pointers last only as long as the block.
  ZeroedBlock block{SpriteChunkTiles * (2 * SpriteSliceBytes + SpriteRecordBytes)};
  std::uint8_t* image1() const { return block.bytes().data(); }
  std::uint8_t* image2() const { return image1() + SpriteChunkTiles * SpriteSliceBytes; }
  std::uint8_t* records() const { return image2() + SpriteChunkTiles * SpriteSliceBytes; }
};

Failure outOfMemory() { return Failure{"not enough memory for the tiles being converted"}; }

}  // namespace

Status decodeSpritePair(const NamedFile& rom1, const NamedFile& rom2, const NamedFile& out) {
  const SpriteChunk chunk;
  if (!chunk.block) return outOfMemory();
  std::uint8_t* const image1 = chunk.image1();
  std::uint8_t* const image2 = chunk.image2();
  std::uint8_t* const records = chunk.records();
  const std::size_t imageBytes = SpriteChunkTiles * SpriteSliceBytes;
  for (;;) {
    std::size_t got1 = 0, got2 = 0;
    if (Status read = readUpTo(rom1, image1, imageBytes, got1); !read) return read;
    if (Status read = readUpTo(rom2, image2, imageBytes, got2); !read) return read;
    std::size_t tiles = 0;
    bool exhausted = false;
    for (std::size_t t = 0; t < SpriteChunkTiles && !exhausted; ++t) {
      const std::size_t at = t * SpriteSliceBytes;
      // The inner min stops the unsigned subtraction from wrapping: with got1 at 100 and `at` at
      // 128 it leaves 0 bytes.
      const std::size_t have1 = std::min(got1 - std::min(got1, at), SpriteSliceBytes);
      const std::size_t have2 = std::min(got2 - std::min(got2, at), SpriteSliceBytes);
      exhausted = have1 < SpriteSliceBytes || have2 < SpriteSliceBytes;
      // A short first image drops its partial tile, while a short second one still yields this
      // tile, padded, as the last. If the second image ends on a slice boundary and the first goes
      // on, that tile's second slice is all 0xFF.
      if (have1 < SpriteSliceBytes) break;
      std::memset(image2 + at + have2, 0xFF, SpriteSliceBytes - have2);
      ++tiles;
    }
    slicesToRecords(image1, image2, tiles, records);
    if (Status done = writeAll(out, records, tiles * SpriteRecordBytes); !done) return done;
    // A pair that ends exactly with a full chunk gets here one round later, with 0 bytes read and
    // no tiles written.
    if (exhausted) return {};
  }
}

Status packSpriteRecords(const NamedFile& in, std::uint64_t tiles, const NamedFile& rom1, const NamedFile& rom2) {
  const SpriteChunk chunk;
  if (!chunk.block) return outOfMemory();
  std::uint8_t* const image1 = chunk.image1();
  std::uint8_t* const image2 = chunk.image2();
  std::uint8_t* const records = chunk.records();
  while (tiles > 0) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(tiles, SpriteChunkTiles));
    std::size_t got = 0;
    if (Status read = readUpTo(in, records, count * SpriteRecordBytes, got); !read) return read;
    // Checked before conversion, so no part of an incomplete chunk reaches either image.
    if (got < count * SpriteRecordBytes) return Failure{"'" + in.name + "' ended before its last tile record"};
    recordsToSlices(records, count, image1, image2);
    if (Status done = writeAll(rom1, image1, count * SpriteSliceBytes); !done) return done;
    if (Status done = writeAll(rom2, image2, count * SpriteSliceBytes); !done) return done;
    tiles -= count;
  }
  return {};
}

}  // namespace kit
