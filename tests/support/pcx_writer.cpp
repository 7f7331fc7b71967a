/*
 * Makes PCX pictures in memory from colour indices. Both picture functions write the header, then
 * pad and run-length encode one row at a time, so that no run crosses a row or plane boundary.
 * They differ in where the palette goes: behind the pixels for 256 colours, inside the header for
 * 16. tileRow lays tiles out as one picture and hands it to makePcx256.
 */
#include "support/pcx_writer.h"

namespace testkit {

Bytes pcxHeader(int bitsPerPixel, int planes, int xMin, int yMin, int xMax, int yMax, int bytesPerLine) {
  Bytes header(128, 0);
  auto put16 = [&](std::size_t at, int value) {
    header[at] = static_cast<std::uint8_t>(value & 0xFF);
    header[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  };
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = static_cast<std::uint8_t>(bitsPerPixel);
  put16(4, xMin);
  put16(6, yMin);
  put16(8, xMax);
  put16(10, yMax);
  header[65] = static_cast<std::uint8_t>(planes);
  // The bounds are inclusive, so 0 to 16 is 17 pixels wide, which takes 3 bytes per line at one
  // bit per pixel.
  const int width = xMax - xMin + 1;
  const int needed = bitsPerPixel == 8 ? width : (width + 7) / 8;
  put16(66, bytesPerLine > 0 ? bytesPerLine : needed);
  return header;
}

Bytes rleEncode(const Bytes& row) {
  Bytes out;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < 63) ++run;
    // The count sits in the low six bits, hence runs of at most 63: 70 bytes of 0x05 become FF 05
    // C7 05. A lone byte from 0xC0 up needs a count as well, or it would be read as one.
    if (run > 1 || row[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
    out.push_back(row[i]);
    i += run;
  }
  return out;
}

Bytes makePcx256(int width, int height, const Bytes& pixels, const std::array<std::uint8_t, 768>& palette,
                 int bytesPerLine) {
  Bytes file = pcxHeader(8, 1, 0, 0, width - 1, height - 1, bytesPerLine);
  const int line = bytesPerLine > width ? bytesPerLine : width;
  for (int y = 0; y < height; ++y) {
    Bytes row(static_cast<std::size_t>(line), 0);
    for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = pixels[static_cast<std::size_t>(y * width + x)];
    const Bytes encoded = rleEncode(row);
    file.insert(file.end(), encoded.begin(), encoded.end());
  }
  // The marker byte 12 has to stand directly before the 768 palette bytes.
  file.push_back(12);
  file.insert(file.end(), palette.begin(), palette.end());
  return file;
}

Bytes makePcx16(int width, int height, const Bytes& pixels, const std::array<std::uint8_t, 48>& palette,
                int bytesPerLine) {
  Bytes file = pcxHeader(1, 4, 0, 0, width - 1, height - 1, bytesPerLine);
  for (std::size_t i = 0; i < 48; ++i) file[16 + i] = palette[i];
  const int needed = (width + 7) / 8;
  const int line = bytesPerLine > needed ? bytesPerLine : needed;
  for (int y = 0; y < height; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      Bytes row(static_cast<std::size_t>(line), 0);
      for (int x = 0; x < width; ++x) {
        // Each plane takes one bit of the colour, leftmost pixel in the top bit. Colour 5 at x =
        // 10 sets 0x20 in byte 1 of planes 0 and 2.
        if ((pixels[static_cast<std::size_t>(y * width + x)] >> plane) & 1) {
          row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
      const Bytes encoded = rleEncode(row);
      file.insert(file.end(), encoded.begin(), encoded.end());
    }
  }
  return file;
}

std::array<std::uint8_t, 768> rampPalette() {
  std::array<std::uint8_t, 768> p{};
  for (std::size_t i = 0; i < 256; ++i) {
    // The casts wrap: colour 40 is (64, 191, 120).
    p[3 * i] = static_cast<std::uint8_t>(8 * i);
    p[3 * i + 1] = static_cast<std::uint8_t>(255 - 8 * i);
    p[3 * i + 2] = static_cast<std::uint8_t>(3 * i);
  }
  return p;
}

Bytes tileRow(const std::vector<Bytes>& tiles, int side) {
  const int width = side * static_cast<int>(tiles.size());
  Bytes pixels(static_cast<std::size_t>(width * side));
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // With four tiles of side 16, pixel (3, 1) of tile 2 lands at 64 + 32 + 3 = 99.
        pixels[static_cast<std::size_t>(y * width) + t * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] =
            tiles[t][static_cast<std::size_t>(y * side + x)];
      }
    }
  }
  return makePcx256(width, side, pixels, rampPalette());
}

}  // namespace testkit
