#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "picture/indexed_image.h"

namespace kit {

inline constexpr std::size_t PcxHeaderSize = 128;
inline constexpr std::size_t PcxPaletteSize = 768;

// Decodes the bytes of a PCX file (version 5, run-length encoded, 256 colours
// in one plane or 16 colours in four planes) into `image`. Bytes missing at
// the end of the file count as 255. A file that is not a picture of those
// kinds, or of more than `maxPixels` pixels, is refused with a one-line
// reason naming the header values involved; `image` is then not to be used.
// What a decoded file shows of damage (pixel data that end before the last
// row, a palette without the byte 12 before it) goes to `notes`.
Status decodePcx(std::span<const std::uint8_t> file, IndexedImage& image, std::int64_t maxPixels = MaxPicturePixels,
                 std::vector<std::string>* notes = nullptr);

// Reads and decodes the named PCX file; the failure says why it cannot.
Result<IndexedImage> loadPcx(const std::string& name);

}  // namespace kit
