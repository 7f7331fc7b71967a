// PNG through the system's own codec on Windows (platform/system_png.h),
// behind the same interface as libpng elsewhere.
#include <algorithm>
#include <optional>

#include "picture/png.h"
#include "picture/png_chunks.h"
#include "platform/system_png.h"

namespace kit {

// Adapts the kit's callbacks, which return a Status, to the system codec's, which report failure
// as text and success as an empty string. Decoding checks the chunks and the signature, then
// passes on a shape callback, which may refuse the picture and prepares the destination, and a row
// callback that fills it. Encoding wraps the row source and the sink in the same way.
bool pngSupported() { return true; }

bool pngWriterTakesLevels() { return false; }

// The system's encoder chooses its own compression.
int compressionFor(std::span<const std::uint8_t>) { return 1; }

namespace {

// Decodes through the system, checking the shape on the way: `shaped` sees
// the shape first (its reason stops the decoding), `row` every row.
template <typename Shaped, typename Row>
Status decodeWith(std::span<const std::uint8_t> file, Shaped shaped, Row row) {
  if (Status fits = pngChunksFitTheFile(file); !fits) return fits;
  if (!hasPngSignature(file)) return Failure{"corrupt PNG: not a PNG signature"};
  // Keeps the callback's own Failure, since the system's interface carries only text. It is
  // returned ahead of the codec's message, so the caller gets its own reason unchanged.
  std::optional<Failure> stopped;
  const std::string failed = decodeSystemPng(
      file.data(), file.size(),
      [&](const SystemPngShape& shape) -> std::string {
        if (Status taken = shaped(shape); !taken) {
          stopped = taken.failure();
          return stopped->text;
        }
        return {};
      },
      row);
  if (stopped) return *stopped;
  if (!failed.empty()) return Failure{failed};
  return {};
}

Status checkSize(const SystemPngShape& shape, std::int64_t maxPixels) {
  // Widened before multiplying: in 32 bits, 65536 x 65536 would wrap to 0 and pass the limit.
  if (std::int64_t{shape.width} * shape.height > maxPixels) {
    return Failure{tooLargeReason(shape.width, shape.height, maxPixels)};
  }
  // The pixel limit alone would let a long, thin picture through: 70000 x 1 fits a limit of 100000
  // pixels but is refused here. The libpng reader sets the same bound on each side.
  if (shape.width > 65535 || shape.height > 65535) {
    return Failure{"corrupt PNG: a picture of " + std::to_string(shape.width) + " x " + std::to_string(shape.height) +
                   " pixels"};
  }
  return {};
}

}  // namespace

Status decodePng(std::span<const std::uint8_t> file, IndexedImage& image, std::int64_t maxPixels) {
  return decodeWith(
      file,
      [&](const SystemPngShape& shape) -> Status {
        if (!shape.indexed) {
          return Failure{"the PNG is not indexed (save it with an indexed palette of at most 16 colours)"};
        }
        // Must come before the assign below, so that a huge claimed size is refused before memory
        // is taken for it.
        if (Status fits = checkSize(shape, maxPixels); !fits) return fits;
        image.width = static_cast<std::int32_t>(shape.width);
        image.height = static_cast<std::int32_t>(shape.height);
        image.pixels.assign(std::size_t{shape.width} * shape.height, 0);
        image.palette.fill(0);
        for (std::size_t i = 0; i < shape.palette.size(); ++i) {
          // Drops 8-bit components to 6 bits: 255 becomes 63 and 128 becomes 32. Entries the file
          // does not define stay 0 from the fill above.
          for (std::size_t k = 0; k < 3; ++k) image.palette[3 * i + k] = shape.palette[i][k] >> 2;
        }
        return {};
      },
      [&](std::uint32_t y, const std::uint8_t* row) {
        // Relies on the shape callback having set the width and sized the pixels. At one byte per
        // pixel, row 2 of a picture 320 wide starts at index 640.
        std::copy_n(row, image.width, &image.pixels[std::size_t{y} * static_cast<std::size_t>(image.width)]);
      });
}

Status decodeColourPngRows(std::span<const std::uint8_t> file, PictureRows& rows, std::int64_t maxPixels) {
  return decodeWith(
      file,
      [&](const SystemPngShape& shape) -> Status {
        if (Status fits = checkSize(shape, maxPixels); !fits) return fits;
        ColourPicture picture;
        picture.width = static_cast<std::int32_t>(shape.width);
        picture.height = static_cast<std::int32_t>(shape.height);
        picture.indexed = shape.indexed;
        for (std::size_t i = 0; i < shape.palette.size(); ++i) picture.palette[i] = shape.palette[i];
        for (std::size_t i = 0; i < shape.alpha.size(); ++i) picture.alpha[i] = shape.alpha[i];
        return rows.shape(picture);
      },
      [&](std::uint32_t y, const std::uint8_t* row) { rows.row(static_cast<std::int32_t>(y), row); });
}

namespace {

// A null palette selects RGBA, where `transparent` is passed as false. No level is taken, as the
// system picks its own compression.
Status encodeWith(std::uint32_t width, std::uint32_t height, const PngPalette* palette, bool transparent,
                  const PngRowSource& rows, const PngSink& sink) {
  std::optional<Failure> stopped;
  const std::string failed = encodeSystemPng(
      width, height, palette, transparent,
      [&](std::uint32_t y, std::uint8_t* row) -> std::string {
        if (Status made = rows(y, row); !made) {
          stopped = made.failure();
          return stopped->text;
        }
        return {};
      },
      [&](const std::uint8_t* bytes, std::size_t size) -> std::string {
        if (Status taken = sink(bytes, size); !taken) {
          stopped = taken.failure();
          return stopped->text;
        }
        return {};
      });
  if (stopped) return *stopped;
  if (!failed.empty()) return Failure{failed};
  return {};
}

}  // namespace

Status encodeIndexedPng(std::uint32_t width, std::uint32_t height, const PngPalette& palette, bool transparent, int,
                        const PngRowSource& rows, const PngSink& sink) {
  return encodeWith(width, height, &palette, transparent, rows, sink);
}

Status encodeRgbaPng(std::uint32_t width, std::uint32_t height, int, const PngRowSource& rows, const PngSink& sink) {
  return encodeWith(width, height, nullptr, false, rows, sink);
}

}  // namespace kit
