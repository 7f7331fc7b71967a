/*
 * Turns a stream of tile records into two sprite ROM images, one batch at a time: read, split each
 * record into its two slices, write both images. Both outputs grow by the same number of tiles per
 * batch, so a tile has the same index in each.
 */
#include "crompack/sprite_pack.h"

#include <algorithm>

namespace kit {

void recordToSlices(const std::uint8_t* record, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice) {
  for (const RecordPiece& piece : RecordPieces) {
    mirrorPiece(record, (piece.image == 1 ? rom1Slice : rom2Slice) + piece.sliceByte);
    record += RecordPieceSize;
  }
}

namespace {
constexpr std::size_t ChunkTiles = 1024;  // tiles moved per read and write
}  // namespace

bool packSpriteRecords(const char* tool, const NamedFile& in, std::uint64_t tiles, const NamedFile& rom1,
                       const NamedFile& rom2) {
  static std::uint8_t records[ChunkTiles * SpriteRecordSize];
  static std::uint8_t image1[ChunkTiles * SpriteSliceBytes];
  static std::uint8_t image2[ChunkTiles * SpriteSliceBytes];
  while (tiles > 0) {
    // The minimum is taken in 64 bits before narrowing, so a huge count is not cut; 2500 tiles go
    // as 1024, 1024 and 452.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(tiles, ChunkTiles));
    std::size_t got = 0;
    if (!readUpTo(tool, in, records, count * SpriteRecordSize, got)) return false;
    // Batches before this one are already written to both images.
    if (got < count * SpriteRecordSize) {
      std::fprintf(stderr, "%s: '%s' ended before its last tile record\n", tool, in.name.c_str());
      return false;
    }
    for (std::size_t t = 0; t < count; ++t) {
      recordToSlices(records + t * SpriteRecordSize, image1 + t * SpriteSliceBytes,
                   image2 + t * SpriteSliceBytes);
    }
    if (!writeAll(tool, rom1, image1, count * SpriteSliceBytes)) return false;
    if (!writeAll(tool, rom2, image2, count * SpriteSliceBytes)) return false;
    tiles -= count;
  }
  return true;
}

}  // namespace kit
