/*
 * Draws one viewer page as a picture from the set's map and tiles. drawViewerPage reads the map,
 * checks the requested moment against the viewer's layout, then sets up a ScreenPainter with the
 * backdrop, palette swaps and auto-animation phase before anything is drawn. Its two passes over
 * the page's items go through drawItem, which looks up assets and tile maps by name and places
 * their entries through Page or directly on the painter. The painter is shared by every step, and
 * its status is examined once, after the last drawing call.
 */
#include "viewer/viewer_screen.h"

#include <algorithm>

#include "formats/neogeo_machine.h"
#include "map/layers.h"
#include "map/set_files.h"
#include "viewer/viewer_font.h"
#include "viewer/viewer_layout.h"

namespace kit {

namespace {

// The page's places: sprites on the grid of 16 x 16 from the art's top, fix
// words on the fix layer's cells; what falls outside them is not shown.
class Page {
 public:
  // Both references are kept, not copied, so the painter and the layout must outlive the page.
  Page(ScreenPainter& painter, const ViewerLayout& layout) : painter_(painter), layout_(layout) {}

  void sprite(int column, int row, const MapEntry& e, const std::string& who) {
    if (column < 0 || column >= SpriteGridColumns || row < 0 || row >= SpriteGridRows) return;
    painter_.sprite(16 * column, ArtTop + 16 * row, e, who);
  }

  // The row counts from FixFirstRow, which is taken off again to get the pixel position. A
  // character without a glyph is skipped but still uses up its cell, so the rest of the text keeps
  // its place.
  void text(int column, int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      const auto glyph = glyphOf(text[i]);
      if (!glyph || c >= FixColumns || row < FixFirstRow || row >= FixFirstRow + FixRows) continue;
      painter_.mask(glyph->data(), 8, 8 * c, 8 * (row - FixFirstRow), ColourWord{layout_.textColour},
                    "the text '" + text + "'");
    }
  }

  // Palette `palette`'s colours 2k and 2k + 1 side by side in a cell.
  void swatch(int column, int row, std::uint32_t palette, int k) {
    if (column < 0 || column >= SpriteGridColumns || row < 0 || row >= SpriteGridRows) return;
    std::array<std::uint8_t, 256> colours;
    // The left eight pixels of each line get colour 2k and the right eight 2k + 1: k = 3 gives 6
    // and 7.
    for (std::size_t p = 0; p < colours.size(); ++p) colours[p] = static_cast<std::uint8_t>(2 * k + (p % 16 >= 8 ? 1 : 0));
    painter_.block(colours.data(), 16, 16 * column, ArtTop + 16 * row, palette, "palette " + std::to_string(palette), 0);
  }

  ScreenPainter& painter() { return painter_; }

 private:
  ScreenPainter& painter_;
  const ViewerLayout& layout_;
};

// The map must hold an asset of this layer and name, as the search result is used unchecked. The
// layer is part of the key, so a name may occur in more than one layer. The reference points into
// the map.
const AssetMap& assetOf(const SetMap& map, Layer layer, const std::string& name) {
  return *std::find_if(map.assets.begin(), map.assets.end(),
                       [&](const AssetMap& a) { return a.layer == layer && a.name == name; });
}

const TileMapWords& tileMapOf(const SetMap& map, const std::string& name) {
  return *std::find_if(map.tileMaps.begin(), map.tileMaps.end(), [&](const TileMapWords& m) { return m.name == name; });
}

std::string unitName(const AssetMap& a, std::size_t unit) {
  return std::string(layerRules(a.layer).name) + " '" + a.name + "' " + std::string(layerRules(a.layer).unit) + " " +
         std::to_string(unit);
}

// What an item shows: the sprites first (`fix` false), then the fix layer.
void drawItem(Page& page, const SetMap& map, const PageItem& item, const ViewerMoment& moment, bool fix) {
  // Sprite cells are 16 pixels wide and count from ArtTop; the fix cases below divide by 8 instead
  // and count from the picture's top. An item at x = 48 is thus in sprite column 3 but fix column
  // 6.
  const int column = item.x / 16, row = (item.y - ArtTop) / 16;
  const bool onFix = item.kind == PageItem::Kind::Text || item.layer == Layer::Fix;
  if (onFix != fix) return;
  switch (item.kind) {
    case PageItem::Kind::Text:
      page.text(item.x / 8, item.y / 8 + FixFirstRow, item.text);
      break;
    case PageItem::Kind::Frame:
    case PageItem::Kind::Animation: {
      const AssetMap& a = assetOf(map, item.layer, item.name);
      // A still names its unit directly; an animation takes it from the first number of the step
      // due at this moment, the second being the step's duration.
      const std::size_t u =
          item.kind == PageItem::Kind::Frame ? item.frame : item.steps[animationStep(item.steps, moment.frame)][0];
      const UnitMap& unit = a.units[u];
      for (std::size_t l = 0; l < unit.lines.size(); ++l) {
        for (std::size_t i = 0; i < unit.lines[l].size(); ++i) {
          if (a.layer == Layer::Sprite) {  // strips
            page.sprite(column + static_cast<int>(l), row + static_cast<int>(i), unit.lines[l][i], unitName(a, u));
          } else {  // rows
            page.painter().fix(item.x / 8 + static_cast<int>(i), item.y / 8 + FixFirstRow + static_cast<int>(l),
                               unit.lines[l][i], unitName(a, u));
          }
        }
      }
      break;
    }
    case PageItem::Kind::TileMap: {
      const TileMapWords& m = tileMapOf(map, item.name);
      for (std::int32_t i = 0; i < item.across; ++i) {
        for (std::int32_t j = 0; j < item.down; ++j) {
          // The window's start moves which cell is read, not where it is drawn. drawViewerPage has
          // already checked that the whole window lies inside the map.
          const std::int32_t x = moment.viewX + i, y = moment.viewY + j;
          const MapEntry e = entryOfWords(m.target, &m.words[tileMapWordOf(m, x, y)]);
          const std::string who = "tilemap '" + m.name + "' cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
          if (m.target == Layer::Sprite) {
            page.sprite(column + i, row + j, e, who);
          } else {
            page.painter().fix(item.x / 8 + i, item.y / 8 + FixFirstRow + j, e, who);
          }
        }
      }
      break;
    }
    case PageItem::Kind::Palettes:
      for (std::size_t i = 0; i < item.palettes.size(); ++i) {
        // Palettes fill a line from left to right, then begin the next. Each takes PaletteRowCells
        // columns, with its swatches starting two cells in.
        const int line = static_cast<int>(i) / PalettesPerLine, place = static_cast<int>(i) % PalettesPerLine;
        for (int k = 0; k < SwatchTiles; ++k) page.swatch(column + place * PaletteRowCells + 2 + k, row + line, item.palettes[i], k);
      }
      break;
  }
}

}  // namespace

// Takes the frame modulo the length of the whole cycle, then subtracts durations until the rest
// falls inside a step. A duration of 0 counts as 1, so the cycle is never zero. With durations 4,
// 0 and 3 the cycle is 8; frame 12 leaves 4, which passes the first step and gives step 1. An
// empty or single-step list gives 0.
std::size_t animationStep(const std::vector<std::array<std::uint32_t, 2>>& steps, std::uint64_t frame) {
  if (steps.size() < 2) return 0;
  std::uint64_t cycle = 0;
  for (const auto& s : steps) cycle += std::max<std::uint32_t>(s[1], 1);
  std::uint64_t left = frame % cycle;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::uint64_t frames = std::max<std::uint32_t>(steps[i][1], 1);
    if (left < frames) return i;
    left -= frames;
  }
  return 0;
}

Result<ScreenPicture> drawViewerPage(const std::string& mapName, const ViewerMoment& moment) {
  Result<SetFiles> read = readSetMap(mapName);
  if (!read) return read.failure();
  SetFiles& set = *read;
  if (!set.map.viewer) return Failure{"'" + mapName + "' lists no viewer pages: the set was built without a viewer"};
  const ViewerLayout& layout = *set.map.viewer;
  if (moment.page >= layout.pages.size()) {
    return Failure{"the viewer has " + std::to_string(layout.pages.size()) + " pages; there is no page " +
                   std::to_string(moment.page + 1)};
  }
  // Variant 0 means the palettes as they are, and variant n is entry n - 1 of the list, so a value
  // equal to the list's size is still valid.
  if (moment.variant > layout.variants.size()) {
    return Failure{"the viewer has no palette variant " + std::to_string(moment.variant)};
  }
  if (Status tiles = set.readTiles(true, true); !tiles) return tiles.failure();
  const ViewerPage& page = layout.pages[moment.page];
  for (const PageItem& item : page.items) {
    if (item.kind != PageItem::Kind::TileMap) continue;
    const TileMapWords& m = tileMapOf(set.map, item.name);
    // Checked for every tile map on the page before drawing, since drawItem indexes the words
    // without a test. A map 40 cells wide with a window 20 across allows viewX from 0 to 20.
    if (moment.viewX < 0 || moment.viewY < 0 || moment.viewX + item.across > m.width ||
        moment.viewY + item.down > m.height) {
      return Failure{"tilemap '" + m.name + "' is " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                     " cells; a window of " + std::to_string(item.across) + " x " + std::to_string(item.down) +
                     " cannot begin at (" + std::to_string(moment.viewX) + ", " + std::to_string(moment.viewY) + ")"};
    }
  }
  ScreenPicture out;
  ScreenPainter painter(set, ColourWord{layout.backdrop}, out);
  if (moment.variant > 0) {
    const std::string& name = layout.variants[moment.variant - 1];
    // Variants are matched by name, so a palette that has none of this name is not swapped.
    for (const NamedPalette& p : set.map.namedPalettes) {
      for (const NamedPalette::Variant& v : p.variants) {
        if (v.name == name) painter.swap(p.number, v.number);
      }
    }
  }
  // The hardware's auto-animation shows phase 0 from the page's first
  // frame, and steps every `speed + 1` frames.
  painter.phase(static_cast<std::uint32_t>(moment.frame / (std::uint64_t{layout.speed} + 1)));
  Page screen(painter, layout);
  // Sprites go first and the fix layer second, whatever the order of the items on the page.
  for (const bool fix : {false, true}) {
    for (const PageItem& item : page.items) drawItem(screen, set.map, item, moment, fix);
  }
  // The palette variant's name, right of the first line.
  if (layout.text && moment.variant > 0) {
    // The name starts its own length before FixColumns, so its last character falls in the last
    // column.
    const std::string name = fontText(layout.variants[moment.variant - 1], 8);
    screen.text(FixColumns - static_cast<int>(name.size()), TitleY / 8 + FixFirstRow, name);
  }
  if (!painter.status()) return painter.status().failure();
  out.files = set.files;
  return out;
}

}  // namespace kit
