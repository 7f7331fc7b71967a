#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/result.h"
#include "picture/colour_picture.h"
#include "picture/indexed_image.h"

// Every picture format the kit reads, one row each, recognised by what the
// file holds (never by its name); every reader of pictures goes through the
// table.
namespace kit {

// A picture as palette indices, read row by row from the top, so that a
// large one need not be held whole where the format allows it.
class IndexedRows {
 public:
  virtual ~IndexedRows() = default;
  virtual std::int32_t width() const = 0;
  virtual std::int32_t height() const = 0;
  // 256 entries of red, green and blue as 6-bit values.
  virtual const std::array<std::uint8_t, 768>& palette() const = 0;
  // The next `count` rows (fewer at the bottom) into `into`, `width` bytes apart.
  virtual void read(std::int32_t count, std::uint8_t* into) = 0;
  // What the reading noticed of a damaged file, one line each.
  virtual std::vector<std::string> notes() const = 0;
};

struct PictureFormat {
  std::string_view name;  // "PNG", "Aseprite", "PCX"
  // True when the file begins as this format's files do. The table lists the
  // formats with long signatures first, so that a one-byte one (PCX's 0x0A)
  // decides only when no other does.
  bool (*recognise)(std::span<const std::uint8_t> file);
  // False when this build cannot read the format (a PNG without libpng).
  bool (*supported)();
  // The picture in its colours, row by row.
  Status (*decode)(std::span<const std::uint8_t> file, PictureRows& rows, std::vector<std::string>& notes);
  // Its palette indices row by row, for the picture converters; null when
  // the format holds no indexed picture. The file's bytes must outlive them.
  Result<std::unique_ptr<IndexedRows>> (*indexedRows)(std::span<const std::uint8_t> file);
};

extern const PictureFormat PictureFormats[3];

// The format of these bytes, or null.
const PictureFormat* pictureFormatOf(std::span<const std::uint8_t> file);

// A picture file read row by row from the top: a PCX picture is decoded as
// the rows are asked for, so that only its file's bytes and the rows in hand
// are held; an indexed PNG is decoded whole first.
class PictureReader {
 public:
  std::int32_t width() const { return rows_->width(); }
  std::int32_t height() const { return rows_->height(); }
  const std::array<std::uint8_t, 768>& palette() const { return rows_->palette(); }

  // The next `count` rows (fewer at the bottom) into `into`, `width` bytes apart.
  void read(std::int32_t count, std::uint8_t* into) { rows_->read(count, into); }

  // What the reading noticed of a damaged file, one line each, named.
  std::vector<std::string> notes() const;

 private:
  friend Result<PictureReader> openPicture(const std::string& name);
  std::string name_;
  std::unique_ptr<Bytes> file_;  // where the rows read from; it does not move
  std::unique_ptr<IndexedRows> rows_;
};

// Decodes the bytes of the picture file `name` (for its messages) through
// its row of the table, as readColourPicture does once it has read them.
Status decodeColourPicture(const std::string& name, std::span<const std::uint8_t> file, PictureRows& rows,
                           std::vector<std::string>& notes);

// Whether the file `name` can be a picture, from its first bytes alone: the
// failure that reading it whole would begin with ("cannot read picture
// '<name>': no such file", "'<name>' is not a picture the kit reads ..."),
// for a caller that must name an unreadable picture before it reads them.
Status checkPictureHead(const std::string& name);

// Opens a picture file of a format with indexed pictures (PCX, an indexed
// PNG). The failure reads "cannot read picture '<name>': <why>", or
// "'<name>' is not a picture the kit reads (PNG or PCX)".
Result<PictureReader> openPicture(const std::string& name);

}  // namespace kit
