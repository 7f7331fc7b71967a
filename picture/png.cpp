#include "picture/png.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/pcx.h"

#ifdef KIT_HAVE_PNG
#include <png.h>
#include <csetjmp>
#endif

namespace kit {

namespace {
constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

bool hasPngSignature(std::span<const std::uint8_t> file) {
  return file.size() >= sizeof Signature && std::memcmp(file.data(), Signature, sizeof Signature) == 0;
}

#ifndef KIT_HAVE_PNG

bool decodePng(std::span<const std::uint8_t>, IndexedImage&, std::string& reason) {
  reason = "this build of the kit reads no PNG pictures; save the picture as PCX";
  return false;
}

#else

namespace {

// Everything the reading changes lives here, outside the function that calls
// setjmp, so that it is well defined after libpng's error handler jumps back.
struct PngRead {
  std::span<const std::uint8_t> file;
  std::size_t at = 0;
  std::vector<png_bytep> rows;
  std::string reason;
  bool notIndexed = false;
};

void readBytes(png_structp png, png_bytep to, png_size_t size) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (size > read->file.size() - read->at) png_error(png, "the file ends early");
  std::memcpy(to, read->file.data() + read->at, size);
  read->at += size;
}

void onError(png_structp png, png_const_charp message) {
  static_cast<PngRead*>(png_get_error_ptr(png))->reason = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The libpng calls proper: false when libpng reported an error or the
// picture is refused, with the reason in `read`.
bool readIndexed(png_structp png, png_infop info, PngRead& read, IndexedImage& image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &read, readBytes);
  png_set_user_limits(png, 65535, 65535);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    read.notIndexed = true;
    return false;
  }
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (std::int64_t{width} * height > MaxPicturePixels) {
    read.reason = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels is too large (at most " + std::to_string(MaxPicturePixels) + " pixels)";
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

// A chunk may claim any length up to 2 GiB, and libpng sets aside memory for
// some chunks from the length alone before it reads them. So every chunk up
// to IEND must lie inside the file before libpng sees it.
bool chunksFitTheFile(std::span<const std::uint8_t> file, std::string& reason) {
  std::size_t at = sizeof Signature;
  while (file.size() - at >= 8) {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < 4; ++i) length = length << 8 | file[at + i];
    std::string type;
    for (std::size_t i = 4; i < 8; ++i) {
      const char c = static_cast<char>(file[at + i]);
      type += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    }
    if (std::uint64_t{length} + 12 > file.size() - at) {
      reason = "the " + std::to_string(length) + "-byte chunk '" + type + "' runs past the end of the file";
      return false;
    }
    at += std::size_t{length} + 12;
    if (type == "IEND") break;
  }
  return true;
}

}  // namespace

bool decodePng(std::span<const std::uint8_t> file, IndexedImage& image, std::string& reason) {
  if (hasPngSignature(file) && !chunksFitTheFile(file, reason)) {
    reason = "corrupt PNG: " + reason;
    return false;
  }
  PngRead read;
  read.file = file;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    reason = "out of memory";
    return false;
  }
  const bool ok = readIndexed(png, info, read, image);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) return true;
  reason = read.notIndexed ? "the PNG is not indexed (save it with an indexed palette of at most 16 colours)"
                           : "corrupt PNG: " + read.reason;
  if (!read.notIndexed && read.reason.rfind("picture of ", 0) == 0) reason = read.reason;
  return false;
}

#endif

}  // namespace kit
