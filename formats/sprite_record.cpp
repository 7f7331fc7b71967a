#include "formats/sprite_record.h"

#include <cstring>

namespace kit {

namespace {

// Copies RecordPieceBytes bytes, each mirrored.
void mirrorPiece(const std::uint8_t* from, std::uint8_t* to) {
  std::uint64_t words[RecordPieceBytes / 8];
  std::memcpy(words, from, RecordPieceBytes);
  for (std::uint64_t& word : words) word = mirrorEachByte(word);
  std::memcpy(to, words, RecordPieceBytes);
}

}  // namespace

void slicesToRecord(const std::uint8_t* rom1Slice, const std::uint8_t* rom2Slice, std::uint8_t* record) {
  for (const RecordPiece& piece : RecordPieces) {
    mirrorPiece((piece.image == 1 ? rom1Slice : rom2Slice) + piece.sliceByte, record);
    record += RecordPieceBytes;
  }
}

void recordToSlices(const std::uint8_t* record, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice) {
  for (const RecordPiece& piece : RecordPieces) {
    mirrorPiece(record, (piece.image == 1 ? rom1Slice : rom2Slice) + piece.sliceByte);
    record += RecordPieceBytes;
  }
}

// Tile by tile, each piece mirrored on its way: one pass over the bytes, which
// the compiler does sixteen bytes at a time.
void slicesToRecords(const std::uint8_t* rom1, const std::uint8_t* rom2, std::size_t count, std::uint8_t* records) {
  for (std::size_t t = 0; t < count; ++t) {
    slicesToRecord(rom1 + t * SpriteSliceBytes, rom2 + t * SpriteSliceBytes, records + t * SpriteRecordBytes);
  }
}

void recordsToSlices(const std::uint8_t* records, std::size_t count, std::uint8_t* rom1, std::uint8_t* rom2) {
  for (std::size_t t = 0; t < count; ++t) {
    recordToSlices(records + t * SpriteRecordBytes, rom1 + t * SpriteSliceBytes, rom2 + t * SpriteSliceBytes);
  }
}

}  // namespace kit
