/*
 * Encodes rows of colour numbers as a PNG in memory through libpng, or refuses with a message
 * where the build lacks it. encodeIndexedPng owns the libpng structures, and writeIndexed does the
 * work that libpng may abandon with a long jump. Both share a PngWrite with the callbacks, which
 * append output to the caller's buffer and keep the error text.
 */
#include "romview/png_writer.h"

#ifdef KIT_HAVE_PNG
#include <png.h>

#include <csetjmp>
#endif

namespace kit {

#ifndef KIT_HAVE_PNG

bool encodeIndexedPng(std::uint32_t, std::uint32_t, const SheetPalette&, bool, const RowSource&,
                      std::vector<std::uint8_t>&, std::string& error) {
  error = "this build of the kit writes no PNG pictures";
  return false;
}

#else

namespace {

// What the encoding changes, outside the function that calls setjmp.
struct PngWrite {
  std::vector<std::uint8_t>* out = nullptr;
  // One byte per pixel; libpng packs two of them into a byte on the way out.
  std::vector<std::uint8_t> row;
  std::string error;
  bool rowFailed = false;
};

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* write = static_cast<PngWrite*>(png_get_io_ptr(png));
  write->out->insert(write->out->end(), data, data + size);
}

void flushNothing(png_structp) {}

// libpng requires that an error handler does not return, so the message is copied first and
// control then jumps back to the setjmp in writeIndexed.
void onError(png_structp png, png_const_charp message) {
  static_cast<PngWrite*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

bool writeIndexed(png_structp png, png_infop info, PngWrite& write, std::uint32_t width, std::uint32_t height,
                  const SheetPalette& palette, bool transparent, const RowSource& rows) {
  // Comes back a second time, with a nonzero value, after onError jumps. The locals below are
  // plain data, so the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &write, writeBytes, flushNothing);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (std::size_t c = 0; c < 16; ++c) colours[c] = {palette[c][0], palette[c][1], palette[c][2]};
  png_set_PLTE(png, info, colours, 16);
  png_byte alpha[1] = {0};
  // The table has one entry, for colour 0; PNG treats palette entries past its end as opaque.
  if (transparent) png_set_tRNS(png, info, alpha, 1, nullptr);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_set_packing(png);  // one colour number per byte in, 4 bits per pixel out
  for (std::uint32_t y = 0; y < height; ++y) {
    if (!rows(y, write.row.data())) {
      write.rowFailed = true;
      return false;
    }
    png_write_row(png, write.row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool encodeIndexedPng(std::uint32_t width, std::uint32_t height, const SheetPalette& palette, bool transparent,
                      const RowSource& rows, std::vector<std::uint8_t>& out, std::string& error) {
  PngWrite write;
  write.out = &out;
  write.row.resize(width);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers both failures, since info is null too when the first structure could not be made.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  const bool ok = writeIndexed(png, info, write, width, height, palette, transparent, rows);
  // Reached after a libpng error as well, because the jump lands inside writeIndexed, which then
  // returns normally.
  png_destroy_write_struct(&png, &info);
  if (!ok && !write.rowFailed) error = "cannot encode the PNG: " + write.error;
  return ok;
}

#endif

}  // namespace kit
