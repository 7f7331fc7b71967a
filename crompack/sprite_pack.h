#pragma once
#include <cstdint>

#include "cromdump/sprite_record.h"

namespace kit {

// The tile's two 64-byte slices from one tile record: the inverse of
// slicesToRecord.
void recordToSlices(const std::uint8_t* record, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice);

}  // namespace kit
