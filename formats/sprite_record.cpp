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

}  // namespace kit
