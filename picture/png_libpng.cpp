// PNG through libpng, the one place that speaks to it.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

#include "picture/png.h"
#include "picture/png_chunks.h"

namespace kit {

bool pngSupported() { return true; }

bool pngWriterTakesLevels() { return true; }

namespace {

// What libpng reported, or what stopped it from outside. Everything the
// calls change lives in this struct, outside the functions that call setjmp,
// so that it is well defined after libpng's error handler jumps back.
struct PngSession {
  std::string libpngError;
  std::optional<Failure> stopped;  // a refusal or a failure of the caller's
};

void onError(png_structp png, png_const_charp message) {
  static_cast<PngSession*>(png_get_error_ptr(png))->libpngError = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct PngRead : PngSession {
  std::span<const std::uint8_t> file;
  std::size_t at = 0;
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> pixels;  // the row in hand, or the whole of an interlaced picture
  ColourPicture shape;
};

void readBytes(png_structp png, png_bytep to, png_size_t size) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (size > read->file.size() - read->at) png_error(png, "the file ends early");
  std::memcpy(to, read->file.data() + read->at, size);
  read->at += size;
}

// Reads the header: from the caller, whose setjmp catches libpng's errors.
void readHeader(png_structp png, png_infop info, PngRead& read) {
  png_set_read_fn(png, &read, readBytes);
  png_set_user_limits(png, 65535, 65535);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_read_info(png, info);
}

// The libpng calls proper: false when libpng reported an error or the
// picture is refused, with the reason in `read`.
bool readIndexed(png_structp png, png_infop info, PngRead& read, IndexedImage& image, std::int64_t maxPixels) {
  if (setjmp(png_jmpbuf(png))) return false;
  readHeader(png, info, read);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    read.stopped = Failure{"the PNG is not indexed (save it with an indexed palette of at most 16 colours)"};
    return false;
  }
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (std::int64_t{width} * height > maxPixels) {
    read.stopped = Failure{tooLargeReason(width, height, maxPixels)};
    return false;
  }
  png_set_packing(png);  // 1, 2 and 4 bits per pixel become one byte per pixel
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  read.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) read.rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * width;
  png_read_image(png, read.rows.data());
  png_read_end(png, nullptr);

  image.palette.fill(0);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) == PNG_INFO_PLTE) {
    for (int i = 0; i < std::min(entries, 256); ++i) {
      image.palette[3 * i] = palette[i].red >> 2;
      image.palette[3 * i + 1] = palette[i].green >> 2;
      image.palette[3 * i + 2] = palette[i].blue >> 2;
    }
  }
  return true;
}

// Reads any PNG into `rows`: indexed pictures as indices, all others as
// RGBA, a row at a time (an interlaced picture is decoded whole first).
bool readColour(png_structp png, png_infop info, PngRead& read, PictureRows& rows, std::int64_t maxPixels) {
  if (setjmp(png_jmpbuf(png))) return false;
  readHeader(png, info, read);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (std::int64_t{width} * height > maxPixels) {
    read.stopped = Failure{tooLargeReason(width, height, maxPixels)};
    return false;
  }
  const int type = png_get_color_type(png, info);
  ColourPicture& shape = read.shape;
  shape.indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (shape.indexed) {
    png_set_packing(png);
  } else {
    png_set_expand(png);  // low bit depths to 8, a tRNS colour to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if ((type & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t bytesPerPixel = shape.indexed ? 1 : 4;
  if (png_get_rowbytes(png, info) != width * bytesPerPixel) {
    read.stopped = Failure{"the PNG's rows are not of the expected size"};
    return false;
  }
  shape.width = static_cast<std::int32_t>(width);
  shape.height = static_cast<std::int32_t>(height);
  png_colorp palette = nullptr;
  int entries = 0;
  if (shape.indexed && png_get_PLTE(png, info, &palette, &entries) == PNG_INFO_PLTE) {
    for (int i = 0; i < std::min(entries, 256); ++i) {
      shape.palette[static_cast<std::size_t>(i)] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) == PNG_INFO_tRNS && alpha != nullptr) {
      for (int i = 0; i < std::min(alphas, 256); ++i) shape.alpha[static_cast<std::size_t>(i)] = alpha[i];
    }
  }
  if (Status taken = rows.shape(shape); !taken) {
    read.stopped = taken.failure();
    return false;
  }
  const std::size_t rowBytes = std::size_t{width} * bytesPerPixel;
  if (passes > 1) {
    read.pixels.assign(rowBytes * height, 0);
    read.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) read.rows[y] = read.pixels.data() + y * rowBytes;
    png_read_image(png, read.rows.data());
    for (png_uint_32 y = 0; y < height; ++y) rows.row(static_cast<std::int32_t>(y), read.rows[y]);
  } else {
    read.pixels.assign(rowBytes, 0);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, read.pixels.data(), nullptr);
      rows.row(static_cast<std::int32_t>(y), read.pixels.data());
    }
  }
  png_read_end(png, nullptr);
  return true;
}

struct PngWrite : PngSession {
  const PngSink* sink = nullptr;
  std::vector<std::uint8_t> row;
};

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* write = static_cast<PngWrite*>(png_get_io_ptr(png));
  if (Status taken = (*write->sink)(data, size); !taken) {
    write->stopped = taken.failure();
    png_error(png, "the output failed");
  }
}

void flushNothing(png_structp) {}

// How a written picture stores its pixels: 4-bit palette indices (with the
// palette, colour 0 transparent when asked) or 8-bit RGBA.
struct PngLayout {
  const PngPalette* palette = nullptr;  // null: RGBA
  bool transparent = false;
};

bool writeRows(png_structp png, png_infop info, PngWrite& write, std::uint32_t width, std::uint32_t height,
               const PngLayout& layout, int level, const PngRowSource& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &write, writeBytes, flushNothing);
  png_set_user_limits(png, PngSideLimit, PngSideLimit);
  const bool indexed = layout.palette != nullptr;
  png_set_IHDR(png, info, width, height, indexed ? 4 : 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  png_byte alpha[1] = {0};
  if (indexed) {
    const PngPalette& palette = *layout.palette;
    for (std::size_t c = 0; c < 16; ++c) colours[c] = {palette[c][0], palette[c][1], palette[c][2]};
    png_set_PLTE(png, info, colours, 16);
    if (layout.transparent) png_set_tRNS(png, info, alpha, 1, nullptr);
  }
  png_set_compression_level(png, level);
  png_write_info(png, info);
  if (indexed) png_set_packing(png);  // one colour number per byte in, 4 bits per pixel out
  for (std::uint32_t y = 0; y < height; ++y) {
    if (Status made = rows(y, write.row.data()); !made) {
      write.stopped = made.failure();
      return false;
    }
    png_write_row(png, write.row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

// Runs one of the readers above over the file, and says why it failed.
template <typename Reader>
Status decodeWith(std::span<const std::uint8_t> file, Reader reader) {
  if (Status fits = pngChunksFitTheFile(file); !fits) return fits;
  PngRead read;
  read.file = file;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Failure{"out of memory"};
  }
  const bool ok = reader(png, info, read);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) return {};
  if (read.stopped) return *read.stopped;
  return Failure{"corrupt PNG: " + read.libpngError};
}

Status encode(std::uint32_t width, std::uint32_t height, const PngLayout& layout, int level, const PngRowSource& rows,
              const PngSink& sink) {
  PngWrite write;
  write.sink = &sink;
  write.row.resize(layout.palette ? std::size_t{width} : std::size_t{width} * 4);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Failure{"out of memory"};
  }
  const bool ok = writeRows(png, info, write, width, height, layout, level, rows);
  png_destroy_write_struct(&png, &info);
  if (ok) return {};
  if (write.stopped) return *write.stopped;
  return Failure{"cannot encode the PNG: " + write.libpngError};
}

}  // namespace

int compressionFor(std::span<const std::uint8_t> sample) {
  // Bytes that deflate cannot shrink by a tenth (random or encrypted data)
  // are stored as they are: compressing them costs most of the time and
  // saves nothing. Everything else takes the fast level 1.
  if (sample.empty()) return 1;
  uLongf packed = compressBound(static_cast<uLong>(sample.size()));
  std::vector<Bytef> out(packed);
  if (compress2(out.data(), &packed, sample.data(), static_cast<uLong>(sample.size()), 1) != Z_OK) return 1;
  return packed * 10 > sample.size() * 9 ? 0 : 1;
}

Status decodePng(std::span<const std::uint8_t> file, IndexedImage& image, std::int64_t maxPixels) {
  return decodeWith(file, [&](png_structp png, png_infop info, PngRead& read) {
    return readIndexed(png, info, read, image, maxPixels);
  });
}

Status decodeColourPngRows(std::span<const std::uint8_t> file, PictureRows& rows, std::int64_t maxPixels) {
  return decodeWith(file, [&](png_structp png, png_infop info, PngRead& read) {
    return readColour(png, info, read, rows, maxPixels);
  });
}

Status encodeIndexedPng(std::uint32_t width, std::uint32_t height, const PngPalette& palette, bool transparent,
                        int level, const PngRowSource& rows, const PngSink& sink) {
  return encode(width, height, PngLayout{&palette, transparent}, level, rows, sink);
}

Status encodeRgbaPng(std::uint32_t width, std::uint32_t height, int level, const PngRowSource& rows,
                     const PngSink& sink) {
  return encode(width, height, PngLayout{}, level, rows, sink);
}

}  // namespace kit
