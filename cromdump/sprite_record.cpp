#include "cromdump/sprite_record.h"

namespace kit {

void slicesToRecord(const std::uint8_t* rom1Slice, const std::uint8_t* rom2Slice, std::uint8_t* record) {
  for (const RecordPiece& piece : RecordPieces) {
    const std::uint8_t* from = (piece.image == 1 ? rom1Slice : rom2Slice) + piece.sliceByte;
    for (std::size_t j = 0; j < RecordPieceSize; ++j) record[j] = MirrorTable[from[j]];
    record += RecordPieceSize;
  }
}

}  // namespace kit
