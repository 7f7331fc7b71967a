#include "crompack/sprite_pack.h"

namespace kit {

void recordToSlices(const std::uint8_t* record, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice) {
  for (const RecordPiece& piece : RecordPieces) {
    std::uint8_t* to = (piece.image == 1 ? rom1Slice : rom2Slice) + piece.sliceByte;
    for (std::size_t j = 0; j < RecordPieceSize; ++j) to[j] = MirrorTable[record[j]];
    record += RecordPieceSize;
  }
}

}  // namespace kit
