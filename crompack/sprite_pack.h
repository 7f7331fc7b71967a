#pragma once
#include <cstdint>

#include "cromdump/sprite_record.h"

namespace kit {

// The tile's two 64-byte slices from one tile record: the inverse of
// slicesToRecord.
void recordToSlices(const std::uint8_t* record, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice);

// Converts the first `tiles` tile records of `in` into the two images, in
// constant memory. False, with a message, on a read or write error or when
// the input ends before the last record.
bool packSpriteRecords(const char* tool, const NamedFile& in, std::uint64_t tiles, const NamedFile& rom1,
                       const NamedFile& rom2);

}  // namespace kit
