/*
 * Draws the assets of a graphics map into one RGBA picture, using tiles from the set's ROMs.
 * drawGraphicsSet calls draw, which parses the map, picks the assets, loads palettes and ROMs into
 * a SetFiles, measures each asset with extent and stacks them vertically. A Painter then decodes
 * every map word to a tile, and its palette turns colour numbers into pixels. The picture must
 * have its final size before the Painter runs, since pixel positions depend on its width. Helpers
 * report trouble by throwing Failed, which becomes a Result at the outer call.
 */
#include "tools/romview/draw_set.h"

#include <algorithm>
#include <filesystem>

#include "common/files.h"
#include "convert/graphics_map.h"
#include "convert/tile_flips.h"
#include "formats/colour_word.h"
#include "formats/fix_tile.h"
#include "formats/map_words.h"
#include "formats/palette.h"
#include "formats/sprite_tile.h"
#include "picture/indexed_image.h"
#include "platform/platform.h"

namespace kit {

namespace {

// Thrown inside this file's helpers and caught in drawGraphicsSet, so deep drawing loops need no
// status to pass upward.
struct Failed {
  std::string text;
};

// The palettes lie end to end: colour c of palette p is word p * 16 + c, so colour 5 of palette 3
// is word 53. The ROM images stay empty when no asset drawn needs them.
struct SetFiles {
  std::vector<ColourWord> palettes;  // 16 words each
  std::size_t paletteCount = 0;
  Bytes c1, c2, s1;
};

Bytes readFile(const std::filesystem::path& root, const std::string& name, const char* what,
               std::vector<std::string>& named) {
  const std::string path = nameOf(root / pathOf(name));
  // The path is recorded so that the caller can later refuse to write its output over a file the
  // set was read from.
  named.push_back(path);
  Result<Bytes> read = readRegularFile(path, RomImageLimit);
  if (!read) throw Failed{fileFailure(std::string("cannot read ") + what, path, read.failure()).text};
  return std::move(*read);
}

// Keeps references only, so the files and the picture must outlive it.
class Painter {
 public:
  Painter(const SetFiles& files, DrawnSet& out) : files_(files), out_(out) {}

  // Colour numbers through a palette onto the picture.
  void paint(const std::uint8_t* block, int side, std::int64_t x0, std::int64_t y0, std::size_t palette) {
    // Checked before the pointer is formed, as the palette number comes from a map word and may
    // exceed what the file holds.
    if (palette >= files_.paletteCount) {
      throw Failed{"the map uses palette " + std::to_string(palette) + "; the palette file holds " +
                   std::to_string(files_.paletteCount)};
    }
    const ColourWord* words = &files_.palettes[palette * 16];
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::uint8_t c = block[y * side + x];
        // Colour 0 leaves the pixel as it was: transparent, or whatever an earlier tile painted
        // there.
        if (c == 0) continue;
        const std::array<std::uint8_t, 3> rgb = rgb8Of(words[c]);
        // In a picture 32 wide, a block at (16, 0) puts its pixel (1, 2) at 2 * 32 + 17 = 81,
        // which is byte 324 of rgba.
        const std::size_t at = static_cast<std::size_t>(y0 + y) * out_.width + static_cast<std::size_t>(x0 + x);
        std::uint8_t* pixel = &out_.rgba[4 * at];
        pixel[0] = rgb[0];
        pixel[1] = rgb[1];
        pixel[2] = rgb[2];
        pixel[3] = 255;
      }
    }
  }

  void sprite(const SpriteAssetMap& asset, std::int64_t top) {
    // Counted from c1 alone; draw has already refused a pair whose sizes differ, so the bound
    // holds for c2 too.
    const std::size_t tiles = files_.c1.size() / SpriteSliceBytes;
    std::uint8_t block[SpriteBlockBytes], mirrored[SpriteBlockBytes];
    for (const SpriteFrameMap& frame : asset.frames) {
      std::vector<std::array<std::int32_t, 2>> places = frame.phases;
      // A frame without phases is drawn once, at its own place; one with phases is drawn at each
      // phase's place instead.
      if (places.empty()) places.push_back({frame.x, frame.y});
      for (std::size_t k = 0; k < places.size(); ++k) {
        for (std::size_t s = 0; s < frame.strips.size(); ++s) {
          for (std::size_t r = 0; r < frame.strips[s].size(); ++r) {
            const SpriteEntry e = spriteEntryOf(frame.strips[s][r][0], frame.strips[s][r][1]);
            std::uint32_t tile = e.tile;
            // An auto-animated tile has its low bits replaced by the phase number. With 4 phases,
            // tile 0x105 in phase 2 becomes 0x104 | 2 = 0x106.
            if (e.autoAnimation) tile = (tile & ~std::uint32_t(e.autoAnimation - 1)) | static_cast<std::uint32_t>(k);
            if (tile >= tiles) {
              throw Failed{"sprite '" + asset.name + "' uses tile " + std::to_string(tile) +
                           "; the sprite ROM pair holds " + std::to_string(tiles)};
            }
            decodeSpriteTile(&files_.c1[tile * SpriteSliceBytes], &files_.c2[tile * SpriteSliceBytes], block);
            mirrorBlock(block, mirrored, SpriteTileSide, e.horizontalFlip, e.verticalFlip);
            // Strips are columns, so s moves right and r moves down, one tile side each.
            paint(mirrored, SpriteTileSide, places[k][0] + static_cast<std::int64_t>(s) * SpriteTileSide,
                  top + places[k][1] + static_cast<std::int64_t>(r) * SpriteTileSide, e.palette);
          }
        }
      }
    }
  }

  void fix(const FixAssetMap& asset, std::int64_t top) {
    const std::size_t tiles = files_.s1.size() / FixTileBytes;
    std::uint8_t block[FixBlockBytes];
    for (const FixCellMap& cell : asset.cells) {
      for (std::size_t r = 0; r < cell.words.size(); ++r) {
        for (std::size_t c = 0; c < cell.words[r].size(); ++c) {
          const FixEntry e = fixEntryOf(cell.words[r][c]);
          const std::size_t tile = e.tile;
          // Tested before decoding, so that a word naming a tile past the ROM's end gives a
          // message and not a read out of bounds.
          if (tile >= tiles) {
            throw Failed{"fix '" + asset.name + "' uses tile " + std::to_string(tile) + "; the fix ROM holds " +
                         std::to_string(tiles)};
          }
          decodeFixTile(&files_.s1[tile * FixTileBytes], block);
          paint(block, FixTileSide, cell.x + static_cast<std::int64_t>(c) * FixTileSide,
                top + cell.y + static_cast<std::int64_t>(r) * FixTileSide, static_cast<std::size_t>(e.palette));
        }
      }
    }
  }

 private:
  const SetFiles& files_;
  DrawnSet& out_;
};

// The size of an asset's picture: where its frames (or cells) end.
std::array<std::int64_t, 2> extent(const SpriteAssetMap& a) {
  std::array<std::int64_t, 2> size{0, 0};
  for (const SpriteFrameMap& f : a.frames) {
    std::vector<std::array<std::int32_t, 2>> places = f.phases;
    // The frame's own place counts beside its phases, so a frame without phases still has a size.
    // Two strips of three tiles at (32, 0) reach to 64 by 48.
    places.push_back({f.x, f.y});
    std::int64_t height = 0;
    for (const auto& strip : f.strips) height = std::max<std::int64_t>(height, std::ssize(strip) * SpriteTileSide);
    for (const auto& p : places) {
      size[0] = std::max<std::int64_t>(size[0], p[0] + std::ssize(f.strips) * SpriteTileSide);
      size[1] = std::max<std::int64_t>(size[1], p[1] + height);
    }
  }
  return size;
}

std::array<std::int64_t, 2> extent(const FixAssetMap& a) {
  std::array<std::int64_t, 2> size{0, 0};
  for (const FixCellMap& c : a.cells) {
    std::int64_t width = 0;
    // Rows may differ in length; the widest decides.
    for (const auto& row : c.words) width = std::max<std::int64_t>(width, std::ssize(row) * FixTileSide);
    size[0] = std::max<std::int64_t>(size[0], c.x + width);
    size[1] = std::max<std::int64_t>(size[1], c.y + std::ssize(c.words) * FixTileSide);
  }
  return size;
}

DrawnSet draw(const std::string& mapName, const std::string& only) {
  Result<Bytes> text = readRegularFile(mapName, PictureFileLimit);
  if (!text) throw Failed{fileFailure("cannot read map", mapName, text.failure()).text};
  Result<GraphicsMap> parsed =
      parseGraphicsMap(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (!parsed) throw Failed{"'" + mapName + "': " + parsed.reason()};
  const GraphicsMap& map = *parsed;
  // The map's root is taken relative to the map's own folder, not the current one.
  const std::filesystem::path root = pathOf(mapName).parent_path() / pathOf(map.root);

  std::vector<const SpriteAssetMap*> sprites;
  std::vector<const FixAssetMap*> fixes;
  for (const SpriteAssetMap& a : map.sprites) {
    if (only.empty() || a.name == only) sprites.push_back(&a);
  }
  for (const FixAssetMap& a : map.fixes) {
    if (only.empty() || a.name == only) fixes.push_back(&a);
  }
  if (sprites.empty() && fixes.empty()) {
    throw Failed{only.empty() ? "'" + mapName + "' maps no asset" : "'" + mapName + "' has no asset '" + only + "'"};
  }

  SetFiles files;
  std::vector<std::string> read = {mapName};
  // The pictures the set was built from are the artist's work: a drawing may
  // never replace one, so they count among the set's files, drawn or not.
  for (const SpriteAssetMap& a : map.sprites) read.push_back(nameOf(root / pathOf(a.picture)));
  for (const FixAssetMap& a : map.fixes) read.push_back(nameOf(root / pathOf(a.picture)));
  const Bytes palettes = readFile(root, map.palettes, "palettes", read);
  // Rounds down, so bytes after the last whole palette are ignored and each slice below is exactly
  // one palette long.
  files.paletteCount = palettes.size() / PaletteFileBytes;
  for (std::size_t p = 0; p < files.paletteCount; ++p) {
    const PaletteTable table =
        *paletteFromFileBytes(std::span(palettes).subspan(p * PaletteFileBytes, PaletteFileBytes));
    files.palettes.insert(files.palettes.end(), table.begin(), table.end());
  }
  // ROMs are read only for the kinds of asset drawn: a fix asset alone does not need the sprite
  // ROMs to exist.
  if (!sprites.empty()) {
    files.c1 = readFile(root, map.c1, "sprite ROM", read);
    files.c2 = readFile(root, map.c2, "sprite ROM", read);
    if (files.c1.size() != files.c2.size()) throw Failed{"the two images of the sprite ROM pair differ in size"};
  }
  if (!fixes.empty()) files.s1 = readFile(root, map.s1, "fix ROM", read);

  // The assets one below the other.
  std::vector<std::int64_t> tops;
  std::int64_t width = 0, height = 0;
  for (const SpriteAssetMap* a : sprites) {
    const auto size = extent(*a);
    tops.push_back(height);
    width = std::max(width, size[0]);
    height += size[1];
  }
  for (const FixAssetMap* a : fixes) {
    const auto size = extent(*a);
    tops.push_back(height);
    width = std::max(width, size[0]);
    height += size[1];
  }
  if (width == 0 || height == 0) throw Failed{"the assets drawn are empty"};
  // Comes before the narrowing to 32 bits and the allocation, so an oversized map costs no memory.
  if (width * height > MaxPicturePixels) throw Failed{tooLargeReason(width, height, MaxPicturePixels)};
  DrawnSet out;
  out.files = std::move(read);
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  // All zero means alpha 0, so whatever no tile paints stays transparent.
  out.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
  Painter painter(files, out);
  // Runs on through both loops, which must keep the order in which tops was filled: sprites first,
  // then fixes.
  std::size_t next = 0;
  for (const SpriteAssetMap* a : sprites) painter.sprite(*a, tops[next++]);
  for (const FixAssetMap* a : fixes) painter.fix(*a, tops[next++]);
  return out;
}

}  // namespace

// Only Failed is turned into a Failure here; other exceptions pass through to the caller.
Result<DrawnSet> drawGraphicsSet(const std::string& mapName, const std::string& asset) {
  try {
    return draw(mapName, asset);
  } catch (const Failed& failed) {
    return Failure{failed.text};
  }
}

}  // namespace kit
