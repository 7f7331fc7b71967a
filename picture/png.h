#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/result.h"
#include "picture/colour_picture.h"
#include "picture/indexed_image.h"

// PNG pictures, through libpng (picture/png_libpng.cpp) or on Windows the
// system's own codec (picture/png_windows.cpp); a build with neither refuses
// every PNG with a reason.
namespace kit {

// True when this build reads and writes PNG pictures.
bool pngSupported();

// True when the encoder honours a compression level (libpng does; the
// system's codec on Windows chooses its own).
bool pngWriterTakesLevels();

// True when the bytes begin with the PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> file);

// Decodes an indexed-colour PNG (colour type 3, bit depth 1, 2, 4 or 8,
// interlaced or not) into `image`: one palette index per pixel, and the
// palette's components shifted right by two bits, entries the file does not
// define set to 0. Refused with a reason for a PNG that is not indexed, is
// corrupt, or has more than `maxPixels` pixels.
Status decodePng(std::span<const std::uint8_t> file, IndexedImage& image, std::int64_t maxPixels = MaxPicturePixels);

// Decodes any PNG into `picture`: an indexed PNG as its indices and palette,
// every other kind as red, green, blue and alpha of 8 bits (grey becomes
// RGB, 16-bit samples are rounded to 8, a missing alpha is opaque).
Status decodeColourPng(std::span<const std::uint8_t> file, ColourPicture& picture,
                       std::int64_t maxPixels = MaxPicturePixels);

// The same, row by row into `rows`: one row at a time is held, but for an
// interlaced PNG, which is decoded whole first.
Status decodeColourPngRows(std::span<const std::uint8_t> file, PictureRows& rows,
                           std::int64_t maxPixels = MaxPicturePixels);

// The 16 colours of a written PNG, 8 bits of red, green and blue each.
using PngPalette = std::array<std::array<std::uint8_t, 3>, 16>;

// Fills `row` (width colour numbers) with pixel row y, rows asked for in
// order; a failure stops the encoding and is passed on.
using PngRowSource = std::function<Status(std::uint32_t y, std::uint8_t* row)>;

// Takes the encoded bytes as they come; a failure stops the encoding.
using PngSink = std::function<Status(const std::uint8_t* bytes, std::size_t size)>;

// The compression level that suits tiles whose file bytes look like
// `sample`: 0 (stored) for bytes that do not compress, 1 otherwise.
int compressionFor(std::span<const std::uint8_t> sample);

// The largest width and height of a PNG picture.
inline constexpr std::uint32_t PngSideLimit = 0x7FFFFFFF;

// Encodes an indexed PNG of 4 bits per pixel whose 16 palette entries are
// `palette`, with colour 0 transparent when asked, row by row into `sink`
// as the rows come, at zlib's compression `level` (0 to 9; 1 is fast and
// small enough for tiles). The caller keeps both sides within PngSideLimit.
Status encodeIndexedPng(std::uint32_t width, std::uint32_t height, const PngPalette& palette, bool transparent,
                        int level, const PngRowSource& rows, const PngSink& sink);

// Encodes a true-colour PNG with alpha: `rows` fills 4 * width bytes of red,
// green, blue and alpha per row.
Status encodeRgbaPng(std::uint32_t width, std::uint32_t height, int level, const PngRowSource& rows,
                     const PngSink& sink);

}  // namespace kit
