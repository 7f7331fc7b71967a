#include "picture/pcx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/files.h"

namespace kit {

namespace {

// The header fields the loader uses; multi-byte fields are little-endian.
struct PcxHeader {
  std::uint8_t manufacturer;    // byte 0, must be 10
  std::uint8_t version;         // byte 1, must be 5
  std::uint8_t encoding;        // byte 2, must be 1 (run-length)
  std::uint8_t bitsPerPixel;    // byte 3
  std::uint16_t xMin, yMin;     // bytes 4-5, 6-7
  std::uint16_t xMax, yMax;     // bytes 8-9, 10-11
  std::uint8_t planes;          // byte 65
  std::uint16_t bytesPerLine;   // bytes 66-67
};

PcxHeader parseHeader(std::span<const std::uint8_t> file) {
  auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
  };
  return PcxHeader{file[0], file[1], file[2], file[3], word(4), word(6),
                   word(8), word(10), file[65], word(66)};
}

bool is256Colours(const PcxHeader& h) { return h.bitsPerPixel == 8 && h.planes == 1; }
bool is16Colours(const PcxHeader& h) { return h.bitsPerPixel == 1 && h.planes == 4; }

// Why the file is not a picture the loader reads, or nothing.
Status checkHeader(std::span<const std::uint8_t> file, std::int64_t maxPixels) {
  if (file.size() < PcxHeaderSize) {
    return Failure{"not a PCX file: " + std::to_string(file.size()) + " bytes is shorter than a PCX header"};
  }
  const PcxHeader h = parseHeader(file);
  if (h.manufacturer != 10) return Failure{"not a PCX file"};
  if (h.version != 5) return Failure{"PCX version " + std::to_string(h.version) + " is not supported (only version 5)"};
  if (h.encoding != 1) {
    return Failure{"PCX encoding " + std::to_string(h.encoding) + " is not supported (only run-length encoding)"};
  }
  if (!is256Colours(h) && !is16Colours(h)) {
    return Failure{"unsupported PCX kind: " + std::to_string(h.bitsPerPixel) + " bits per pixel in " +
                   std::to_string(h.planes) +
                   " planes (save the picture with an indexed palette: 8 bits in 1 plane, or 16 colours as 1 bit in 4 "
                   "planes)"};
  }
  if (h.xMax < h.xMin || h.yMax < h.yMin) {
    return Failure{"bad picture size in the header: Xmin " + std::to_string(h.xMin) + ", Xmax " +
                   std::to_string(h.xMax) + ", Ymin " + std::to_string(h.yMin) + ", Ymax " + std::to_string(h.yMax)};
  }
  const std::int64_t width = std::int64_t{h.xMax} - h.xMin + 1;
  const std::int64_t height = std::int64_t{h.yMax} - h.yMin + 1;
  if (width * height > maxPixels) return Failure{tooLargeReason(width, height, maxPixels)};
  if (is256Colours(h) && file.size() < PcxPaletteSize) {
    return Failure{"256-colour PCX file of " + std::to_string(file.size()) +
                   " bytes is too short for its 768-byte palette"};
  }
  return {};
}

// Reads the run-length encoded pixel data as a byte stream in which every
// byte past the end of the file is 255.
class PixelStream {
 public:
  PixelStream(std::span<const std::uint8_t> file, std::size_t at, bool ranOut) : file_(file), at_(at), ranOut_(ranOut) {}
  std::uint8_t next() {
    if (at_ < file_.size()) return file_[at_++];
    ranOut_ = true;
    return 255;
  }
  bool atEnd() const { return at_ >= file_.size(); }
  // True once a byte beyond the end of the file was needed.
  bool ranOut() const { return ranOut_; }
  void runOut() { ranOut_ = true; }
  std::size_t position() const { return at_; }

  // One packet while two bytes are left in the file: a byte of 192 or more
  // is a run of its low six bits' count of the byte after it, any other byte
  // is itself once. False when fewer than two bytes are left.
  bool packet(std::uint8_t& value, std::size_t& count) {
    if (file_.size() - at_ < 2) return false;
    const std::uint8_t first = file_[at_];
    const bool run = first >= 0xC0;
    value = run ? file_[at_ + 1] : first;
    count = run ? first & 0x3F : 1;
    at_ += run ? 2 : 1;
    return true;
  }

 private:
  std::span<const std::uint8_t> file_;
  std::size_t at_;
  bool ranOut_;
};

// Room behind a decoded plane row for the fixed-size store of a whole run.
constexpr std::size_t RunSlack = 64;

// Decodes one run-length encoded plane row of `rowBytes` bytes into `to`,
// which has room for rowBytes + RunSlack bytes; the caller keeps the bytes it
// needs and drops the padding. A run never carries over into the next plane
// row.
void decodePlaneRow(PixelStream& stream, std::uint8_t* to, std::size_t rowBytes) {
  std::size_t x = 0;
  std::uint8_t value = 0;
  std::size_t count = 0;
  // Every packet is stored as 16 bytes at once (64 for a longer run) and
  // then cut to its count: no branch on the kind of packet.
  while (x < rowBytes && stream.packet(value, count)) {
    std::memset(to + x, value, 16);
    if (count > 16) std::memset(to + x + 16, value, RunSlack - 16);
    x += std::min(count, rowBytes - x);
  }
  while (x < rowBytes) {
    if (stream.atEnd()) {
      // From here on every byte is 255: runs of 63 bytes of 255 to the end
      // of the plane row.
      std::memset(to + x, 255, rowBytes - x);
      stream.runOut();
      return;
    }
    value = stream.next();
    count = 1;
    if (value >= 0xC0) {
      count = value & 0x3F;
      value = stream.next();
    }
    const std::size_t end = std::min(x + count, rowBytes);
    std::memset(to + x, value, end - x);
    x = end;
  }
}

// Word d of Spread holds the eight pixels of the plane byte d, one per byte
// in memory order, each 1 where its bit is set (the most significant bit is
// the leftmost pixel).
struct SpreadTable {
  std::uint64_t words[256];
  SpreadTable() : words{} {
    for (unsigned d = 0; d < 256; ++d) {
      std::uint8_t pixels[8];
      for (unsigned i = 0; i < 8; ++i) pixels[i] = static_cast<std::uint8_t>((d >> (7 - i)) & 1);
      std::memcpy(&words[d], pixels, 8);
    }
  }
};
const SpreadTable Spread;

// Builds a row of palette indices from the four plane rows of a 16-colour
// picture, `stride` bytes apart: plane p gives bit p of each pixel's index.
void combinePlanes(const std::uint8_t* planes, std::size_t stride, std::size_t needed, std::uint8_t* row,
                   std::size_t width) {
  for (std::size_t j = 0; j < needed; ++j) {
    const std::uint64_t pixels = Spread.words[planes[j]] | Spread.words[planes[stride + j]] << 1 |
                                 Spread.words[planes[2 * stride + j]] << 2 | Spread.words[planes[3 * stride + j]] << 3;
    // Eight whole pixels in one store; only the last byte of a row may hold fewer.
    if (8 * j + 8 <= width) {
      std::memcpy(row + 8 * j, &pixels, 8);
    } else {
      std::memcpy(row + 8 * j, &pixels, width - 8 * j);
    }
  }
}

}  // namespace

Result<PcxRows> PcxRows::open(std::span<const std::uint8_t> file, std::int64_t maxPixels) {
  if (Status accepted = checkHeader(file, maxPixels); !accepted) return accepted.failure();
  const PcxHeader h = parseHeader(file);
  PcxRows rows;
  rows.file_ = file;
  rows.width_ = h.xMax - h.xMin + 1;
  rows.height_ = h.yMax - h.yMin + 1;
  rows.planes_ = h.planes;
  rows.planar_ = is16Colours(h);
  if (rows.planar_) {
    std::copy_n(file.begin() + 16, 48, rows.fullPalette_.begin());
  } else {
    std::copy_n(file.end() - PcxPaletteSize, PcxPaletteSize, rows.fullPalette_.begin());
  }
  for (std::size_t i = 0; i < PcxPaletteSize; ++i) rows.palette_[i] = rows.fullPalette_[i] >> 2;
  // A plane row holds `needed` bytes of pixels; writers may pad it to a longer
  // bytes-per-line count, whose extra bytes are decoded and dropped.
  const std::size_t width = static_cast<std::size_t>(rows.width_);
  rows.needed_ = rows.planar_ ? (width + 7) / 8 : width;
  rows.rowBytes_ = h.bytesPerLine > rows.needed_ ? h.bytesPerLine : rows.needed_;
  rows.planeRows_.assign(rows.planes_ * (rows.rowBytes_ + RunSlack), 0);
  // The pixel data end where the file does, or, in a 256-colour file, where
  // its palette (and the byte 12 that should stand before it) begins.
  rows.marked_ = !rows.planar_ && file.size() >= PcxPaletteSize + 1 && file[file.size() - PcxPaletteSize - 1] == 12;
  rows.dataEnd_ = rows.planar_ ? file.size() : file.size() - PcxPaletteSize - (rows.marked_ ? 1 : 0);
  rows.at_ = PcxHeaderSize;
  return rows;
}

void PcxRows::read(std::int32_t count, std::uint8_t* into) {
  const std::size_t width = static_cast<std::size_t>(width_);
  const std::size_t stride = rowBytes_ + RunSlack;
  PixelStream stream(file_, at_, ranOut_);
  for (std::int32_t i = 0; i < count && next_ < height_; ++i, ++next_) {
    std::uint8_t* row = into + static_cast<std::size_t>(i) * width;
    for (std::size_t plane = 0; plane < planes_; ++plane) decodePlaneRow(stream, &planeRows_[plane * stride], rowBytes_);
    if (planar_) {
      combinePlanes(planeRows_.data(), stride, needed_, row, width);
    } else {
      std::memcpy(row, planeRows_.data(), width);
    }
    if (firstRowPastTheData_ < 0 && (stream.ranOut() || stream.position() > dataEnd_)) firstRowPastTheData_ = next_;
  }
  at_ = stream.position();
  ranOut_ = stream.ranOut();
}

std::vector<std::string> PcxRows::notes() const {
  std::vector<std::string> notes;
  if (firstRowPastTheData_ >= 0) {
    notes.push_back("its pixel data end in row " + std::to_string(firstRowPastTheData_) + " of " +
                    std::to_string(height_) + " (the file may be cut short); the rows from there on are " +
                    (planar_ ? "colour 15" : "made of the bytes behind the data"));
  }
  if (!planar_ && !marked_) {
    notes.push_back("its last 768 bytes, taken as the palette, have no byte 12 before them (the file may be cut "
                    "short, and its colours wrong)");
  }
  return notes;
}

Status decodePcx(std::span<const std::uint8_t> file, IndexedImage& image, std::int64_t maxPixels,
                 std::vector<std::string>* notes) {
  Result<PcxRows> rows = PcxRows::open(file, maxPixels);
  if (!rows) return rows.failure();
  image.width = rows->width();
  image.height = rows->height();
  image.palette = rows->palette();
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  rows->read(image.height, image.pixels.data());
  if (notes != nullptr) {
    for (std::string& note : rows->notes()) notes->push_back(std::move(note));
  }
  return {};
}

Result<IndexedImage> loadPcx(const std::string& name) {
  const Result<Bytes> read = readWholeFile(name, PictureFileLimit);
  if (!read) return read.failure();
  IndexedImage image;
  if (Status decoded = decodePcx(*read, image, MaxPicturePixels); !decoded) return decoded.failure();
  return image;
}

}  // namespace kit
