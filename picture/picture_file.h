#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/result.h"
#include "picture/colour_picture.h"
#include "picture/indexed_image.h"
#include "picture/pcx.h"

namespace kit {

// A picture file read row by row from the top: a PCX picture is decoded as
// the rows are asked for, so that only its file's bytes and the rows in hand
// are held; an indexed PNG is decoded whole first.
class PictureReader {
 public:
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  const std::array<std::uint8_t, 768>& palette() const { return palette_; }

  // The next `count` rows (fewer at the bottom) into `into`, `width` bytes apart.
  void read(std::int32_t count, std::uint8_t* into);

  // What the reading noticed of a damaged file, one line each, named.
  std::vector<std::string> notes() const;

 private:
  friend Result<PictureReader> openPicture(const std::string& name);
  std::string name_;
  Bytes file_;
  std::optional<PcxRows> pcx_;
  IndexedImage whole_;  // a PNG picture
  std::int32_t width_ = 0, height_ = 0, next_ = 0;
  std::array<std::uint8_t, 768> palette_{};
};

// Opens a picture file, a PCX picture or an indexed PNG (told apart by the
// PNG signature). The failure reads "cannot read picture '<name>': <why>".
Result<PictureReader> openPicture(const std::string& name);

// The whole picture at once.
Result<IndexedImage> loadPicture(const std::string& name, std::vector<std::string>& notes);

}  // namespace kit
