/*
 * Recognises a picture by its bytes through the PictureFormats table and reads it in one of two
 * ways. On the colour path the decoder pushes: it hands a PictureRows the shape first and then the
 * rows from the top. On the index path the caller pulls rows from an IndexedRows, which
 * openPicture wraps in a PictureReader together with the file's bytes. PCX decodes as rows are
 * asked for, while PNG and Aseprite indices are decoded whole and then served from memory. Notes
 * on damage or left-out content gain the file's name on their way to the caller.
 */
#include "picture/picture_file.h"

#include <algorithm>
#include <cstring>

#include "picture/aseprite.h"
#include "picture/pcx.h"
#include "picture/png.h"

namespace kit {

namespace {

// Fits PcxRows to the IndexedRows interface. The PcxRows inside refers to the file's bytes without
// owning them, so they must outlive this object.
class PcxIndexedRows : public IndexedRows {
 public:
  explicit PcxIndexedRows(PcxRows rows) : rows_(std::move(rows)) {}
  std::int32_t width() const override { return rows_.width(); }
  std::int32_t height() const override { return rows_.height(); }
  const std::array<std::uint8_t, 768>& palette() const override { return rows_.palette(); }
  void read(std::int32_t count, std::uint8_t* into) override { rows_.read(count, into); }
  std::vector<std::string> notes() const override { return rows_.notes(); }

 private:
  PcxRows rows_;
};

// A picture decoded whole, served row by row.
class WholeIndexedRows : public IndexedRows {
 public:
  explicit WholeIndexedRows(IndexedImage image, std::vector<std::string> notes = {})
      : image_(std::move(image)), notes_(std::move(notes)) {}
  std::int32_t width() const override { return image_.width; }
  std::int32_t height() const override { return image_.height; }
  const std::array<std::uint8_t, 768>& palette() const override { return image_.palette; }
  void read(std::int32_t count, std::uint8_t* into) override {
    // Cuts the request to the rows left: at row 8 of 10, a count of 4 copies 2 rows. Once the
    // bottom is reached nothing is written and `into` keeps its old contents.
    count = std::min(count, image_.height - next_);
    if (count <= 0) return;
    const std::size_t width = static_cast<std::size_t>(image_.width);
    std::memcpy(into, image_.pixels.data() + static_cast<std::size_t>(next_) * width,
                static_cast<std::size_t>(count) * width);
    next_ += count;
  }
  std::vector<std::string> notes() const override { return notes_; }

 private:
  IndexedImage image_;
  std::vector<std::string> notes_;
  std::int32_t next_ = 0;
};

bool always() { return true; }

bool isPcx(std::span<const std::uint8_t> file) { return !file.empty() && file[0] == 10; }

// Takes the file's full 8-bit palette, unlike pcxRows, whose palette has 6 bits per component.
Status decodeColourPcx(std::span<const std::uint8_t> file, PictureRows& rows, std::vector<std::string>& notes) {
  Result<PcxRows> pcx = PcxRows::open(file);
  if (!pcx) return pcx.failure();
  ColourPicture shape;
  shape.width = pcx->width();
  shape.height = pcx->height();
  shape.indexed = true;
  for (std::size_t i = 0; i < 256; ++i) {
    // The flat palette keeps three bytes per entry, so colour 2 comes from bytes 6, 7 and 8.
    for (std::size_t c = 0; c < 3; ++c) shape.palette[i][c] = pcx->fullPalette()[3 * i + c];
  }
  // The receiver must know the size and palette before the first row, and can refuse here before
  // any pixel is decoded.
  if (Status taken = rows.shape(shape); !taken) return taken;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(shape.width));
  for (std::int32_t y = 0; y < shape.height; ++y) {
    pcx->read(1, row.data());
    rows.row(y, row.data());
  }
  // Asked for only after the last row, because PcxRows finds out where the pixel data end while it
  // decodes.
  for (std::string& note : pcx->notes()) notes.push_back(std::move(note));
  return {};
}

Result<std::unique_ptr<IndexedRows>> pcxRows(std::span<const std::uint8_t> file) {
  Result<PcxRows> rows = PcxRows::open(file);
  if (!rows) return rows.failure();
  return std::unique_ptr<IndexedRows>(std::make_unique<PcxIndexedRows>(std::move(*rows)));
}

// The notes parameter stays unnamed because this path adds none; a failure is its only message.
Status decodePngPicture(std::span<const std::uint8_t> file, PictureRows& rows, std::vector<std::string>&) {
  return decodeColourPngRows(file, rows);
}

Result<std::unique_ptr<IndexedRows>> pngRows(std::span<const std::uint8_t> file) {
  IndexedImage image;
  if (Status decoded = decodePng(file, image); !decoded) return decoded.failure();
  return std::unique_ptr<IndexedRows>(std::make_unique<WholeIndexedRows>(std::move(image)));
}

// An Aseprite file read as one picture: its first frame, drawn from the
// layers the editor shows.
Result<ColourPicture> asepriteFirstFrame(std::span<const std::uint8_t> file, std::vector<std::string>& notes) {
  const Result<AsepriteFile> ase = readAseprite(file);
  if (!ase) return ase.failure();
  const Result<std::vector<bool>> layers = chooseAsepriteLayers(*ase, {});
  if (!layers) return layers.failure();
  Result<ColourPicture> frame = drawAsepriteFrame(*ase, 0, *layers);
  // Noted only when the frame could be drawn. Of 3 frames the note says that the other 2 are left
  // out, of 2 frames that the other one is.
  if (frame && ase->frames.size() > 1) {
    const std::size_t others = ase->frames.size() - 1;
    notes.push_back("the first of its " + std::to_string(ase->frames.size()) + " frames is taken; " +
                    (others == 1 ? std::string("the other one is") : "the other " + std::to_string(others) + " are") +
                    " left out");
  }
  return frame;
}

Status decodeAseprite(std::span<const std::uint8_t> file, PictureRows& rows, std::vector<std::string>& notes) {
  const Result<ColourPicture> frame = asepriteFirstFrame(file, notes);
  if (!frame) return frame.failure();
  ColourPicture shape = *frame;
  // The shape goes out without pixels, which follow row by row from `frame`.
  shape.pixels.clear();
  if (Status taken = rows.shape(shape); !taken) return taken;
  // A pixel is one byte as a palette index and four as a colour, so a row 100 pixels wide takes
  // 100 or 400 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>(frame->width) * (frame->indexed ? 1 : 4);
  for (std::int32_t y = 0; y < frame->height; ++y) rows.row(y, frame->pixels.data() + static_cast<std::size_t>(y) * rowBytes);
  return {};
}

Result<std::unique_ptr<IndexedRows>> asepriteRows(std::span<const std::uint8_t> file) {
  std::vector<std::string> notes;
  const Result<ColourPicture> frame = asepriteFirstFrame(file, notes);
  if (!frame) return frame.failure();
  // A picture in direct colours has no indices to serve, so it is refused here although
  // decodeAseprite accepts it.
  if (!frame->indexed) {
    return Failure{"the Aseprite file is not indexed (set its colour mode to indexed, with at most 16 colours)"};
  }
  IndexedImage image;
  image.width = frame->width;
  image.height = frame->height;
  image.pixels = frame->pixels;
  for (std::size_t i = 0; i < 256; ++i) {
    // IndexedRows promises 6-bit components, so 255 becomes 63.
    for (std::size_t c = 0; c < 3; ++c) image.palette[3 * i + c] = frame->palette[i][c] >> 2;
  }
  return std::unique_ptr<IndexedRows>(std::make_unique<WholeIndexedRows>(std::move(image), std::move(notes)));
}

// The formats this build reads, for a refusal: "PNG or PCX".
std::string formatList() {
  std::vector<std::string_view> names;
  for (const PictureFormat& format : PictureFormats) {
    if (format.supported()) names.push_back(format.name);
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Three names give "PNG, Aseprite or PCX", two are joined by " or " alone, and a single one
    // stands bare.
    list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
  }
  return list;
}

Failure notAPicture(const std::string& name) {
  return Failure{"'" + name + "' is not a picture the kit reads (" + formatList() + ")"};
}

}  // namespace

// pictureFormatOf takes the first match, so the order of the rows matters. The count 3 is repeated
// in the header's declaration and must change with it.
const PictureFormat PictureFormats[3] = {
    {"PNG", hasPngSignature, pngSupported, decodePngPicture, pngRows},
    {"Aseprite", hasAsepriteSignature, always, decodeAseprite, asepriteRows},
    {"PCX", isPcx, always, decodeColourPcx, pcxRows},
};

const PictureFormat* pictureFormatOf(std::span<const std::uint8_t> file) {
  for (const PictureFormat& format : PictureFormats) {
    if (format.recognise(file)) return &format;
  }
  return nullptr;
}

Status checkPictureHead(const std::string& name) {
  // The start of the file is enough to recognise a format; damage further on shows only when the
  // picture is decoded.
  const Result<Bytes> head = readRegularFile(name, 256, OverLimit::Cut);
  if (!head) return fileFailure("cannot read picture", name, head.failure());
  if (pictureFormatOf(*head) == nullptr) return notAPicture(name);
  return {};
}

Result<PictureReader> openPicture(const std::string& name) {
  Result<Bytes> read = readWholeFile(name, PictureFileLimit);
  if (!read) return fileFailure("cannot read picture", name, read.failure());
  PictureReader reader;
  reader.name_ = name;
  // The bytes must be in their final place before the rows are made, since the rows may refer to
  // them for as long as the reader lives, even after it is moved out of this function.
  reader.file_ = std::make_unique<Bytes>(std::move(*read));
  const PictureFormat* format = pictureFormatOf(*reader.file_);
  if (format == nullptr) return notAPicture(name);
  // Keeps a table row without an indexed reader from being called through a null pointer.
  if (format->indexedRows == nullptr) {
    return fileFailure("cannot read picture", name,
                       Failure{"a " + std::string(format->name) + " picture holds no palette indices"});
  }
  Result<std::unique_ptr<IndexedRows>> rows = format->indexedRows(*reader.file_);
  if (!rows) return fileFailure("cannot read picture", name, rows.failure());
  reader.rows_ = std::move(*rows);
  return reader;
}

// For a PCX picture the list can grow as rows are read, so it is complete only after the last one.
std::vector<std::string> PictureReader::notes() const {
  std::vector<std::string> notes;
  for (const std::string& note : rows_->notes()) notes.push_back("'" + name_ + "': " + note);
  return notes;
}

Status decodeColourPicture(const std::string& name, std::span<const std::uint8_t> file, PictureRows& rows,
                           std::vector<std::string>& notes) {
  const PictureFormat* format = pictureFormatOf(file);
  if (format == nullptr) return notAPicture(name);
  // Collected apart from the caller's list, so that a failed decode adds nothing to it and each
  // note gets the file's name.
  std::vector<std::string> found;
  if (Status decoded = format->decode(file, rows, found); !decoded) {
    return fileFailure("cannot read picture", name, decoded.failure());
  }
  for (std::string& note : found) notes.push_back("'" + name + "': " + std::move(note));
  return {};
}

Status readColourPicture(const std::string& name, PictureRows& rows, std::vector<std::string>& notes) {
  Result<Bytes> read = readRegularFile(name, PictureFileLimit);
  if (!read) return fileFailure("cannot read picture", name, read.failure());
  return decodeColourPicture(name, *read, rows, notes);
}

// Must come before any row, because it sets the row size and makes the room that row() copies
// into. A 640 by 480 picture takes 307200 bytes as indices and 1228800 as colours.
Status KeptRows::shape(const ColourPicture& shape) {
  picture_ = shape;
  rowBytes_ = static_cast<std::size_t>(shape.width) * (shape.indexed ? 1 : 4);
  picture_.pixels.resize(rowBytes_ * static_cast<std::size_t>(shape.height));
  return {};
}

// The place depends on y alone, not on the order of the calls. y is not checked, so it must lie
// within the height given to shape(), and `pixels` must hold a whole row.
void KeptRows::row(std::int32_t y, const std::uint8_t* pixels) {
  std::memcpy(picture_.pixels.data() + static_cast<std::size_t>(y) * rowBytes_, pixels, rowBytes_);
}

Result<ColourPicture> loadColourPicture(const std::string& name, std::vector<std::string>& notes) {
  ColourPicture picture;
  // The rows land in `picture` through `kept`; after a failure the partly filled picture is
  // dropped.
  KeptRows kept(picture);
  if (Status read = readColourPicture(name, kept, notes); !read) return read.failure();
  return picture;
}

}  // namespace kit
