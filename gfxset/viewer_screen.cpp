/*
 * Paints one viewer page in software, giving each pixel a colour and the name of what drew it. The
 * entry point hands over to draw, which reads the set, checks the requested moment against the
 * layout and only then paints the page's items through a Screen. Items of the sprite layer are
 * painted first, fix tiles and text over them, so a later opaque pixel simply replaces an earlier
 * one. The checks must stay ahead of the painting, because the helpers index variants and tile map
 * words without testing them again. A failure at any depth is thrown as Failed and becomes a
 * Failure at the entry point.
 */
#include "gfxset/viewer_screen.h"

#include <algorithm>
#include <array>

#include "convert/tile_flips.h"
#include "formats/neogeo_machine.h"
#include "gfxset/layers.h"
#include "gfxset/set_files.h"
#include "gfxset/viewer_font.h"
#include "gfxset/viewer_layout.h"

namespace kit {

namespace {

struct Failed {
  std::string text;
};

// Keeps only references, so the set, layout, moment and output must outlive it. The output's rgb
// and source run in parallel: pixel p has its colour at rgb[3 * p] and its name at
// what[source[p]].
class Screen {
 public:
  Screen(const SetFiles& set, const ViewerLayout& layout, const ViewerMoment& moment, ViewerScreen& out)
      : set_(set), layout_(layout), moment_(moment), out_(out) {
    out_.rgb.assign(std::size_t{ScreenWidth} * ScreenHeight * 3, 0);
    out_.source.assign(std::size_t{ScreenWidth} * ScreenHeight, 0);
    // The backdrop must be entry 0: source starts as all zeros, and put takes 0 to mean that no
    // tile has claimed the pixel.
    out_.what = {"the backdrop"};
    const auto backdrop = mameRgbOf(ColourWord{layout.backdrop});
    for (std::size_t p = 0; p < out_.source.size(); ++p) std::copy(backdrop.begin(), backdrop.end(), &out_.rgb[3 * p]);
    // Each palette is first drawn with itself; a variant then redirects the palettes it replaces.
    // Variant 0 is the plain set, so variant 1 is layout.variants[0].
    for (std::size_t p = 0; p < drawnWith_.size(); ++p) drawnWith_[p] = static_cast<std::uint32_t>(p);
    if (moment.variant > 0) {
      const std::string& name = layout.variants[moment.variant - 1];
      for (const NamedPalette& p : set.map.namedPalettes) {
        for (const NamedPalette::Variant& v : p.variants) {
          if (v.name == name) drawnWith_[p.number & 0xFF] = v.number;
        }
      }
    }
    // The hardware's auto-animation shows phase 0 from the page's first
    // frame, and steps every `speed + 1` frames.
    phase_ = static_cast<std::uint32_t>((moment.frame / (std::uint64_t{layout.speed} + 1)) & 7);
  }

  // A sprite entry in the grid's cell (column, row), if the cell is one.
  void sprite(int column, int row, const MapEntry& e, const std::string& who) {
    if (column < 0 || column >= SpriteGridColumns || row < 0 || row >= SpriteGridRows) return;
    std::uint32_t tile = e.tile;
    // The mask needs autoAnimation to be a power of two. With 4, tile 0x123 at phase 6 becomes
    // 0x120 | (6 & 3) = 0x122; the phase replaces the low bits and is not added to them.
    if (e.autoAnimation) tile = (tile & ~std::uint32_t(e.autoAnimation - 1)) | (phase_ & (e.autoAnimation - 1));
    std::array<std::uint8_t, 256> block, mirrored;
    if (Status s = set_.decode(Layer::Sprite, who, tile, block.data()); !s) throw Failed{s.reason()};
    mirrorBlock(block.data(), mirrored.data(), 16, e.horizontalFlip, e.verticalFlip);
    put(mirrored.data(), 16, 16 * column, ArtTop + 16 * row, e.palette, who, tile);
  }

  // A fix word on the fix layer's cell (column, row of the layer).
  void fix(int column, int row, const MapEntry& e, const std::string& who) {
    // Rows count from the layer's top, so FixFirstRow is the row that lands at screen y 0.
    if (column < 0 || column >= FixColumns || row < FixFirstRow || row >= FixFirstRow + FixRows) return;
    std::array<std::uint8_t, 64> block;
    if (Status s = set_.decode(Layer::Fix, who, e.tile, block.data()); !s) throw Failed{s.reason()};
    put(block.data(), 8, 8 * column, 8 * (row - FixFirstRow), e.palette, who, e.tile);
  }

  // Takes colours from textColour, not from a palette, so variants leave text alone. A character
  // without a glyph is skipped but still uses up its column.
  void text(int column, int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      const auto glyph = glyphOf(text[i]);
      if (!glyph || c >= FixColumns || row < FixFirstRow || row >= FixFirstRow + FixRows) continue;
      const std::uint32_t what = describe("the text '" + text + "'");
      const auto rgb = mameRgbOf(ColourWord{layout_.textColour});
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          if ((*glyph)[static_cast<std::size_t>(8 * y + x)] != 0) plot(8 * c + x, 8 * (row - FixFirstRow) + y, rgb, what);
        }
      }
    }
  }

  // Palette `palette`'s colours 2k and 2k + 1 side by side in cell (column, row).
  void swatch(int column, int row, std::uint32_t palette, int k) {
    if (column < 0 || column >= SpriteGridColumns || row < 0 || row >= SpriteGridRows) return;
    std::array<std::uint8_t, 256> block;
    // The left eight pixels of each row get 2k and the right eight 2k + 1: k = 3 shows colours 6
    // and 7. For k = 0 the left half is colour 0, which put leaves transparent.
    for (std::size_t p = 0; p < block.size(); ++p) block[p] = static_cast<std::uint8_t>(2 * k + (p % 16 >= 8 ? 1 : 0));
    put(block.data(), 16, 16 * column, ArtTop + 16 * row, static_cast<std::uint8_t>(palette),
        "palette " + std::to_string(palette), 0);
  }

  const std::array<std::uint32_t, 256>& drawnWith() const { return drawnWith_; }

 private:
  std::uint32_t describe(const std::string& what) {
    out_.what.push_back(what);
    return static_cast<std::uint32_t>(out_.what.size() - 1);
  }

  // Clips to the screen and writes colour and name together, so the two arrays can't drift apart.
  void plot(int x, int y, const std::array<std::uint8_t, 3>& rgb, std::uint32_t what) {
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
    const std::size_t p = static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x);
    std::copy(rgb.begin(), rgb.end(), &out_.rgb[3 * p]);
    out_.source[p] = what;
  }

  // Draws a square block, one colour number per byte, row by row. The palette goes through
  // drawnWith_ first, so a variant changes both the colours and the palette number in the
  // description. x0 and y0 must not be negative: the transparent branch tests only the right and
  // bottom edges.
  void put(const std::uint8_t* block, int side, int x0, int y0, std::uint8_t palette, const std::string& who,
           std::uint32_t tile) {
    const std::uint32_t shown = drawnWith_[palette];
    const std::array<ColourWord, 16> words = set_.palette(shown);
    const std::uint32_t what = describe(who + ": tile " + std::to_string(tile) + ", palette " + std::to_string(shown));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::uint8_t c = block[y * side + x];
        if (c != 0) {
          plot(x0 + x, y0 + y, mameRgbOf(words[c]), what);
        } else if (x0 + x < ScreenWidth && y0 + y < ScreenHeight) {
          // A transparent pixel is named for the tile when nothing else is.
          std::uint32_t& source = out_.source[static_cast<std::size_t>(y0 + y) * ScreenWidth + static_cast<std::size_t>(x0 + x)];
          if (source == 0) source = what;
        }
      }
    }
  }

  const SetFiles& set_;
  const ViewerLayout& layout_;
  const ViewerMoment& moment_;
  ViewerScreen& out_;
  std::array<std::uint32_t, 256> drawnWith_{};
  std::uint32_t phase_ = 0;
};

// The asset must exist in the map, since the search result is dereferenced directly.
const AssetMap& assetOf(const SetMap& map, Layer layer, const std::string& name) {
  return *std::find_if(map.assets.begin(), map.assets.end(),
                       [&](const AssetMap& a) { return a.layer == layer && a.name == name; });
}

std::string unitName(const AssetMap& a, std::size_t unit) {
  return std::string(layerRules(a.layer).name) + " '" + a.name + "' " + std::string(layerRules(a.layer).unit) + " " +
         std::to_string(unit);
}

// Positions are turned from pixels into 16-pixel grid cells: x = 48 is column 3. Tile maps of the
// fix layer come through here too, as draw sends both layers' maps to this function.
void drawSprites(Screen& screen, const SetMap& map, const PageItem& item, const ViewerMoment& moment) {
  const int column = item.x / 16, row = (item.y - ArtTop) / 16;
  switch (item.kind) {
    case PageItem::Kind::Frame:
    case PageItem::Kind::Animation: {
      const AssetMap& a = assetOf(map, item.layer, item.name);
      // A step pairs a unit's index with its duration in frames; an animation needs at least one
      // step, because step 0 is read even from an empty list.
      const std::size_t u =
          item.kind == PageItem::Kind::Frame ? item.frame : item.steps[animationStep(item.steps, moment.frame)][0];
      const UnitMap& unit = a.units[u];
      for (std::size_t s = 0; s < unit.lines.size(); ++s) {
        for (std::size_t t = 0; t < unit.lines[s].size(); ++t) {
          // A sprite unit's lines are vertical strips: s moves right and t moves down. In drawFix
          // the lines are horizontal rows instead.
          screen.sprite(column + static_cast<int>(s), row + static_cast<int>(t), unit.lines[s][t], unitName(a, u));
        }
      }
      break;
    }
    case PageItem::Kind::TileMap: {
      const TileMapWords& m = *std::find_if(map.tileMaps.begin(), map.tileMaps.end(),
                                            [&](const TileMapWords& t) { return t.name == item.name; });
      for (std::int32_t i = 0; i < item.across; ++i) {
        for (std::int32_t j = 0; j < item.down; ++j) {
          // draw has already checked that the whole window lies inside the map, so x and y need no
          // test.
          const std::int32_t x = moment.viewX + i, y = moment.viewY + j;
          const MapEntry e = entryOfWords(m.target, &m.words[tileMapWordOf(m, x, y)]);
          const std::string who = "tilemap '" + m.name + "' cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
          if (m.target == Layer::Sprite) {
            screen.sprite(column + i, row + j, e, who);
          } else {
            // Fix cells are 8 pixels wide, so the position is worked out afresh instead of using
            // the 16-pixel column and row.
            screen.fix(item.x / 8 + i, item.y / 8 + FixFirstRow + j, e, who);
          }
        }
      }
      break;
    }
    case PageItem::Kind::Palettes:
      for (std::size_t i = 0; i < item.palettes.size(); ++i) {
        const int line = static_cast<int>(i) / PalettesPerLine, place = static_cast<int>(i) % PalettesPerLine;
        for (int k = 0; k < SwatchTiles; ++k) {
          // The swatches start two cells into the palette's place, leaving those two free.
          screen.swatch(column + place * PaletteRowCells + 2 + k, row + line, item.palettes[i], k);
        }
      }
      break;
    case PageItem::Kind::Text:
      break;
  }
}

// Draws text and fix frames; other kinds fall through undrawn. Adding FixFirstRow turns a screen
// row into a layer row, which Screen::fix and Screen::text subtract again.
void drawFix(Screen& screen, const SetMap& map, const PageItem& item) {
  if (item.kind == PageItem::Kind::Text) {
    screen.text(item.x / 8, item.y / 8 + FixFirstRow, item.text);
  } else if (item.kind == PageItem::Kind::Frame) {
    const AssetMap& a = assetOf(map, Layer::Fix, item.name);
    const UnitMap& unit = a.units[item.frame];
    for (std::size_t l = 0; l < unit.lines.size(); ++l) {
      for (std::size_t i = 0; i < unit.lines[l].size(); ++i) {
        screen.fix(item.x / 8 + static_cast<int>(i), item.y / 8 + FixFirstRow + static_cast<int>(l), unit.lines[l][i],
                   unitName(a, item.frame));
      }
    }
  }
}

ViewerScreen draw(const std::string& mapName, const ViewerMoment& moment) {
  Result<SetFiles> read = readSetMap(mapName);
  if (!read) throw Failed{read.reason()};
  SetFiles& set = *read;
  if (!set.map.viewer) throw Failed{"'" + mapName + "' lists no viewer pages: the set was built without a viewer"};
  const ViewerLayout& layout = *set.map.viewer;
  if (moment.page >= layout.pages.size()) {
    throw Failed{"the viewer has " + std::to_string(layout.pages.size()) + " pages; there is no page " +
                 std::to_string(moment.page + 1)};
  }
  // Equality is allowed because 0 means no variant: with three variants, 0 to 3 are valid.
  if (moment.variant > layout.variants.size()) throw Failed{"the viewer has no palette variant " + std::to_string(moment.variant)};
  if (Status tiles = set.readTiles(true, true); !tiles) throw Failed{tiles.reason()};
  const ViewerPage& page = layout.pages[moment.page];
  for (const PageItem& item : page.items) {
    if (item.kind == PageItem::Kind::TileMap) {
      const TileMapWords& m = *std::find_if(set.map.tileMaps.begin(), set.map.tileMaps.end(),
                                            [&](const TileMapWords& t) { return t.name == item.name; });
      // The window may touch the far edge but not cross it: 20 cells across in a map 50 wide can
      // begin at 30 at the latest.
      if (moment.viewX < 0 || moment.viewY < 0 || moment.viewX + item.across > m.width ||
          moment.viewY + item.down > m.height) {
        throw Failed{"tilemap '" + m.name + "' is " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                     " cells; a window of " + std::to_string(item.across) + " x " + std::to_string(item.down) +
                     " cannot begin at (" + std::to_string(moment.viewX) + ", " + std::to_string(moment.viewY) + ")"};
      }
    }
  }
  ViewerScreen out;
  Screen screen(set, layout, moment, out);
  for (const PageItem& item : page.items) {
    if (item.layer == Layer::Sprite) drawSprites(screen, set.map, item, moment);
  }
  // Text is accepted whatever its layer; if marked as a sprite item it also passed through the
  // first loop, where drawSprites ignores it.
  for (const PageItem& item : page.items) {
    if (item.kind == PageItem::Kind::Text || item.layer == Layer::Fix) {
      if (item.kind == PageItem::Kind::TileMap) {
        drawSprites(screen, set.map, item, moment);
      } else {
        drawFix(screen, set.map, item);
      }
    }
  }
  // The palette variant's name, right of the first line.
  if (layout.text && moment.variant > 0) {
    const std::string name = fontText(layout.variants[moment.variant - 1], 8);
    // Starting at FixColumns less the length makes the name end at the right edge.
    screen.text(FixColumns - static_cast<int>(name.size()), TitleY / 8 + FixFirstRow, name);
  }
  out.files = set.files;
  return out;
}

}  // namespace

// A duration of 0 counts as 1 in both loops, which keeps the cycle above zero for the remainder
// and lets both agree on its length.
std::size_t animationStep(const std::vector<std::array<std::uint32_t, 2>>& steps, std::uint64_t frame) {
  if (steps.size() < 2) return 0;
  std::uint64_t cycle = 0;
  for (const auto& s : steps) cycle += std::max<std::uint32_t>(s[1], 1);
  // With durations 4 and 2 the cycle is 6: frame 11 leaves 5, step 0 takes off 4, and the
  // remaining 1 falls within step 1.
  std::uint64_t left = frame % cycle;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::uint64_t frames = std::max<std::uint32_t>(steps[i][1], 1);
    if (left < frames) return i;
    left -= frames;
  }
  // The remainder is below the sum of the durations, so the loop returns before this.
  return 0;
}

// Only Failed is caught; other exceptions pass on to the caller.
Result<ViewerScreen> drawViewerPage(const std::string& mapName, const ViewerMoment& moment) {
  try {
    return draw(mapName, moment);
  } catch (const Failed& failed) {
    return Failure{failed.text};
  }
}

}  // namespace kit
