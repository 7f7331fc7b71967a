/*
 * Turns the bytes of a Tiled map into a TiledMap, whichever form they come in. parseTiledMap
 * unwraps gzip, picks the XML or JSON reader by the first visible character, and the readers call
 * back into the helpers here to decode cells, lay out chunks, check ranges and load external
 * tilesets. Inside the readers trouble travels as a thrown Refusal, and parseTiledMap turns it
 * into a Failure at the edge. The budget of cells is kept per thread and has to be reset before a
 * reader runs. Tilesets leave sorted by first id, which tilesetOf depends on.
 */
#include "tilemap/tiled.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include <zlib.h>
#ifdef KIT_ZSTD
#include <zstd.h>
#endif

#include "common/base64.h"
#include "common/report.h"
#include "platform/platform.h"

namespace kit {

namespace tiled {

namespace {

std::vector<std::uint8_t> base64(const std::string& text, const std::string& layer) {
  std::optional<std::vector<std::uint8_t>> bytes = base64Decoded(text);
  if (!bytes) throw Refusal{"layer '" + layer + "': its data is not base64"};
  // The move takes the vector out of the optional; returning *bytes alone would copy it.
  return std::move(*bytes);
}

// Inflates zlib or gzip data into exactly `size` bytes: more is refused
// before it is made.
std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& packed, std::size_t size, const std::string& layer) {
  // One byte more than wanted, so that data which is too long shows itself: a layer of 100 cells
  // wants 400 bytes and gets room for 401.
  std::vector<std::uint8_t> out(size + 1);
  z_stream z{};
  // 15 is zlib's largest window; adding 32 makes it tell a zlib header from a gzip one by itself,
  // so both compressions share this function.
  if (inflateInit2(&z, 15 + 32) != Z_OK) throw Refusal{"layer '" + layer + "': cannot start zlib"};
  z.next_in = const_cast<Bytef*>(packed.data());
  // avail_in is narrower than size_t on 64-bit platforms, and a bare cast would wrap a huge length
  // to a small one.
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), UINT_MAX));
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH asks for everything in one call. Z_BUF_ERROR then means that the output filled up or
  // the input ran out before the stream ended.
  const int result = inflate(&z, Z_FINISH);
  const std::size_t made = out.size() - z.avail_out;
  inflateEnd(&z);
  // With 400 bytes wanted, a stream of 500 stops at 401 made with Z_BUF_ERROR and is reported as
  // "more"; one of 300 ends properly with 300 made and is reported as "fewer".
  if (result != Z_STREAM_END || made != size) {
    throw Refusal{"layer '" + layer + "': its compressed data " +
                  (result == Z_STREAM_END || result == Z_BUF_ERROR
                       ? "holds " + std::string(made > size ? "more" : "fewer") + " cells than the layer"
                       : std::string("is damaged"))};
  }
  // Drops the spare byte, which is unused once made equals size.
  out.resize(size);
  return out;
}

#ifdef KIT_ZSTD
// Decompresses zstd data into exactly `size` bytes, as inflated does.
std::vector<std::uint8_t> unzstd(const std::vector<std::uint8_t>& packed, std::size_t size, const std::string& layer) {
  // The spare byte serves as in inflated: filling it proves that there is too much data.
  std::vector<std::uint8_t> out(size + 1);
  ZSTD_DCtx* context = ZSTD_createDCtx();
  if (context == nullptr) throw Refusal{"layer '" + layer + "': cannot start zstd"};
  ZSTD_inBuffer in{packed.data(), packed.size(), 0};
  ZSTD_outBuffer made{out.data(), out.size(), 0};
  // Starts above zero so that empty input, which never enters the loop, is refused below as
  // damaged.
  std::size_t left = 1;
  // Frame after frame (Tiled writes one), until the input ends or the output is full.
  while (in.pos < in.size && made.pos < made.size) {
    // Returns 0 once a frame is complete and flushed, an error code, or else a hint that more
    // input is expected.
    left = ZSTD_decompressStream(context, &made, &in);
    if (ZSTD_isError(left)) break;
  }
  // Freed before the checks, since each of them may throw and nothing else would release the
  // context.
  ZSTD_freeDCtx(context);
  const std::string data = "layer '" + layer + "': its compressed data ";
  if (ZSTD_isError(left)) throw Refusal{data + "is damaged"};
  // Tested before left: an overlong frame is cut off when the buffer fills, so left is usually not
  // 0 then, and it would be called damaged instead of too long.
  if (made.pos > size) throw Refusal{data + "holds more cells than the layer"};
  if (left != 0) throw Refusal{data + "is damaged"};  // it ends inside a frame
  if (made.pos < size) throw Refusal{data + "holds fewer cells than the layer"};
  out.resize(size);
  return out;
}
#endif

}  // namespace

namespace {
// The cells still to be had by the map being read (one map a thread at a time).
thread_local std::int64_t cellsLeft = MostTiledCells;
}  // namespace

// Draws on a budget that parseTiledMap refills for each map. With 16777216 cells to start, a layer
// of 3000 x 3000 leaves 7777216, and a second one of that size is refused. Call it before
// allocating the cells, or the limit comes too late to spare the memory.
void takeCells(std::int64_t count, const std::string& layer) {
  // Comparing before subtracting keeps cellsLeft from going below zero.
  if (count > cellsLeft) {
    throw Refusal{"layer '" + layer + "': its " + std::to_string(count) + " cells make the map's layers hold more than " +
                  std::to_string(MostTiledCells) + " cells in all, the most the kit reads"};
  }
  cellsLeft -= count;
}

// Returns exactly `count` cells or throws. Ids keep their flag bits, so callers must mask with
// TiledGidBits before they look up a tileset.
std::vector<std::uint32_t> cellsOf(const std::string& encoding, const std::string& compression,
                                   const std::string& data, std::int64_t count, const std::string& layer) {
  std::vector<std::uint32_t> cells;
  if (encoding == "csv") {
    if (!compression.empty()) throw Refusal{"layer '" + layer + "': CSV data is never compressed"};
    const char* at = data.data();
    const char* end = data.data() + data.size();
    // Commas are skipped just like blanks, so a trailing comma or a line break after one adds no
    // cell: "1,2,", a new line and "3,4" give four cells.
    while (at < end) {
      while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t' || *at == ',')) ++at;
      if (at == end) break;
      std::uint32_t gid = 0;
      // Reading into an unsigned 32-bit number leaves room for the flags in the high bits. A
      // letter or a minus sign is an error here, and so is a value above 4294967295.
      const auto [next, error] = std::from_chars(at, end, gid);
      if (error != std::errc()) throw Refusal{"layer '" + layer + "': its CSV data holds what is not a tile id"};
      // Checked before the cell is added, so an overlong list stops at `count` instead of growing
      // the vector. A list that is too short is caught at the end of the function.
      if (std::ssize(cells) == count) throw Refusal{"layer '" + layer + "': its data holds more cells than the layer"};
      cells.push_back(gid);
      at = next;
    }
  } else if (encoding == "base64") {
    std::vector<std::uint8_t> bytes = base64(data, layer);
    // Each cell takes four bytes, whatever compression lies around them.
    const std::size_t size = static_cast<std::size_t>(count) * 4;
    if (compression == "zlib" || compression == "gzip") {
      bytes = inflated(bytes, size, layer);
    } else if (compression == "zstd") {
#ifdef KIT_ZSTD
      bytes = unzstd(bytes, size, layer);
#else
      throw Refusal{"layer '" + layer + "': its data is compressed with zstd, which this build does not read; save "
                    "the map with zlib, gzip or CSV in Tiled (Map Properties, Tile Layer Format)"};
#endif
    } else if (!compression.empty()) {
      throw Refusal{"layer '" + layer + "': unknown compression '" + compression + "'"};
    }
    // The decompressors have already insisted on this size, so this check matters for base64
    // without compression. It also keeps the loop below within the bytes.
    if (bytes.size() != size) {
      throw Refusal{"layer '" + layer + "': its data holds " + std::to_string(bytes.size() / 4) + " cells, the layer " +
                    std::to_string(count)};
    }
    for (std::size_t i = 0; i < size; i += 4) {
      // The lowest byte comes first: 05 00 00 80 gives 0x80000005, tile 5 with TiledFlipX. Each
      // byte is widened to unsigned before its shift, since a plain int would have its sign bit
      // hit by the shift of 24.
      cells.push_back(std::uint32_t{bytes[i]} | std::uint32_t{bytes[i + 1]} << 8 | std::uint32_t{bytes[i + 2]} << 16 |
                      std::uint32_t{bytes[i + 3]} << 24);
    }
  } else {
    throw Refusal{"layer '" + layer + "': unknown data encoding '" + encoding + "'"};
  }
  if (std::ssize(cells) != count) {
    throw Refusal{"layer '" + layer + "': its data holds " + std::to_string(cells.size()) + " cells, the layer " +
                  std::to_string(count)};
  }
  return cells;
}

// Finds the rectangle around all chunks, then copies each in row by row. Chunks of 16 x 16 at x
// -16 and 0, both at y 0, give a layer with x -16, width 32 and height 16; the first fills columns
// 0 to 15, the second 16 to 31. The caller sets layer.name beforehand, as the refusal quotes it.
void layOutChunks(TiledLayer& layer, const std::vector<Chunk>& chunks) {
  if (chunks.empty()) {
    layer.width = layer.height = 0;
    return;
  }
  // Starting from the opposite extremes lets the first chunk set all four edges. They are 64 bits
  // wide because a chunk's x plus its width may pass the 32-bit range.
  std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (const Chunk& c : chunks) {
    left = std::min<std::int64_t>(left, c.x);
    top = std::min<std::int64_t>(top, c.y);
    right = std::max<std::int64_t>(right, std::int64_t{c.x} + c.width);
    bottom = std::max<std::int64_t>(bottom, std::int64_t{c.y} + c.height);
  }
  // takeCells counts the cells within chunks, not the gaps between them: two small chunks far
  // apart hold few cells yet span a huge rectangle. The sides are tested first, so the product is
  // only formed from sides of at most 65536.
  if (right - left > MostTiledSide || bottom - top > MostTiledSide || (right - left) * (bottom - top) > MostTiledCells) {
    throw Refusal{"layer '" + layer.name + "': its chunks span " + std::to_string(right - left) + " x " +
                  std::to_string(bottom - top) + " cells, more than the kit reads"};
  }
  layer.x = static_cast<std::int32_t>(left);
  layer.y = static_cast<std::int32_t>(top);
  layer.width = static_cast<std::int32_t>(right - left);
  layer.height = static_cast<std::int32_t>(bottom - top);
  // Zero is the empty cell, so places that no chunk covers stay empty. Where chunks overlap, the
  // later one in the list wins.
  layer.cells.assign(static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height), 0);
  for (const Chunk& c : chunks) {
    for (std::int32_t y = 0; y < c.height; ++y) {
      // layer.y is the smallest c.y, so the difference is never negative and the conversion to
      // size_t keeps its value.
      const std::size_t row = static_cast<std::size_t>(c.y - layer.y + y) * static_cast<std::size_t>(layer.width);
      // Relies on c.cells holding width x height cells; the JSON reader obtains them with just
      // that count.
      std::copy_n(c.cells.begin() + static_cast<std::ptrdiff_t>(y) * c.width, c.width,
                  layer.cells.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(c.x - layer.x)));
    }
  }
}

// Takes 64 bits so that the range is checked before the value is narrowed. Both bounds are
// allowed, and `what` opens the message.
std::int32_t side(std::int64_t value, std::int32_t least, std::int32_t most, const std::string& what) {
  if (value < least || value > most) {
    throw Refusal{what + " is " + std::to_string(value) + "; it must be from " + std::to_string(least) + " to " +
                  std::to_string(most)};
  }
  return static_cast<std::int32_t>(value);
}

// Gives red, green and blue, or nothing when the text is no colour. "#80ff00ff" loses its hash and
// its alpha and becomes 255, 0, 255.
std::optional<std::array<std::uint8_t, 3>> colourOf(const std::string& text) {
  std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (digits.size() == 8) digits = digits.substr(2);  // #aarrggbb
  if (digits.size() != 6) return std::nullopt;
  std::array<std::uint8_t, 3> out{};
  for (int c = 0; c < 3; ++c) {
    // from_chars stops quietly at the first character that is no hex digit, so "fg" would pass as
    // 15 if the end were not checked too.
    const auto [end, error] = std::from_chars(digits.data() + 2 * c, digits.data() + 2 * c + 2, out[c], 16);
    if (error != std::errc() || end != digits.data() + 2 * c + 2) return std::nullopt;
  }
  return out;
}

TiledTileset externalTileset(const std::string& source, std::uint32_t firstGid, const TiledFiles& files) {
  const Result<Bytes> bytes = files(source);
  if (!bytes) throw Refusal{"tileset '" + source + "': " + bytes.reason()};
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Skips blanks and the bytes of a UTF-8 byte order mark, only to find the character that tells
  // the forms apart; the reader still gets the whole text.
  const std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (first == std::string_view::npos || (text[first] != '<' && text[first] != '{')) {
    throw Refusal{"tileset '" + source + "': not a Tiled tileset (.tsx in XML or .tsj in JSON)"};
  }
  TiledTileset t;
  try {
    t = text[first] == '<' ? parseXmlTileset(text) : parseJsonTileset(text);
  } catch (const Refusal& refusal) {
    // The reader does not know its file's name, so it is put in front here.
    throw Refusal{"tileset '" + source + "': " + refusal.text};
  }
  // Set after parsing, because the assignment above replaces the whole tileset. The first id comes
  // from the map, as it differs from map to map.
  t.source = source;
  t.firstGid = firstGid;
  // The tileset names its picture relative to its own file: "../art/ground.png" in
  // "sets/ground.tsx" becomes "art/ground.png". An empty name must stay empty, as it marks a
  // collection of images.
  if (!t.image.empty()) t.image = nameOf((pathOf(source).parent_path() / pathOf(t.image)).lexically_normal());
  return t;
}

void checkOrientation(const std::string& orientation) {
  if (orientation != "orthogonal") {
    throw Refusal{"the map is " + (orientation.empty() ? std::string("of no orientation") : orientation) +
                  "; only orthogonal maps fit the Neo Geo's grid of tiles"};
  }
}

// Meant to run last, once all tilesets and layers are in the map.
void checkMap(TiledMap& map) {
  // Every text the map gives goes on into the set's map, code and page:
  // UTF-8, and a file's name without a NUL, which would end it early.
  const auto utf8 = [](const std::string& text, const std::string& what) {
    if (!isUtf8(text)) throw Refusal{what + " is not UTF-8 text"};
  };
  const auto fileName = [&](const std::string& name, const std::string& what) {
    utf8(name, what);
    if (name.find('\0') != std::string::npos) throw Refusal{what + " holds a NUL character"};
  };
  for (const TiledTileset& t : map.tilesets) {
    // Named by number, since the tileset's own name has not been checked yet.
    const std::string what = "tileset " + std::to_string(t.firstGid);
    fileName(t.source, what + "'s file");
    fileName(t.image, what + "'s picture");
    utf8(t.name, what + "'s name");
  }
  for (const TiledLayer& layer : map.layers) {
    // Checked first, because the messages about the layer's objects quote this name.
    utf8(layer.name, "a layer's name");
    const std::string where = "layer '" + layer.name + "': ";
    for (std::size_t i = 0; i < layer.objects.size(); ++i) {
      const TiledObject& o = layer.objects[i];
      const std::string what = where + "object " + std::to_string(i + 1);
      utf8(o.name, what + "'s name");
      utf8(o.type, what + "'s type");
      for (const TiledProperty& p : o.properties) {
        utf8(p.name, what + "'s property name");
        if (p.text) utf8(p.value, what + "'s property '" + terminalText(p.name) + "'");
      }
    }
  }
  // tilesetOf keeps the last tileset whose first id is not above the one sought, which gives the
  // right one only in ascending order.
  std::sort(map.tilesets.begin(), map.tilesets.end(),
            [](const TiledTileset& a, const TiledTileset& b) { return a.firstGid < b.firstGid; });
}

// The frames are pairs of tile and milliseconds, with tiles numbered from 0 within the tileset.
// Set t.tileCount before calling, since it bounds the ids: with 64 tiles, 0 to 63 pass.
void addAnimation(TiledTileset& t, std::int64_t tile, const std::vector<std::pair<std::int64_t, std::int64_t>>& frames,
                  const std::string& where) {
  if (frames.empty()) return;
  // A count of 0 means that the tileset gave none, so a broad bound stands in for it.
  const std::int64_t tiles = t.tileCount > 0 ? t.tileCount : std::int64_t{1} << 24;
  const std::string at = where + "tile " + std::to_string(tile) + ": ";
  if (tile < 0 || tile >= tiles) throw Refusal{at + "no such tile"};
  if (frames.size() > 256) throw Refusal{at + "an animation of more than 256 frames"};
  std::vector<TiledFrame> out;
  for (const auto& [id, ms] : frames) {
    if (id < 0 || id >= tiles) throw Refusal{at + "its animation shows tile " + std::to_string(id) + ", which is none"};
    // The limit is one hour; it also keeps the value well within the 32 bits it is stored in.
    if (ms < 0 || ms > 3600000) throw Refusal{at + "a frame of its animation lasts " + std::to_string(ms) + " ms"};
    out.push_back({static_cast<std::uint32_t>(id), static_cast<std::int32_t>(ms)});
  }
  // A second animation for the same tile replaces the first.
  t.animations[static_cast<std::uint32_t>(tile)] = std::move(out);
}

}  // namespace tiled

bool tiledZstdSupported() {
#ifdef KIT_ZSTD
  return true;
#else
  return false;
#endif
}

namespace {

// A map saved compressed (.tmx.gz, as Tiled's own examples are): its text,
// at most `limit` bytes of it.
Result<Bytes> gunzipped(std::span<const std::uint8_t> packed, std::size_t limit) {
  Bytes out;
  z_stream z{};
  // Adding 16 accepts gzip alone, unlike inflated, which also takes zlib.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return Failure{"cannot start zlib"};
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), UINT_MAX));
  int result = Z_OK;
  while (result == Z_OK) {
    // Reached only while the stream has not ended, so there is more to come and no room left for
    // it.
    if (out.size() >= limit) {
      inflateEnd(&z);
      return Failure{"holds more than " + std::to_string(limit >> 20) + " MiB of text"};
    }
    const std::size_t made = out.size();
    // The size of the text is not known ahead, so the buffer starts at 64 KiB and doubles up to
    // the limit: 65536, 131072, 262144 and so on.
    out.resize(std::min(limit, std::max<std::size_t>(made * 2, 1 << 16)));
    // Set anew each round, since resize may have moved the buffer.
    z.next_out = out.data() + made;
    z.avail_out = static_cast<uInt>(out.size() - made);
    result = inflate(&z, Z_NO_FLUSH);
    // Cuts the buffer to what was written. If the input ends too early, the next round can make no
    // progress, gets Z_BUF_ERROR and leaves the loop as damaged.
    out.resize(out.size() - z.avail_out);
  }
  inflateEnd(&z);
  if (result != Z_STREAM_END) return Failure{"its gzip compression is damaged"};
  return out;
}

}  // namespace

Result<TiledMap> parseTiledMap(std::span<const std::uint8_t> file, const TiledFiles& files) {
  if (file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B) {
    const Result<Bytes> text = gunzipped(file, std::size_t{256} << 20);
    if (!text) return Failure{"a map compressed with gzip: " + text.reason()};
    // Refused before the call below, so that call never unpacks again and the limit on the text
    // holds for the whole map.
    if (text->size() >= 2 && (*text)[0] == 0x1F && (*text)[1] == 0x8B) return Failure{"compressed twice with gzip"};
    return parseTiledMap(*text, files);
  }
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  const std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  // The budget outlives a call, so without this reset a second map on the same thread would start
  // with what the first one left.
  tiled::cellsLeft = MostTiledCells;
  try {
    if (first != std::string_view::npos && text[first] == '<') {
      if (!tiledXmlSupported()) return Failure{"this build reads no XML: save the map as JSON (.tmj) in Tiled"};
      return tiled::parseXmlMap(text, files);
    }
    if (first != std::string_view::npos && text[first] == '{') return tiled::parseJsonMap(text, files);
    // Also reached by a file that is empty or holds nothing but blanks.
    return Failure{"not a Tiled map (.tmx in XML or .tmj in JSON)"};
  } catch (const Refusal& refusal) {
    return Failure{refusal.text};
  }
}

Result<TiledMap> readTiledMap(const std::string& name) {
  const Result<Bytes> bytes = readRegularFile(name, std::uint64_t{256} << 20);
  if (!bytes) return fileFailure("cannot read map", name, bytes.failure());
  const std::filesystem::path folder = pathOf(name).parent_path();
  // The reader of other files holds `folder` by reference, so it must not be kept beyond this
  // call.
  Result<TiledMap> map = parseTiledMap(*bytes, [&](const std::string& other) -> Result<Bytes> {
    const std::string path = nameOf(folder / pathOf(other));
    Result<Bytes> read = readRegularFile(path, std::uint64_t{64} << 20);
    if (!read) return fileFailure("cannot read", path, read.failure());
    return read;
  });
  if (!map) return Failure{"'" + name + "': " + map.reason()};
  return map;
}

// Returns null for an id below every first id, such as 0, the empty cell. With first ids 1 and
// 101, id 100 gives the first tileset and 150 the second, as its tile 49. The tileset's tile count
// is not consulted, so an id past the last tile still gives the last tileset.
const TiledTileset* tilesetOf(const TiledMap& map, std::uint32_t gid) {
  const TiledTileset* found = nullptr;
  for (const TiledTileset& t : map.tilesets) {
    // No early exit: later tilesets have higher first ids, so the last match is the nearest.
    if (t.firstGid <= gid) found = &t;
  }
  return found;
}

}  // namespace kit
