#include "picture/picture_file.h"

#include <algorithm>
#include <cstring>

#include "picture/png.h"

namespace kit {

Result<PictureReader> openPicture(const std::string& name) {
  Result<Bytes> read = readWholeFile(name, PictureFileLimit);
  if (!read) return fileFailure("cannot read picture", name, read.failure());
  PictureReader reader;
  reader.name_ = name;
  reader.file_ = std::move(*read);
  if (hasPngSignature(reader.file_)) {
    if (Status decoded = decodePng(reader.file_, reader.whole_); !decoded) {
      return fileFailure("cannot read picture", name, decoded.failure());
    }
    reader.file_ = Bytes();
    reader.width_ = reader.whole_.width;
    reader.height_ = reader.whole_.height;
    reader.palette_ = reader.whole_.palette;
    return reader;
  }
  Result<PcxRows> rows = PcxRows::open(reader.file_);
  if (!rows) return fileFailure("cannot read picture", name, rows.failure());
  reader.pcx_.emplace(std::move(*rows));
  reader.width_ = reader.pcx_->width();
  reader.height_ = reader.pcx_->height();
  reader.palette_ = reader.pcx_->palette();
  return reader;
}

void PictureReader::read(std::int32_t count, std::uint8_t* into) {
  count = std::min(count, height_ - next_);
  if (pcx_) {
    pcx_->read(count, into);
  } else if (count > 0) {
    const std::size_t width = static_cast<std::size_t>(width_);
    std::memcpy(into, whole_.pixels.data() + static_cast<std::size_t>(next_) * width,
                static_cast<std::size_t>(count) * width);
  }
  next_ += std::max(count, 0);
}

std::vector<std::string> PictureReader::notes() const {
  std::vector<std::string> notes;
  if (pcx_) {
    for (const std::string& note : pcx_->notes()) notes.push_back("'" + name_ + "': " + note);
  }
  return notes;
}

Result<IndexedImage> loadPicture(const std::string& name, std::vector<std::string>& notes) {
  Result<PictureReader> reader = openPicture(name);
  if (!reader) return reader.failure();
  IndexedImage image;
  image.width = reader->width();
  image.height = reader->height();
  image.palette = reader->palette();
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  reader->read(image.height, image.pixels.data());
  for (std::string& note : reader->notes()) notes.push_back(std::move(note));
  return image;
}

Result<ColourPicture> loadColourPicture(const std::string& name, std::vector<std::string>& notes) {
  Result<Bytes> read = readRegularFile(name, PictureFileLimit);
  if (!read) return fileFailure("cannot read picture", name, read.failure());
  ColourPicture picture;
  if (hasPngSignature(*read)) {
    if (Status decoded = decodeColourPng(*read, picture); !decoded) {
      return fileFailure("cannot read picture", name, decoded.failure());
    }
    return picture;
  }
  Result<PcxRows> rows = PcxRows::open(*read);
  if (!rows) return fileFailure("cannot read picture", name, rows.failure());
  picture.width = rows->width();
  picture.height = rows->height();
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  rows->read(picture.height, picture.pixels.data());
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) picture.palette[i][c] = rows->fullPalette()[3 * i + c];
  }
  for (const std::string& note : rows->notes()) notes.push_back("'" + name + "': " + note);
  return picture;
}

}  // namespace kit
