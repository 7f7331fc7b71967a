/*
 * Builds an Aseprite file in memory from a plain description, so tests can make both ordinary and
 * deliberately odd inputs. The small put functions append little-endian values to a byte vector,
 * and chunk wraps a finished body in its size and type. writeAseprite collects a frame's chunks
 * first, then writes the frame header that needs their size and number, and fills in the file size
 * last. Values are taken from the description unchecked, so it is the caller who keeps them
 * consistent.
 */
#include "support/aseprite_writer.h"

#include <zlib.h>

namespace testkit {

namespace {

void put8(AseBytes& b, int v) { b.push_back(static_cast<std::uint8_t>(v)); }
// Keeps the low 16 bits, low byte first; a negative value comes out in two's complement, so -3
// becomes FD FF.
void put16(AseBytes& b, int v) {
  put8(b, v & 0xFF);
  put8(b, (v >> 8) & 0xFF);
}
void put32(AseBytes& b, std::uint32_t v) {
  put16(b, static_cast<int>(v & 0xFFFF));
  put16(b, static_cast<int>(v >> 16));
}
void putText(AseBytes& b, const std::string& s) {
  put16(b, static_cast<int>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
void zeros(AseBytes& b, int n) { b.insert(b.end(), static_cast<std::size_t>(n), 0); }

void chunk(AseBytes& frame, int type, const AseBytes& data) {
  // The size counts its own four bytes and the two of the type: a body of 8 bytes is stored as 14.
  put32(frame, static_cast<std::uint32_t>(data.size() + 6));
  put16(frame, type);
  frame.insert(frame.end(), data.begin(), data.end());
}

AseBytes deflated(const AseBytes& raw) {
  // compressBound gives the largest size the result can need. compress2 then replaces size with
  // the real length, to which the buffer is cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  AseBytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
  out.resize(size);
  return out;
}

}  // namespace

AseBytes writeAseprite(const AseFile& file) {
  AseBytes out;
  put32(out, 0);  // the file's size, filled in at the end
  put16(out, 0xA5E0);
  put16(out, static_cast<int>(file.frames.size()));
  put16(out, file.width);
  put16(out, file.height);
  put16(out, file.depth);
  put32(out, file.flags);
  put16(out, 100);
  zeros(out, 8);
  put8(out, file.transparentIndex);
  zeros(out, 3);
  put16(out, static_cast<int>(file.palette.size()));
  // Pads to the fixed 128 bytes. The fields so far take 34, so 94 zeros follow, and a field added
  // above shortens the padding by itself.
  zeros(out, 128 - static_cast<int>(out.size()));

  for (std::size_t f = 0; f < file.frames.size(); ++f) {
    AseBytes chunks;
    int count = 0;
    // Palette, layers, tags and slices belong to the whole file and go into the first frame, ahead
    // of its cels.
    if (f == 0) {
      if (!file.palette.empty()) {
        AseBytes p;
        put32(p, static_cast<std::uint32_t>(file.palette.size()));
        put32(p, 0);
        // First and last index are inclusive, so 16 colours give 0 and 15. The check for an empty
        // palette keeps size - 1 from wrapping round.
        put32(p, static_cast<std::uint32_t>(file.palette.size() - 1));
        zeros(p, 8);
        for (const auto& c : file.palette) {
          put16(p, 0);
          for (std::uint8_t v : c) put8(p, v);
        }
        chunk(chunks, 0x2019, p);
        ++count;
      }
      for (const AseLayer& layer : file.layers) {
        AseBytes l;
        // The flags add up: a visible background layer gets 1 + 2 + 8 = 11.
        put16(l, (layer.visible ? 1 : 0) | 2 | (layer.background ? 8 : 0) | (layer.reference ? 64 : 0));
        put16(l, layer.type);
        put16(l, layer.childLevel);
        put16(l, 0);
        put16(l, 0);
        put16(l, layer.blendMode);
        put8(l, layer.opacity);
        zeros(l, 3);
        putText(l, layer.name);
        if (layer.type == 2) put32(l, 0);
        chunk(chunks, 0x2004, l);
        ++count;
      }
      if (!file.tags.empty()) {
        AseBytes t;
        put16(t, static_cast<int>(file.tags.size()));
        zeros(t, 8);
        for (const AseTag& tag : file.tags) {
          put16(t, tag.from);
          put16(t, tag.to);
          put8(t, tag.direction);
          put16(t, tag.repeat);
          zeros(t, 10);
          putText(t, tag.name);
        }
        chunk(chunks, 0x2018, t);
        ++count;
      }
      for (const AseSlice& slice : file.slices) {
        AseBytes s;
        put32(s, 1);
        // This flag announces the two pivot values at the end of the chunk, so both must depend on
        // the same condition.
        put32(s, slice.pivot ? 2 : 0);
        put32(s, 0);
        putText(s, slice.name);
        put32(s, static_cast<std::uint32_t>(slice.frame));
        put32(s, static_cast<std::uint32_t>(slice.x));
        put32(s, static_cast<std::uint32_t>(slice.y));
        put32(s, static_cast<std::uint32_t>(slice.width));
        put32(s, static_cast<std::uint32_t>(slice.height));
        if (slice.pivot) {
          put32(s, static_cast<std::uint32_t>(slice.pivotX));
          put32(s, static_cast<std::uint32_t>(slice.pivotY));
        }
        chunk(chunks, 0x2022, s);
        ++count;
      }
    }
    for (const AseCel& cel : file.frames[f]) {
      AseBytes c;
      put16(c, cel.layer);
      put16(c, cel.x & 0xFFFF);
      put16(c, cel.y & 0xFFFF);
      put8(c, cel.opacity);
      // The file's numbers differ from the enum's order, Linked being 1 and Compressed 2, so a
      // plain cast would swap the two.
      const int kind = cel.kind == AseCel::Raw ? 0 : cel.kind == AseCel::Linked ? 1 : cel.kind == AseCel::Compressed ? 2 : 3;
      put16(c, kind);
      put16(c, cel.z & 0xFFFF);
      zeros(c, 5);
      if (cel.kind == AseCel::Linked) {
        put16(c, cel.linkedFrame);
      } else {
        put16(c, cel.width);
        put16(c, cel.height);
        if (cel.kind == AseCel::Raw) {
          c.insert(c.end(), cel.pixels.begin(), cel.pixels.end());
        } else if (cel.kind == AseCel::Compressed) {
          AseBytes raw = cel.pixels;
          // Cuts the data or pads it with 7s, while width and height above stay as given. A 16x16
          // RGBA cel with claimedBytes 100 announces 1024 bytes but inflates to 100.
          if (cel.claimedBytes >= 0) raw.resize(static_cast<std::size_t>(cel.claimedBytes), 7);
          const AseBytes z = deflated(raw);
          c.insert(c.end(), z.begin(), z.end());
        } else {
          put16(c, 32);
          put32(c, 0x1FFFFFFF);
          put32(c, 0x20000000);
          put32(c, 0x40000000);
          put32(c, 0x80000000);
          zeros(c, 10);
          // A tilemap cel ignores pixels: it holds width x height tiles of four bytes, all zero.
          const AseBytes z = deflated(AseBytes(static_cast<std::size_t>(cel.width * cel.height * 4), 0));
          c.insert(c.end(), z.begin(), z.end());
        }
      }
      chunk(chunks, 0x2005, c);
      ++count;
    }
    AseBytes frame;
    // The frame's size includes the 16 bytes of this header.
    put32(frame, static_cast<std::uint32_t>(chunks.size() + 16));
    put16(frame, 0xF1FA);
    put16(frame, count);
    put16(frame, f < file.durations.size() ? file.durations[f] : 100);
    zeros(frame, 2);
    put32(frame, static_cast<std::uint32_t>(count));
    out.insert(out.end(), frame.begin(), frame.end());
    out.insert(out.end(), chunks.begin(), chunks.end());
  }
  // Only now is the total known; it replaces the four zero bytes at the start, low byte first.
  const std::uint32_t size = static_cast<std::uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  return out;
}

}  // namespace testkit
