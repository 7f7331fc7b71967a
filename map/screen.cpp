/*
 * Paints tiles and masks over a backdrop into a screen-sized RGB picture, and records for every
 * pixel what gave its colour and what was put over it last. Later calls cover earlier ones, so the
 * caller paints from back to front, the sprites before the fix layer. Swaps and the phase affect
 * only what is painted after they are set.
 */
#include "map/screen.h"

#include <algorithm>

#include "formats/tile_flips.h"
#include "formats/neogeo_machine.h"

namespace kit {

ScreenPainter::ScreenPainter(const SetFiles& set, ColourWord backdrop, ScreenPicture& out) : set_(set), out_(out) {
  out_.rgb.assign(std::size_t{ScreenWidth} * ScreenHeight * 3, 0);
  out_.source.assign(std::size_t{ScreenWidth} * ScreenHeight, 0);
  out_.top.assign(out_.source.size(), 0);
  // Entry 0 is the backdrop, which is what the zeros in source and top refer to.
  out_.what = {"the backdrop"};
  const auto rgb = mameRgbOf(backdrop);
  for (std::size_t p = 0; p < out_.source.size(); ++p) std::copy(rgb.begin(), rgb.end(), &out_.rgb[3 * p]);
  for (std::size_t p = 0; p < drawnWith_.size(); ++p) drawnWith_[p] = static_cast<std::uint32_t>(p);
}

void ScreenPainter::sprite(int x, int y, const MapEntry& e, const std::string& who) {
  std::uint32_t tile = e.tile;
  // The counter is cut to the tile's own phases: at counter 5, a tile of 4 phases shows phase 5 &
  // 3 = 1.
  if (e.autoAnimation) tile = (tile & ~std::uint32_t(e.autoAnimation - 1)) | (phase_ & (e.autoAnimation - 1));
  std::array<std::uint8_t, 256> decoded, mirrored;
  if (Status s = set_.decode(Layer::Sprite, who, tile, decoded.data()); !s) {
    // Only the first failure is kept; later tiles are still painted.
    if (status_) status_ = s;
    return;
  }
  mirrorBlock(decoded.data(), mirrored.data(), 16, e.horizontalFlip, e.verticalFlip);
  block(mirrored.data(), 16, x, y, e.palette, who, tile);
}

void ScreenPainter::fix(int column, int row, const MapEntry& e, const std::string& who) {
  // A cell that is not shown is left before its tile is decoded, so it cannot cause a failure.
  if (column < 0 || column >= FixColumns || row < FixFirstRow || row >= FixFirstRow + FixRows) return;
  std::array<std::uint8_t, 64> decoded;
  if (Status s = set_.decode(Layer::Fix, who, e.tile, decoded.data()); !s) {
    if (status_) status_ = s;
    return;
  }
  block(decoded.data(), 8, 8 * column, 8 * (row - FixFirstRow), e.palette, who, e.tile);
}

void ScreenPainter::block(const std::uint8_t* colours, int side, int x0, int y0, std::uint32_t palette,
                          const std::string& who, std::uint32_t tile) {
  const std::uint32_t shown = drawnWith_[palette & 0xFF];
  const std::array<ColourWord, 16> words = set_.palette(shown);
  // Each call adds one description that all its pixels share, naming the palette after any swap.
  const std::uint32_t what = describe(who + ": tile " + std::to_string(tile) + ", palette " + std::to_string(shown));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::uint8_t c = colours[y * side + x];
      if (c != 0) {
        plot(x0 + x, y0 + y, mameRgbOf(words[c]), what);
      } else {
        // Colour 0 changes neither the picture nor source, only top, so the tile can still be
        // named there.
        name(x0 + x, y0 + y, what);
      }
    }
  }
}

void ScreenPainter::mask(const std::uint8_t* mask, int side, int x0, int y0, ColourWord colour, const std::string& who) {
  const std::uint32_t what = describe(who);
  const auto rgb = mameRgbOf(colour);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Unlike a tile's colour 0, a 0 in the mask leaves no trace in top.
      if (mask[y * side + x] != 0) plot(x0 + x, y0 + y, rgb, what);
    }
  }
}

std::uint32_t ScreenPainter::describe(const std::string& what) {
  out_.what.push_back(what);
  return static_cast<std::uint32_t>(out_.what.size() - 1);
}

void ScreenPainter::plot(int x, int y, const std::array<std::uint8_t, 3>& rgb, std::uint32_t what) {
  // Clipping is done for each pixel, so a tile that hangs over an edge still shows its inner part.
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
  const std::size_t p = static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x);
  std::copy(rgb.begin(), rgb.end(), &out_.rgb[3 * p]);
  out_.source[p] = what;
  // Setting top as well makes an opaque pixel hide any transparent tile named there before.
  out_.top[p] = what;
}

// A transparent pixel of a tile.
void ScreenPainter::name(int x, int y, std::uint32_t what) {
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
  out_.top[static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x)] = what;
}

std::string ScreenPicture::expected(int x, int y) const {
  const std::size_t p = static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x);
  if (p >= source.size()) return "nothing";
  std::string out = what[source[p]];
  // The two differ only where a transparent pixel came last: a sprite below an empty part of a fix
  // tile reads as the sprite, "under" the fix tile.
  if (top[p] != source[p]) out += ", under " + what[top[p]] + ", transparent there";
  return out;
}

}  // namespace kit
