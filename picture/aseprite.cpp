/*
 * Turns the bytes of an Aseprite file into layers, frames, cels, tags and slices, and draws chosen
 * layers of its frames as one picture or a sheet. Parsing records only where a cel's pixels lie in
 * a kept copy of the file; they are inflated when a frame is drawn, so a corrupt compressed cel
 * shows up as a failure of drawing, not of reading. A layer choice is a vector of flags parallel
 * to the file's layers, and the drawing functions index it by layer number, so it must come from
 * the same file. Frames of a sheet share one cache of inflated linked cels; a frame drawn alone
 * has none.
 */
#include "picture/aseprite.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <numeric>

namespace kit {

namespace {

constexpr std::size_t HeaderBytes = 128;
constexpr std::size_t FrameHeaderBytes = 16;
constexpr std::uint16_t FileMagic = 0xA5E0;
constexpr std::uint16_t FrameMagic = 0xF1FA;

// Little-endian reads inside [at, end): every read checks that its bytes are
// there, and a failed read leaves the reader failed, so a chunk's parser
// reads on and asks once at the end.
class Cursor {
 public:
  // Positions are offsets into the whole file, even when the range is a single chunk. `at` must
  // not lie past `end`, as the remaining length is an unsigned difference.
  Cursor(std::span<const std::uint8_t> file, std::size_t at, std::size_t end) : file_(file), at_(at), end_(end) {}
  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }
  // Gives 0 after a failed read, so a size taken from it never describes bytes beyond the failure.
  std::size_t left() const { return ok_ ? end_ - at_ : 0; }

  std::uint8_t byte() { return have(1) ? file_[at_++] : 0; }
  std::uint16_t word() {
    if (!have(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(file_[at_] | file_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  // Reinterprets the 16 bits as signed: 0xFFFF reads as -1, as a cel hanging off the left or top
  // edge needs.
  std::int16_t shortValue() { return static_cast<std::int16_t>(word()); }
  std::uint32_t dword() {
    if (!have(4)) return 0;
    std::uint32_t v = 0;
    // Starts at the highest byte, so that each step shifts the earlier ones up: bytes 10 01 00 00
    // (hex) give 0x0110, or 272.
    for (int i = 3; i >= 0; --i) v = v << 8 | file_[at_ + static_cast<std::size_t>(i)];
    at_ += 4;
    return v;
  }
  std::int32_t longValue() { return static_cast<std::int32_t>(dword()); }
  void skip(std::size_t n) {
    if (have(n)) at_ += n;
  }
  // A string is a 16-bit byte count followed by that many bytes, with no terminator.
  std::string text() {
    const std::size_t n = word();
    if (!have(n)) return {};
    std::string s(reinterpret_cast<const char*>(file_.data() + at_), n);
    at_ += n;
    return s;
  }

 private:
  // Compares with the bytes remaining instead of adding n to the position, which could wrap for a
  // large n. A failure sticks: a later, shorter read fails too, even if it would fit.
  bool have(std::size_t n) {
    if (!ok_ || end_ - at_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  std::span<const std::uint8_t> file_;
  std::size_t at_, end_;
  bool ok_ = true;
};

// Writes the low 16 bits as four digits, highest first, keeping leading zeros: 4 becomes 0x0004.
std::string hex4(unsigned v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 15];
  return s;
}

// The position in this table is the mode's number in the file, so the order must not change.
const char* const BlendModes[] = {"normal",      "multiply",    "screen",     "overlay",  "darken",
                                  "lighten",     "colour dodge", "colour burn", "hard light", "soft light",
                                  "difference",  "exclusion",   "hue",        "saturation", "colour",
                                  "luminosity",  "addition",    "subtract",   "divide"};

std::string blendName(int mode) {
  if (mode >= 0 && mode < static_cast<int>(std::size(BlendModes))) return BlendModes[mode];
  return "number " + std::to_string(mode);
}

// The parser sizes raw cels with this and celPixels its output buffer; both must use the same
// figure, or the copy of a raw cel would run past the bytes checked.
int bytesPerPixel(AsepriteMode mode) {
  switch (mode) {
    case AsepriteMode::Rgba:
      return 4;
    case AsepriteMode::Grayscale:
      return 2;
    case AsepriteMode::Indexed:
      return 1;
  }
  return 4;
}

// The parse of one file; a refusal is thrown as its reason and caught once.
class Parser {
 public:
  Parser(std::span<const std::uint8_t> file, std::int64_t maxPixels) : file_(file), maxPixels_(maxPixels) {}

  // Reads the header, then the frames in file order, and checks the tags last. The result is moved
  // out at the end, so a Parser serves for one call.
  AsepriteFile parse() {
    if (file_.size() < HeaderBytes) refuse("the file ends inside its 128-byte header");
    Cursor header(file_, 0, HeaderBytes);
    header.dword();  // the file's size: the bytes there are count instead
    if (header.word() != FileMagic) refuse("not an Aseprite file (no magic number 0xA5E0)");
    const int frames = header.word();
    out_.width = header.word();
    out_.height = header.word();
    const int depth = header.word();
    flags_ = header.dword();
    if (depth == 32) {
      out_.mode = AsepriteMode::Rgba;
    } else if (depth == 16) {
      out_.mode = AsepriteMode::Grayscale;
    } else if (depth == 8) {
      out_.mode = AsepriteMode::Indexed;
    } else {
      refuse("a colour depth of " + std::to_string(depth) + " bits (the editor writes 32, 16 or 8)");
    }
    // Read by its offset because the cursor has stopped at byte 18, after the flags.
    out_.transparentIndex = file_[28];
    if (out_.width == 0 || out_.height == 0) refuse("a canvas of " + size(out_.width, out_.height) + " pixels");
    // The product is taken in 64 bits: 65535 x 65535 is 4,294,836,225, too much for a 32-bit int.
    if (std::int64_t{out_.width} * out_.height > maxPixels_) {
      refuse(tooLargeReason(out_.width, out_.height, maxPixels_));
    }
    if (frames == 0) refuse("no frames");
    // Grayscale and RGBA files without a palette chunk: a grey ramp, as the
    // editor shows them.
    for (std::size_t i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      out_.palette[i] = {v, v, v, 255};
    }
    // Frames lie back to back, and each call returns where the next one starts.
    std::size_t at = HeaderBytes;
    for (int f = 0; f < frames; ++f) {
      at = frame(f, at);
    }
    // Frame numbers count from 0, so with 4 frames a tag may end at 3 but not at 4. The tag parser
    // has already refused a start after the end, so both ends are in range from here on.
    for (const AsepriteTag& tag : out_.tags) {
      if (tag.to >= frames) {
        refuse("the tag '" + tag.name + "' ends at frame " + std::to_string(tag.to) + ", and the file has " +
               std::to_string(frames) + " frames");
      }
    }
    // The cels' offsets count from the first byte of the file, so the copy has to be of the whole
    // file. With it, drawing no longer needs the caller's span.
    out_.bytes.assign(file_.begin(), file_.end());
    return std::move(out_);
  }

 private:
  [[noreturn]] void refuse(const std::string& why) const { throw Refusal{why}; }

  static std::string size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

  std::size_t frame(int f, std::size_t at) {
    const std::string where = "frame " + std::to_string(f);
    // The subtraction cannot wrap: `at` is either the header's size or the end of a frame already
    // checked to lie inside the file.
    if (file_.size() - at < FrameHeaderBytes) refuse(where + ": the file ends before it");
    Cursor head(file_, at, file_.size());
    const std::uint32_t bytes = head.dword();
    if (head.word() != FrameMagic) refuse(where + ": no frame magic number 0xF1FA at byte " + std::to_string(at));
    const std::uint16_t oldCount = head.word();
    AsepriteFrame frame;
    frame.durationMs = head.word();
    head.skip(2);
    const std::uint32_t newCount = head.dword();
    // The lower bound also makes each frame move the position on; a size of 0 would otherwise have
    // the same bytes read again as the next frame.
    if (bytes < FrameHeaderBytes || bytes > file_.size() - at) {
      refuse(where + ": it claims " + std::to_string(bytes) + " bytes, and the file holds " +
             std::to_string(file_.size() - at) + " from its start");
    }
    const std::size_t end = at + bytes;
    // The 32-bit count takes precedence; 0 there means that the older 16-bit field holds the
    // count.
    const std::uint32_t chunks = newCount != 0 ? newCount : oldCount;
    std::size_t next = at + FrameHeaderBytes;
    // Stops at the count or at the end of the frame, whichever comes first. Bytes left after the
    // last counted chunk are passed over, because the frame's own size decides where the next one
    // starts.
    for (std::uint32_t c = 0; c < chunks && next < end; ++c) {
      if (end - next < 6) refuse(where + ": a chunk header runs past the end of the frame");
      Cursor chunkHead(file_, next, end);
      const std::uint32_t chunkBytes = chunkHead.dword();
      const std::uint16_t type = chunkHead.word();
      // The size includes the 6 bytes of the chunk's header, so anything smaller is refused; this
      // also guarantees that the loop advances.
      if (chunkBytes < 6 || chunkBytes > end - next) {
        refuse(where + ": the chunk of type " + hex4(type) + " claims " + std::to_string(chunkBytes) +
               " bytes, more than its frame holds");
      }
      // The cursor ends with the chunk, so a parser cannot read into the next one. What it leaves
      // unread does not matter, as the step to the next chunk uses the claimed size.
      Cursor data(file_, next + 6, next + chunkBytes);
      chunk(f, type, data, frame, where);
      next += chunkBytes;
    }
    // Added only after its chunks are parsed: while frame f is being read, the list holds frames 0
    // to f - 1, which is what the lookup of linked cels relies on.
    out_.frames.push_back(std::move(frame));
    return end;
  }

  void chunk(int f, std::uint16_t type, Cursor& data, AsepriteFrame& frame, const std::string& where) {
    switch (type) {
      case 0x0004:
      case 0x0011:
        oldPalette(data, type == 0x0011, where);
        return;
      case 0x2004:
        layer(data, where);
        return;
      case 0x2005:
        cel(f, data, frame, where);
        return;
      case 0x2018:
        tags(data, where);
        return;
      case 0x2019:
        palette(data, where);
        return;
      case 0x2022:
        slice(data, where);
        return;
      default:
        return;  // colour profiles, user data, cel extras, tilesets: not needed
    }
  }

  // Called after a run of reads. The values read before it may be zeros standing in for absent
  // bytes, so a parser must call this before it relies on them.
  void check(const Cursor& data, const std::string& where, const char* what) const {
    if (!data.ok()) refuse(where + ": its " + what + " chunk ends early");
  }

  void layer(Cursor& data, const std::string& where) {
    AsepriteLayer layer;
    const std::uint16_t flags = data.word();
    layer.type = data.word();
    layer.childLevel = data.word();
    data.skip(4);  // default width and height
    layer.blendMode = data.word();
    const std::uint8_t opacity = data.byte();
    data.skip(3);
    layer.name = data.text();
    check(data, where, "layer");
    layer.visible = (flags & 1) != 0;
    layer.background = (flags & 8) != 0;
    layer.reference = (flags & 64) != 0;
    const bool group = layer.type == 1;
    // The header's flags say whether the opacity fields mean anything: bit 0 for ordinary layers,
    // bit 1 for groups. Without the bit the stored value is ignored and the layer counts as
    // opaque.
    const bool valid = group ? (flags_ & 2) != 0 : (flags_ & 1) != 0;
    layer.opacity = valid ? opacity : 255;
    // A group's blend mode is ignored along with its opacity; otherwise checkLayers could refuse a
    // group for a meaningless number.
    if (!valid && group) layer.blendMode = 0;
    // The parent is the nearest earlier layer one level up. With levels 0, 1, 1, 0 the second and
    // third layers get parent 0, and the last finds none. A parent's index is thus lower than its
    // child's, so walks up the tree end, and its path is complete before the child's is built from
    // it.
    for (int i = static_cast<int>(out_.layers.size()) - 1; i >= 0; --i) {
      if (out_.layers[static_cast<std::size_t>(i)].childLevel == layer.childLevel - 1) {
        layer.parent = i;
        break;
      }
    }
    layer.path = layer.parent >= 0 ? out_.layers[static_cast<std::size_t>(layer.parent)].path + "/" + layer.name
                                   : layer.name;
    out_.layers.push_back(std::move(layer));
  }

  void cel(int f, Cursor& data, AsepriteFrame& frame, const std::string& where) {
    AsepriteCel cel;
    cel.layer = data.word();
    cel.x = data.shortValue();
    cel.y = data.shortValue();
    cel.opacity = data.byte();
    const std::uint16_t type = data.word();
    cel.z = data.shortValue();
    data.skip(5);
    check(data, where, "cel");
    // The layer number indexes the layers read so far, so a cel must come after the chunk of its
    // layer. Later code uses the number without checking it again.
    if (cel.layer >= static_cast<int>(out_.layers.size())) {
      refuse(where + ": a cel of layer " + std::to_string(cel.layer) + ", and the file has " +
             std::to_string(out_.layers.size()) + " layers");
    }
    const std::string layerName = "layer '" + out_.layers[static_cast<std::size_t>(cel.layer)].path + "'";
    if (type == 1) {
      const int linked = data.word();
      check(data, where, "cel");
      // Only an earlier frame has its cels in the list already; this also rules out links in a
      // circle.
      if (linked >= f) {
        refuse(where + ", " + layerName + ": a cel linked to frame " + std::to_string(linked) +
               ", which does not come before it");
      }
      for (AsepriteCel& earlier : out_.frames[static_cast<std::size_t>(linked)].cels) {
        if (earlier.layer == cel.layer) {
          // Marked before the copy is made, so both cels carry the flag and drawing caches their
          // pixels. The copy also takes the earlier cel's position and opacity instead of those in
          // this chunk. A link to a link works the same way, as the earlier cel has been resolved
          // by then.
          earlier.linked = true;
          frame.cels.push_back(earlier);
          return;
        }
      }
      refuse(where + ", " + layerName + ": a cel linked to frame " + std::to_string(linked) +
             ", which has no cel of that layer");
    }
    if (type != 0 && type != 2 && type != 3) {
      refuse(where + ", " + layerName + ": a cel of an unknown kind (" + std::to_string(type) + ")");
    }
    cel.width = data.word();
    cel.height = data.word();
    check(data, where, "cel");
    cel.tilemap = type == 3;
    // A tilemap cel is recorded without its pixels being checked; drawing refuses it if its layer
    // is chosen, so a file with hidden tilemaps can still be read.
    if (cel.tilemap) {
      data.skip(28);  // bits per tile, the four masks, reserved
      check(data, where, "cel");
    } else if (std::int64_t{cel.width} * cel.height > maxPixels_) {
      refuse(where + ", " + layerName + ": a cel of " + size(cel.width, cel.height) + " pixels is too large");
    }
    // Kinds 2 and 3 hold a zlib stream, kind 0 plain pixels.
    cel.compressed = type != 0;
    cel.at = data.at();
    cel.size = data.left();
    if (type == 0) {
      // Plain pixels can be measured now: 16 x 8 in RGBA needs 512 bytes. Surplus bytes are cut
      // off and too few are refused, which lets celPixels copy without a check. The output of a
      // compressed cel is known only once it is inflated.
      const std::size_t needed =
          static_cast<std::size_t>(cel.width) * static_cast<std::size_t>(cel.height) * bytesPerPixel(out_.mode);
      if (cel.size < needed) {
        refuse(where + ", " + layerName + ": a cel of " + size(cel.width, cel.height) + " pixels holds " +
               std::to_string(cel.size) + " bytes, not " + std::to_string(needed));
      }
      cel.size = needed;
    }
    frame.cels.push_back(cel);
  }

  void palette(Cursor& data, const std::string& where) {
    const std::uint32_t size = data.dword();
    const std::uint32_t first = data.dword();
    const std::uint32_t last = data.dword();
    data.skip(8);
    check(data, where, "palette");
    if (first > last || last > 255) {
      refuse(where + ": a palette chunk of entries " + std::to_string(first) + " to " + std::to_string(last) +
             " (at most 0 to 255)");
    }
    // Only entries first to last change; the others keep the grey ramp or what an earlier chunk
    // put there. Since last is at most 255, the index stays inside the table.
    for (std::uint32_t i = first; i <= last; ++i) {
      const std::uint16_t flags = data.word();
      auto& entry = out_.palette[i];
      for (std::uint8_t& c : entry) c = data.byte();
      // An entry with this flag carries a name, which must be read past to reach the next entry.
      if (flags & 1) data.text();
    }
    check(data, where, "palette");
    out_.paletteSize = static_cast<int>(std::min<std::uint32_t>(size, 256));
    // Makes later old-style palette chunks of the file have no effect.
    newPalette_ = true;
  }

  // Each packet gives a number of entries to skip, a count, and that many colours. The running
  // index carries over between packets: skip 2, count 3, then skip 1 puts the next colour at entry
  // 6.
  void oldPalette(Cursor& data, bool sixBits, const std::string& where) {
    if (newPalette_) return;  // the new chunk, where there is one, holds the palette
    const int packets = data.word();
    int index = 0;
    for (int p = 0; p < packets; ++p) {
      index += data.byte();
      int count = data.byte();
      // A byte cannot hold 256, so 0 stands for a full table.
      if (count == 0) count = 256;
      for (int c = 0; c < count; ++c, ++index) {
        std::array<std::uint8_t, 4> rgba{};
        for (int k = 0; k < 3; ++k) {
          const std::uint8_t v = data.byte();
          // Widens 6 bits to 8 by repeating the top bits at the bottom, so that the full range is
          // reached: 63 becomes 255, 32 becomes 130 and 0 stays 0.
          rgba[static_cast<std::size_t>(k)] = sixBits ? static_cast<std::uint8_t>(v << 2 | v >> 4) : v;
        }
        rgba[3] = 255;
        // Colours past entry 255 are still read, to keep the cursor in step with the packets, but
        // not stored.
        if (index < 256) out_.palette[static_cast<std::size_t>(index)] = rgba;
      }
    }
    check(data, where, "old palette");
    out_.paletteSize = std::max(out_.paletteSize, std::min(index, 256));
  }

  void tags(Cursor& data, const std::string& where) {
    const int count = data.word();
    data.skip(8);
    for (int t = 0; t < count; ++t) {
      AsepriteTag tag;
      tag.from = data.word();
      tag.to = data.word();
      const int direction = data.byte();
      tag.repeat = data.word();
      data.skip(10);
      tag.name = data.text();
      // Checked inside the loop, so a large count in a short chunk stops at the first tag that is
      // cut off.
      check(data, where, "tags");
      if (tag.from > tag.to) {
        refuse(where + ": the tag '" + tag.name + "' runs from frame " + std::to_string(tag.from) + " back to " +
               std::to_string(tag.to));
      }
      // Must come before the cast, since asepritePlayOrder has cases for four directions only and
      // would return an empty order for another value.
      if (direction > 3) {
        refuse(where + ": the tag '" + tag.name + "' has an unknown direction (" + std::to_string(direction) + ")");
      }
      tag.direction = static_cast<TagDirection>(direction);
      out_.tags.push_back(std::move(tag));
    }
    check(data, where, "tags");
  }

  void slice(Cursor& data, const std::string& where) {
    AsepriteSlice slice;
    const std::uint32_t keys = data.dword();
    const std::uint32_t flags = data.dword();
    data.dword();
    slice.name = data.text();
    check(data, where, "slice");
    // A key is five 32-bit values, with four more under flag 1 and two more under flag 2: 20, 36,
    // 28 or 44 bytes.
    const std::size_t keyBytes = 20 + ((flags & 1) ? 16 : 0) + ((flags & 2) ? 8 : 0);
    // Dividing the bytes at hand avoids a product that could overflow, and bounds the loop and the
    // list of keys by the chunk's real size.
    if (keys > data.left() / keyBytes) refuse(where + ": the slice '" + slice.name + "' claims more keys than it holds");
    for (std::uint32_t k = 0; k < keys; ++k) {
      AsepriteSliceKey key;
      key.frame = data.dword();
      key.x = data.longValue();
      key.y = data.longValue();
      key.width = data.dword();
      key.height = data.dword();
      // These 16 bytes are not kept, but must be skipped to reach the pivot or the next key.
      if (flags & 1) data.skip(16);
      if (flags & 2) {
        key.hasPivot = true;
        key.pivotX = data.longValue();
        key.pivotY = data.longValue();
      }
      slice.keys.push_back(key);
    }
    check(data, where, "slice");
    out_.slices.push_back(std::move(slice));
  }

  std::span<const std::uint8_t> file_;
  std::int64_t maxPixels_;
  // The header's flags, kept because layer chunks need them to interpret their opacity.
  std::uint32_t flags_ = 0;
  bool newPalette_ = false;
  AsepriteFile out_;
};

// The editor's rounding product of two 8-bit values.
inline int mul(int a, int b) {
  // Divides by 255 with rounding, using shifts only: 128 and 128 give 64, and 255 leaves the other
  // value as it is, so full opacity changes nothing.
  const int t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// The normal blend of the source pixel over the backdrop, with an opacity.
inline void blendNormal(std::uint8_t* b, const std::uint8_t* s, int opacity) {
  // Over an empty backdrop the source colour is taken as it is; mixing would pull it towards a
  // colour that nobody sees.
  if (b[3] == 0) {
    b[0] = s[0];
    b[1] = s[1];
    b[2] = s[2];
    b[3] = static_cast<std::uint8_t>(mul(s[3], opacity));
    return;
  }
  if (s[3] == 0) return;
  const int sa = mul(s[3], opacity);
  // The resulting coverage is the sum of both alphas less their overlap: 128 over 255 gives 128 +
  // 255 - 128 = 255.
  const int ra = sa + b[3] - mul(b[3], sa);
  if (ra == 0) return;
  // Moves the backdrop towards the source by the source's share of the result. With 100 under 200,
  // sa 128 and ra 255, the step is 100 * 128 / 255 = 50, giving 150. The arithmetic is signed, as
  // the source may be darker.
  for (int c = 0; c < 3; ++c) b[c] = static_cast<std::uint8_t>(b[c] + (s[c] - b[c]) * sa / ra);
  b[3] = static_cast<std::uint8_t>(ra);
}

// The pixels of a cel, inflated if need be: exactly width x height pixels,
// or a reason.
Result<std::vector<std::uint8_t>> celPixels(const AsepriteFile& file, const AsepriteCel& cel, const std::string& where) {
  const std::size_t bytes =
      static_cast<std::size_t>(cel.width) * static_cast<std::size_t>(cel.height) * bytesPerPixel(file.mode);
  // Allocated before zlib is set up, so running out of memory here leaves no stream to release.
  std::vector<std::uint8_t> pixels(bytes);
  if (!cel.compressed) {
    // The parser has checked that a plain cel holds this many bytes. A cel without pixels skips
    // the copy, as its vector may have no storage to point to.
    if (bytes > 0) std::memcpy(pixels.data(), file.bytes.data() + cel.at, bytes);
    return pixels;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Failure{"out of memory"};
  const std::uint8_t* in = file.bytes.data() + cel.at;
  std::size_t inLeft = cel.size;
  std::size_t produced = 0;
  int status = Z_OK;
  std::uint8_t spill[64];
  // In pieces of at most 1 GiB, as zlib counts in 32 bits; output past the
  // cel's size goes to a small spill buffer, only to see that there is some.
  while (status == Z_OK) {
    const std::size_t inPiece = std::min<std::size_t>(inLeft, 1u << 30);
    z.next_in = const_cast<Bytef*>(in + (cel.size - inLeft));
    z.avail_in = static_cast<uInt>(inPiece);
    // Once all expected pixels are there, the stream may still have its end to process, so inflate
    // is called again with the spill buffer as room. A cel of zero pixels starts in this state.
    const bool full = produced == bytes;
    z.next_out = full ? spill : pixels.data() + produced;
    z.avail_out = static_cast<uInt>(full ? sizeof spill : std::min<std::size_t>(bytes - produced, 1u << 30));
    const uInt before = z.avail_out;
    const uInt inBefore = z.avail_in;
    status = inflate(&z, Z_NO_FLUSH);
    const std::size_t made = before - z.avail_out;
    inLeft -= inBefore - z.avail_in;
    if (full && made > 0) {
      status = Z_DATA_ERROR;
      produced += made;
      break;
    }
    produced += made;
    // Without this, a stream cut short could keep the loop running with neither input nor output
    // moving.
    if (status == Z_OK && made == 0 && inBefore == z.avail_in) status = Z_BUF_ERROR;  // no progress: input ended
  }
  inflateEnd(&z);
  // Both conditions count: a stream may end properly with too few pixels, or fill the buffer and
  // then break off before its end.
  if (status != Z_STREAM_END || produced != bytes) {
    return Failure{where + ": its compressed cel of " + std::to_string(cel.width) + " x " +
                   std::to_string(cel.height) + " pixels does not inflate to " + std::to_string(bytes) +
                   " bytes (corrupt or lying about its size)"};
  }
  return pixels;
}

// Refuses a chosen layer the drawing cannot draw as the editor does.
Status checkLayers(const AsepriteFile& file, const std::vector<bool>& chosen) {
  for (std::size_t i = 0; i < file.layers.size(); ++i) {
    if (!chosen[i]) continue;
    const AsepriteLayer& layer = file.layers[i];
    const std::string name = "layer '" + layer.path + "'";
    if (layer.type == 2) {
      return Failure{name + " is a tilemap layer, which the kit does not draw; flatten it to an image layer or hide it"};
    }
    if (layer.type != 0 && layer.type != 1) {
      return Failure{name + " is of an unknown kind (" + std::to_string(layer.type) + "); hide it"};
    }
    // Goes from the layer up through its groups, because a group's settings affect how the editor
    // shows everything inside it.
    for (int at = static_cast<int>(i); at >= 0; at = file.layers[static_cast<std::size_t>(at)].parent) {
      const AsepriteLayer& l = file.layers[static_cast<std::size_t>(at)];
      const std::string which = at == static_cast<int>(i) ? name : name + " is in group '" + l.path + "', which";
      if (l.blendMode != 0) {
        return Failure{which + " uses the blend mode " + blendName(l.blendMode) + "; set it to normal or hide it"};
      }
      // Cels are blended straight onto the canvas one by one, so there is no merged group picture
      // to which an opacity could apply. An ordinary layer's opacity is fine here, as drawFrame
      // works it into each cel.
      if (l.type == 1 && l.opacity != 255) {
        return Failure{which + " has an opacity of " + std::to_string(l.opacity) +
                       "; give the group full opacity or the kit would draw it otherwise than the editor"};
      }
      if (file.mode == AsepriteMode::Indexed && l.opacity != 255) {
        return Failure{which + " has an opacity of " + std::to_string(l.opacity) +
                       " in an indexed file, whose pixels are palette indices; give it full opacity"};
      }
    }
  }
  return {};
}

}  // namespace

// Tests two marks, both low byte first: the file's at byte 4 and the first frame's at byte 132.
// The length test covers every byte looked at. A match says nothing about the rest, which
// readAseprite checks.
bool hasAsepriteSignature(std::span<const std::uint8_t> file) {
  return file.size() >= HeaderBytes + 6 && file[4] == 0xE0 && file[5] == 0xA5 && file[HeaderBytes + 4] == 0xFA &&
         file[HeaderBytes + 5] == 0xF1;
}

// No refusal leaves this function as an exception: the parser's own and a lack of memory both come
// back as a Failure.
Result<AsepriteFile> readAseprite(std::span<const std::uint8_t> file, std::int64_t maxPixels) {
  try {
    return Parser(file, maxPixels).parse();
  } catch (const Refusal& refused) {
    return Failure{refused.text};
  } catch (const std::bad_alloc&) {
    return Failure{"out of memory"};
  }
}

// Without names, picks what the editor shows; with names, picks exactly those layers and ignores
// visibility. Groups are never marked, as only the layers inside them are drawn.
Result<std::vector<bool>> chooseAsepriteLayers(const AsepriteFile& file, const std::vector<std::string>& names) {
  const std::size_t count = file.layers.size();
  std::vector<bool> chosen(count, false);
  if (names.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      bool drawn = file.layers[i].type != 1 && !file.layers[i].reference;
      // A layer shows only if it and every group above it are visible; the walk stops at the first
      // hidden one.
      for (int at = static_cast<int>(i); drawn && at >= 0; at = file.layers[static_cast<std::size_t>(at)].parent) {
        // Tilemap layers are picked here like image layers, and checkLayers then refuses the
        // drawing with a reason instead of leaving them out silently.
        drawn = file.layers[static_cast<std::size_t>(at)].visible;
      }
      chosen[i] = drawn;
    }
    return chosen;
  }
  for (const std::string& name : names) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < count; ++i) {
      // Full paths are tried before bare names, so the top-level layer 'arm' can be named even if
      // 'body/arm' exists. If two layers have the same path, the later one is taken.
      if (file.layers[i].path == name) found = {i};
    }
    if (found.empty()) {
      for (std::size_t i = 0; i < count; ++i) {
        if (file.layers[i].name == name) found.push_back(i);
      }
    }
    if (found.empty()) {
      std::string all;
      for (const AsepriteLayer& layer : file.layers) all += (all.empty() ? "" : ", ") + layer.path;
      return Failure{"no layer '" + name + "' (the layers: " + all + ")"};
    }
    if (found.size() > 1) {
      std::string paths;
      for (std::size_t i : found) paths += (paths.empty() ? "" : ", ") + file.layers[i].path;
      return Failure{"the layer name '" + name + "' is ambiguous: " + paths + "; give its path"};
    }
    // A group named brings its image layers.
    for (std::size_t i = 0; i < count; ++i) {
      // Starting at the layer itself, this marks a named image layer as well as everything below a
      // named group at any depth, including hidden layers. Marks from earlier names stay.
      for (int at = static_cast<int>(i); at >= 0; at = file.layers[static_cast<std::size_t>(at)].parent) {
        if (static_cast<std::size_t>(at) == found[0]) {
          chosen[i] = file.layers[i].type != 1;
          break;
        }
      }
    }
  }
  return chosen;
}

namespace {

// The pixels of the cels that frames link to, inflated once for a whole
// sheet (a file may link a thousand frames to one large cel), up to a
// bound on the memory they take.
class CelCache {
 public:
  // The key is the offset of the pixel data, which linked copies share with the cel they were
  // copied from.
  const std::vector<std::uint8_t>* find(const AsepriteCel& cel) const {
    const auto found = cels_.find(cel.at);
    return found == cels_.end() ? nullptr : &found->second;
  }
  // The returned reference holds until a later call empties the cache, so use it up before keeping
  // another cel. Call this only after find has missed, or the same pixels would be counted twice.
  const std::vector<std::uint8_t>& keep(const AsepriteCel& cel, std::vector<std::uint8_t> pixels) {
    // Over the bound, everything is dropped rather than the oldest entry. A single cel larger than
    // the bound is still kept, since the caller needs its pixels.
    if (bytes_ + pixels.size() > MostBytes) {
      cels_.clear();
      bytes_ = 0;
    }
    bytes_ += pixels.size();
    return cels_[cel.at] = std::move(pixels);
  }

 private:
  static constexpr std::size_t MostBytes = std::size_t{512} << 20;
  std::map<std::size_t, std::vector<std::uint8_t>> cels_;
  std::size_t bytes_ = 0;
};

Result<ColourPicture> drawFrame(const AsepriteFile& file, int frame, const std::vector<bool>& layers, CelCache* cache);

}  // namespace

Result<ColourPicture> drawAsepriteFrame(const AsepriteFile& file, int frame, const std::vector<bool>& layers) {
  return drawFrame(file, frame, layers, nullptr);
}

namespace {

Result<ColourPicture> drawFrame(const AsepriteFile& file, int frame, const std::vector<bool>& layers, CelCache* cache) {
  if (Status fine = checkLayers(file, layers); !fine) return fine.failure();
  // The checked access throws std::out_of_range for a frame number the file does not have; callers
  // must pass a valid one.
  const AsepriteFrame& f = file.frames.at(static_cast<std::size_t>(frame));
  std::vector<const AsepriteCel*> cels;
  for (const AsepriteCel& cel : f.cels) {
    if (layers[static_cast<std::size_t>(cel.layer)]) cels.push_back(&cel);
  }
  // Cels are drawn from the bottom up by layer plus z, and a tie goes to the higher z on top. A
  // cel of layer 1 with z 1 ties with one of layer 2 with z 0 at 2, and is drawn after it.
  std::stable_sort(cels.begin(), cels.end(), [](const AsepriteCel* a, const AsepriteCel* b) {
    const int ka = a->layer + a->z, kb = b->layer + b->z;
    return ka != kb ? ka < kb : a->z < b->z;
  });

  ColourPicture picture;
  picture.width = file.width;
  picture.height = file.height;
  picture.indexed = file.mode == AsepriteMode::Indexed;
  const std::size_t canvas = static_cast<std::size_t>(file.width) * static_cast<std::size_t>(file.height);
  const std::uint8_t t = file.transparentIndex;
  // An indexed canvas starts as the file's transparent index; the others start with alpha 0, which
  // makes the first blend copy its source.
  picture.pixels.assign(canvas * (picture.indexed ? 1 : 4), picture.indexed ? t : 0);

  for (const AsepriteCel* cel : cels) {
    const AsepriteLayer& layer = file.layers[static_cast<std::size_t>(cel->layer)];
    const std::string where = "frame " + std::to_string(frame) + ", layer '" + layer.path + "'";
    // checkLayers looks at the layer's type only; this catches a tilemap cel that sits in another
    // type of layer.
    if (cel->tilemap) {
      return Failure{"layer '" + layer.path +
                     "' is a tilemap layer, which the kit does not draw; flatten it to an image layer or hide it"};
    }
    if (picture.indexed && cel->opacity != 255) {
      return Failure{where + ": a cel opacity of " + std::to_string(cel->opacity) +
                     " in an indexed file, whose pixels are palette indices; give it full opacity"};
    }
    const int opacity = mul(cel->opacity, layer.opacity);
    // Clips the cel to the canvas. At x = -3 with width 10 on a canvas 8 wide, columns 0 to 6 are
    // drawn, starting with the cel's column 3.
    const int x0 = std::max(0, cel->x), x1 = std::min(file.width, cel->x + cel->width);
    const int y0 = std::max(0, cel->y), y1 = std::min(file.height, cel->y + cel->height);
    if (x0 >= x1 || y0 >= y1) continue;  // wholly off the canvas: nothing of it shows
    const std::vector<std::uint8_t>* pixels = cache != nullptr && cel->linked ? cache->find(*cel) : nullptr;
    // Declared outside the branch because `pixels` may point into it, and it has to live until the
    // cel is drawn.
    Result<std::vector<std::uint8_t>> inflated = std::vector<std::uint8_t>{};
    if (pixels == nullptr) {
      inflated = celPixels(file, *cel, where);
      if (!inflated) return inflated.failure();
      pixels = cache != nullptr && cel->linked ? &cache->keep(*cel, std::move(*inflated)) : &*inflated;
    }
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::size_t from = static_cast<std::size_t>(y - cel->y) * static_cast<std::size_t>(cel->width) +
                                 static_cast<std::size_t>(x - cel->x);
        const std::size_t to = static_cast<std::size_t>(y) * static_cast<std::size_t>(file.width) +
                               static_cast<std::size_t>(x);
        switch (file.mode) {
          case AsepriteMode::Indexed: {
            const std::uint8_t p = (*pixels)[from];
            // On a background layer the transparent index is written as well and covers what lies
            // below it; elsewhere it leaves the canvas as it was.
            if (p != t || layer.background) picture.pixels[to] = p;
            break;
          }
          case AsepriteMode::Rgba:
            blendNormal(&picture.pixels[4 * to], &(*pixels)[4 * from], opacity);
            break;
          case AsepriteMode::Grayscale: {
            const std::uint8_t v = (*pixels)[2 * from];
            // A grayscale pixel is a value and an alpha; spreading the value over three channels
            // lets the same blend serve both modes.
            const std::uint8_t s[4] = {v, v, v, (*pixels)[2 * from + 1]};
            blendNormal(&picture.pixels[4 * to], s, opacity);
            break;
          }
        }
      }
    }
  }
  if (picture.indexed) {
    // Colour 0 is the hardware's transparent one: the file's transparent
    // index and index 0 trade places.
    for (std::uint8_t& p : picture.pixels) p = p == t ? 0 : p == 0 ? t : p;
    for (std::size_t i = 0; i < 256; ++i) {
      // Makes the same swap in the palette, so colours stay with their pixels. With t = 5, entry 0
      // takes the file's colour 5 and entry 5 its colour 0; with t = 0 nothing moves.
      const std::size_t from = i == 0 ? t : i == t ? 0 : i;
      picture.palette[i] = {file.palette[from][0], file.palette[from][1], file.palette[from][2]};
      picture.alpha[i] = file.palette[from][3];
    }
  }
  return picture;
}

}  // namespace

Result<ColourPicture> drawAsepriteSheet(const AsepriteFile& file, const std::vector<int>& frames,
                                        const std::vector<bool>& layers, SheetLayout layout, int multiple,
                                        std::int64_t maxPixels) {
  // Rounds the cell up to the next multiple: width 20 with multiple 16 gives 35 / 16 * 16 = 32.
  // `multiple` must be at least 1.
  const std::int64_t cellWidth = (std::int64_t{file.width} + multiple - 1) / multiple * multiple;
  const std::int64_t cellHeight = (std::int64_t{file.height} + multiple - 1) / multiple * multiple;
  if (cellWidth * cellHeight * static_cast<std::int64_t>(frames.size()) > maxPixels) {
    return Failure{std::to_string(frames.size()) + " frames of " + std::to_string(cellWidth) + " x " +
                   std::to_string(cellHeight) + " pixels are more than the kit holds (" + std::to_string(maxPixels) +
                   " pixels)"};
  }
  ColourPicture sheet;
  const std::int64_t count = static_cast<std::int64_t>(frames.size());
  const bool across = layout == SheetLayout::Across;
  sheet.width = static_cast<std::int32_t>(across ? cellWidth * count : cellWidth);
  sheet.height = static_cast<std::int32_t>(across ? cellHeight : cellHeight * count);
  sheet.indexed = file.mode == AsepriteMode::Indexed;
  const std::size_t bytes = sheet.indexed ? 1 : 4;
  // Zero is transparent in both forms, as index 0 after drawFrame's swap or as alpha 0, so the
  // padding to the right of and below each frame stays empty.
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * bytes, 0);
  CelCache cache;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Result<ColourPicture> frame = drawFrame(file, frames[i], layers, &cache);
    if (!frame) return frame.failure();
    // Taken from each frame in turn, but they are equal, as all come from the one palette of the
    // file.
    sheet.palette = frame->palette;
    sheet.alpha = frame->alpha;
    const std::size_t rowBytes = static_cast<std::size_t>(file.width) * bytes;
    const std::size_t left = across ? i * static_cast<std::size_t>(cellWidth) : 0;
    const std::size_t top = across ? 0 : i * static_cast<std::size_t>(cellHeight);
    for (std::int32_t y = 0; y < file.height; ++y) {
      // With cells 32 wide side by side, frame 2 starts at column 64. Rows are copied at the
      // frame's own width, not the cell's.
      const std::size_t to = ((top + static_cast<std::size_t>(y)) * static_cast<std::size_t>(sheet.width) + left) * bytes;
      std::copy_n(frame->pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes, sheet.pixels.data() + to);
    }
  }
  return sheet;
}

// Gives the frames of one pass through the tag, without applying its repeat count.
std::vector<int> asepritePlayOrder(const AsepriteTag& tag) {
  std::vector<int> order;
  const int a = tag.from, b = tag.to;
  switch (tag.direction) {
    case TagDirection::Forward:
      for (int f = a; f <= b; ++f) order.push_back(f);
      break;
    case TagDirection::Reverse:
      for (int f = b; f >= a; --f) order.push_back(f);
      break;
    case TagDirection::PingPong:
      for (int f = a; f <= b; ++f) order.push_back(f);
      // The way back leaves out both ends, so neither shows twice in a row when the pass is
      // looped: 2 to 5 gives 2 3 4 5 4 3. A tag of one frame gives just that frame.
      for (int f = b - 1; f > a; --f) order.push_back(f);
      break;
    case TagDirection::PingPongReverse:
      for (int f = b; f >= a; --f) order.push_back(f);
      // The mirror case: 2 to 5 gives 5 4 3 2 3 4.
      for (int f = a + 1; f < b; ++f) order.push_back(f);
      break;
  }
  return order;
}

}  // namespace kit
