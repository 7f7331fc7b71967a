#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "picture/indexed_image.h"

namespace kit {

inline constexpr std::size_t PcxHeaderSize = 128;
inline constexpr std::size_t PcxPaletteSize = 768;

// A PCX file decoded row by row, so that a large picture need not be held
// whole: the header and palette at open(), then the rows in order from the
// top. The file's bytes must outlive it.
class PcxRows {
 public:
  // Refused, with a reason, as decodePcx refuses.
  static Result<PcxRows> open(std::span<const std::uint8_t> file, std::int64_t maxPixels = MaxPicturePixels);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  const std::array<std::uint8_t, 768>& palette() const { return palette_; }
  // The palette as the file holds it: 8 bits per component.
  const std::array<std::uint8_t, 768>& fullPalette() const { return fullPalette_; }

  // Decodes the next `count` rows (fewer at the bottom) into `into`, rows
  // `width` bytes apart.
  void read(std::int32_t count, std::uint8_t* into);

  // What the rows read so far show of damage, one line each.
  std::vector<std::string> notes() const;

 private:
  PcxRows() = default;
  std::span<const std::uint8_t> file_;
  std::int32_t width_ = 0, height_ = 0, next_ = 0;
  std::array<std::uint8_t, 768> palette_{}, fullPalette_{};
  std::size_t planes_ = 0, needed_ = 0, rowBytes_ = 0, at_ = 0, dataEnd_ = 0;
  bool planar_ = false, marked_ = false, ranOut_ = false;
  std::int32_t firstRowPastTheData_ = -1;
  std::vector<std::uint8_t> planeRows_;
};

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
