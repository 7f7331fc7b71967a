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

// Mirrors every byte of the buffer in place, eight at a time.
void mirrorAll(std::uint8_t* bytes, std::size_t size) {
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    word = mirrorEachByte(word);
    std::memcpy(bytes + at, &word, 8);
  }
  for (; at < size; ++at) bytes[at] = mirrorByte(bytes[at]);
}

}  // namespace

void slicesToRecords(const std::uint8_t* rom1, const std::uint8_t* rom2, std::size_t count, std::uint8_t* records) {
  for (std::size_t t = 0; t < count; ++t) {
    std::uint8_t* record = records + t * SpriteRecordBytes;
    for (const RecordPiece& piece : RecordPieces) {
      std::memcpy(record, (piece.image == 1 ? rom1 : rom2) + t * SpriteSliceBytes + piece.sliceByte, RecordPieceBytes);
      record += RecordPieceBytes;
    }
  }
  mirrorAll(records, count * SpriteRecordBytes);
}

void recordsToSlices(const std::uint8_t* records, std::size_t count, std::uint8_t* rom1, std::uint8_t* rom2) {
  for (std::size_t t = 0; t < count; ++t) {
    const std::uint8_t* record = records + t * SpriteRecordBytes;
    for (const RecordPiece& piece : RecordPieces) {
      std::memcpy((piece.image == 1 ? rom1 : rom2) + t * SpriteSliceBytes + piece.sliceByte, record, RecordPieceBytes);
      record += RecordPieceBytes;
    }
  }
  mirrorAll(rom1, count * SpriteSliceBytes);
  mirrorAll(rom2, count * SpriteSliceBytes);
}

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
