#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "picture/indexed_image.h"

namespace kit {

// The largest picture the loader holds: 8192 x 8192 pixels.
inline constexpr std::int64_t MaxPicturePixels = std::int64_t{8192} * 8192;
inline constexpr std::size_t PcxHeaderSize = 128;
inline constexpr std::size_t PcxPaletteSize = 768;

enum class PcxFailure {
  None,
  TooShort,         // shorter than the 128-byte header
  NotPcx,           // manufacturer byte is not 10
  BadVersion,       // not version 5
  NotEncoded,       // encoding is not run-length
  UnsupportedKind,  // neither 8 bits in 1 plane nor 1 bit in 4 planes
  BadSize,          // Xmax below Xmin or Ymax below Ymin
  TooLarge,         // more than MaxPicturePixels
  NoPalette,        // 256-colour file shorter than its 768-byte palette
};

// Decodes the bytes of a PCX file (version 5, run-length encoded, 256 colours
// in one plane or 16 colours in four planes) into `image`. Bytes missing at
// the end of the file count as 255. `image` is only meaningful on None.
PcxFailure decodePcx(std::span<const std::uint8_t> file, IndexedImage& image);

// A one-line reason for a failed decode, naming the header values involved.
std::string describePcxFailure(PcxFailure failure, std::span<const std::uint8_t> file);

// Reads and decodes the named PCX file: 1 when the picture was read, 0 when
// the file cannot be opened or is not a picture of an accepted kind. On 0,
// `reason` (when given) says why.
int loadPcx(const std::string& name, IndexedImage& image, std::string* reason = nullptr);

}  // namespace kit
