/*
 * Decodes a pair of sprite ROM files into tile records. Both files are read in step, a chunk at a
 * time, and each tile's two slices become one record, piece by piece. Decoding ends at the first
 * short slice in either file.
 */
#include "cromdump/sprite_record.h"

#include <algorithm>
#include <cstring>

namespace kit {

// Goes through a local array so that neither pointer needs 8-byte alignment. RecordPieceSize must
// be a multiple of 8.
void mirrorPiece(const std::uint8_t* from, std::uint8_t* to) {
  std::uint64_t words[RecordPieceSize / 8];
  std::memcpy(words, from, RecordPieceSize);
  for (std::uint64_t& word : words) word = mirrorEachByte(word);
  std::memcpy(to, words, RecordPieceSize);
}

void slicesToRecord(const std::uint8_t* rom1Slice, const std::uint8_t* rom2Slice, std::uint8_t* record) {
  for (const RecordPiece& piece : RecordPieces) {
    mirrorPiece((piece.image == 1 ? rom1Slice : rom2Slice) + piece.sliceByte, record);
    record += RecordPieceSize;
  }
}

namespace {
constexpr std::size_t ChunkTiles = 1024;  // tiles moved per read and write
}  // namespace

bool decodeSpritePair(const char* tool, const NamedFile& rom1, const NamedFile& rom2, const NamedFile& out) {
  static std::uint8_t image1[ChunkTiles * SpriteSliceBytes];
  static std::uint8_t image2[ChunkTiles * SpriteSliceBytes];
  static std::uint8_t records[ChunkTiles * SpriteRecordSize];
  for (;;) {
    std::size_t got1 = 0, got2 = 0;
    if (!readUpTo(tool, rom1, image1, sizeof image1, got1)) return false;
    if (!readUpTo(tool, rom2, image2, sizeof image2, got2)) return false;
    std::size_t written = 0;
    bool exhausted = false;
    for (std::size_t t = 0; t < ChunkTiles && !exhausted; ++t) {
      const std::size_t at = t * SpriteSliceBytes;
      // The inner min keeps the unsigned subtraction from wrapping once `at` passes the bytes
      // read.
      const std::size_t have1 = std::min(got1 - std::min(got1, at), SpriteSliceBytes);
      const std::size_t have2 = std::min(got2 - std::min(got2, at), SpriteSliceBytes);
      exhausted = have1 < SpriteSliceBytes || have2 < SpriteSliceBytes;
      // A partial slice of the first ROM is dropped, whereas one of the second is filled up with
      // 0xFF and still gives a last record.
      if (have1 < SpriteSliceBytes) break;
      std::memset(image2 + at + have2, 0xFF, SpriteSliceBytes - have2);
      slicesToRecord(image1 + at, image2 + at, records + written);
      written += SpriteRecordSize;
    }
    if (!writeAll(tool, out, records, written)) return false;
    if (exhausted) return true;
  }
}

}  // namespace kit
