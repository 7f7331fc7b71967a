// A build with no PNG codec: every PNG is refused with the reason.
#include "picture/png.h"

namespace kit {

// Answers the whole PNG interface without using an argument: both queries say false, and each
// decoder and encoder returns a fixed Failure, so no image, row source or sink is touched.
bool pngSupported() { return false; }

bool pngWriterTakesLevels() { return false; }

Status decodePng(std::span<const std::uint8_t>, IndexedImage&, std::int64_t) {
  return Failure{"this build of the kit reads no PNG pictures; save the picture as PCX"};
}

// The level has no effect here, since both encoders fail without looking at it.
int compressionFor(std::span<const std::uint8_t>) { return 0; }

Status decodeColourPngRows(std::span<const std::uint8_t>, PictureRows&, std::int64_t) {
  return Failure{"this build of the kit reads no PNG pictures; save the picture as PCX"};
}

Status encodeIndexedPng(std::uint32_t, std::uint32_t, const PngPalette&, bool, int, const PngRowSource&,
                        const PngSink&) {
  return Failure{"this build of the kit writes no PNG pictures"};
}

Status encodeRgbaPng(std::uint32_t, std::uint32_t, int, const PngRowSource&, const PngSink&) {
  return Failure{"this build of the kit writes no PNG pictures"};
}

}  // namespace kit
