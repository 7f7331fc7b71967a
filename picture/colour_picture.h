#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace kit {

// A picture with its colours whole: an indexed picture keeps its palette
// indices and a palette of 8 bits per component; a true-colour picture holds
// red, green, blue and alpha, 8 bits each, per pixel.
struct ColourPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool indexed = true;
  std::vector<std::uint8_t> pixels;  // indexed: one byte per pixel; true colour: four
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
  // An indexed picture's opacity of each entry (a PNG's tRNS, an Aseprite
  // palette's alpha): 255 where the file gives none.
  std::array<std::uint8_t, 256> alpha = [] {
    std::array<std::uint8_t, 256> opaque;
    opaque.fill(255);
    return opaque;
  }();
};

// A picture taken row by row as it is decoded, so that a reader need not
// hold it whole in the decoder's form: first its shape (the size, whether it
// is indexed, and an indexed picture's palette, `pixels` still empty), then
// every row from the top, an indexed picture's indices or a true-colour
// picture's red, green, blue and alpha.
class PictureRows {
 public:
  virtual ~PictureRows() = default;
  // A failure stops the reading.
  virtual Status shape(const ColourPicture& shape) = 0;
  virtual void row(std::int32_t y, const std::uint8_t* pixels) = 0;
};

// Rows kept whole in a ColourPicture.
class KeptRows : public PictureRows {
 public:
  explicit KeptRows(ColourPicture& picture) : picture_(picture) {}
  Status shape(const ColourPicture& shape) override;
  void row(std::int32_t y, const std::uint8_t* pixels) override;

 private:
  ColourPicture& picture_;
  std::size_t rowBytes_ = 0;
};

// Reads a PCX picture or a PNG picture of any colour type (indexed, grey or
// RGB, with or without alpha) into `rows`. The failure reads "cannot read
// picture '<name>': <why>", or "'<name>' is not a picture the kit reads
// (PNG or PCX)"; what the reading noticed of a damaged file goes to `notes`,
// named.
Status readColourPicture(const std::string& name, PictureRows& rows, std::vector<std::string>& notes);

// The same, the whole picture kept.
Result<ColourPicture> loadColourPicture(const std::string& name, std::vector<std::string>& notes);

}  // namespace kit
