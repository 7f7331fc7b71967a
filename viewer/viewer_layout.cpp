/*
 * Turns a set's map into pages of positioned items, naming tiles and palettes but producing no
 * video words. layoutViewer runs the layOut helpers in a fixed order, and each appends finished
 * pages with a bare title to one shared vector. The page total is known only when that vector is
 * complete, so a last pass puts number and total before each title. Flow packs in cells, and its
 * refusal tells the caller to close the page and start again with a new Flow; item positions are
 * in pixels, with the art starting at ArtTop.
 */
#include "viewer/viewer_layout.h"

#include <algorithm>
#include <map>

#include "map/code_names.h"
#include "map/layers.h"
#include "map/set_map.h"
#include "viewer/viewer_font.h"

namespace kit {

namespace {

// Places rectangles of cells left to right in rows, with `gap` cells
// between them, on a grid of `columns` x `rows` cells.
class Flow {
 public:
  Flow(int columns, int rows, int gap) : columns_(columns), rows_(rows), gap_(gap) {}

  // Where a rectangle goes, or false when the page is full; a rectangle
  // larger than the grid goes alone on an empty page, and is cut.
  bool place(int across, int down, int& x, int& y) {
    // A rectangle already at column 0 doesn't wrap, even when it is too wide. With 20 columns, gap
    // 1 and rectangles 6 across, the starts are 0, 7 and 14; then x_ is 21 and the next one wraps.
    if (x_ > 0 && x_ + across > columns_) {
      x_ = 0;
      y_ += rowHeight_ + gap_;
      rowHeight_ = 0;
    }
    // The test is skipped at the origin, so the first call on a new Flow succeeds and callers may
    // ignore its result there. On false the position may already have moved to a new row, and x
    // and y are left unset.
    if ((x_ > 0 || y_ > 0) && y_ + down > rows_) return false;
    x = x_;
    y = y_;
    x_ += across + gap_;
    rowHeight_ = std::max(rowHeight_, down);
    return true;
  }
  bool empty() const { return x_ == 0 && y_ == 0; }

 private:
  int columns_, rows_, gap_;
  // The next free cell, and the tallest rectangle of the current row, which decides where the row
  // below starts.
  int x_ = 0, y_ = 0, rowHeight_ = 0;
};

// The side of a cell in pixels, and the cells a page holds across and down.
struct Grid {
  int side, columns, rows;
};
Grid gridOf(Layer layer) {
  return layer == Layer::Sprite ? Grid{16, SpriteGridColumns, SpriteGridRows} : Grid{8, FixGridColumns, FixGridRows};
}

// The text goes through fontText here, so a Text item holds only what the font can write;
// placeFont relies on that when it collects characters.
PageItem textItem(std::int32_t x, std::int32_t y, const std::string& text, std::size_t most) {
  PageItem item;
  item.kind = PageItem::Kind::Text;
  item.x = x;
  item.y = y;
  item.text = fontText(text, most);
  return item;
}

// A page and what its first line says after the page's number.
struct Laid {
  ViewerPage page;
  std::string title;
};


// An asset's frames or cells, as many to a page as fit.
void layOutUnits(const AssetMap& a, std::vector<Laid>& out) {
  const Grid g = gridOf(a.layer);
  // Rounds up to whole cells: 24 pixels on a side of 16 give (24 + 15) / 16 = 2. The lower bound
  // of 1 keeps a unit of size 0 from taking no room.
  const int across = std::max(1, (a.unitWidth + g.side - 1) / g.side);
  const int down = std::max(1, (a.unitHeight + g.side - 1) / g.side);
  const std::string what = a.layer == Layer::Sprite ? " FRAMES " : " CELLS ";
  const auto item = [&](std::size_t u, int x, int y) {
    PageItem i;
    i.kind = PageItem::Kind::Frame;
    i.layer = a.layer;
    i.name = a.name;
    i.frame = static_cast<std::uint32_t>(u);
    i.x = x * g.side;
    i.y = ArtTop + y * g.side;
    return i;
  };
  const auto title = [&](std::size_t first, std::size_t last) {
    return upperCase(a.name) + what + std::to_string(first) + (last > first ? "-" + std::to_string(last) : "");
  };
  // Single tiles where the picture has them (a tileset, a sheet of 16 x 16
  // sprites): the picture as it is drawn, a screen's worth a page.
  const bool asDrawn = across == 1 && down == 1 && std::all_of(a.units.begin(), a.units.end(), [&](const UnitMap& u) {
    return u.x % g.side == 0 && u.y % g.side == 0;
  });
  if (asDrawn) {
    // The map's key order gives the pages row by row, and a window without units gets no page. On
    // a 20-column grid, cell 25 falls in window 1 at column 5.
    std::map<std::pair<int, int>, Laid> windows;  // by row of windows, then column
    std::map<std::pair<int, int>, std::pair<std::size_t, std::size_t>> units;
    for (std::size_t u = 0; u < a.units.size(); ++u) {
      const int x = a.units[u].x / g.side, y = a.units[u].y / g.side;
      const std::pair<int, int> window{y / g.rows, x / g.columns};
      windows[window].page.items.push_back(item(u, x % g.columns, y % g.rows));
      // The first unit of a window starts its range and later ones widen it. The title therefore
      // gives the lowest and highest number shown, though units between them may lie in another
      // window.
      auto [range, added] = units.try_emplace(window, u, u);
      range->second.first = std::min(range->second.first, u);
      range->second.second = std::max(range->second.second, u);
    }
    for (auto& [window, laid] : windows) {
      laid.title = title(units[window].first, units[window].second);
      out.push_back(std::move(laid));
    }
    return;
  }
  Flow flow(g.columns, g.rows, 1);
  Laid laid;
  std::size_t first = 0;
  for (std::size_t u = 0; u < a.units.size(); ++u) {
    int x = 0, y = 0;
    // A new Flow never refuses its first unit, so u is at least 1 here and u - 1 can't wrap.
    if (!flow.place(across, down, x, y)) {
      laid.title = title(first, u - 1);
      out.push_back(std::move(laid));
      laid = Laid{};
      first = u;
      flow = Flow(g.columns, g.rows, 1);
      flow.place(across, down, x, y);
    }
    laid.page.items.push_back(item(u, x, y));
  }
  // The last page is still open after the loop. Without units there is nothing to close, and
  // size() - 1 would wrap.
  if (!a.units.empty()) {
    laid.title = title(first, a.units.size() - 1);
    out.push_back(std::move(laid));
  }
}

// An asset's animations, each under its name.
void layOutAnimations(const AssetMap& a, std::vector<Laid>& out) {
  const std::vector<AssetAnimation> animations = animationsOf(a);
  // The push after the loop is unconditional, so without this return an asset with no animations
  // would get an empty page.
  if (animations.empty()) return;
  const int across = std::max(1, (a.unitWidth + 15) / 16);
  const int down = std::max(1, (a.unitHeight + 15) / 16) + 1;  // a line for the name above
  Flow flow(SpriteGridColumns, SpriteGridRows, 1);
  Laid laid;
  std::size_t onPage = 0;
  for (const AssetAnimation& animation : animations) {
    int x = 0, y = 0;
    // When the page has its most animations, place isn't called at all; the call on the new Flow
    // below sets x and y in both cases.
    if (onPage == MostAnimationsOnAPage || !flow.place(across, down, x, y)) {
      onPage = 0;
      laid.title = upperCase(a.name) + " ANIMATIONS";
      out.push_back(std::move(laid));
      laid = Laid{};
      flow = Flow(SpriteGridColumns, SpriteGridRows, 1);
      flow.place(across, down, x, y);
    }
    // The name sits in the lower half of its 16-pixel line. A cell holds two letters and one more
    // runs into the gap: 2 cells across give 5 letters, 40 pixels, and the next name starts at
    // pixel 48.
    laid.page.items.push_back(
        textItem(16 * x, ArtTop + 16 * y + 8, animation.name, static_cast<std::size_t>(2 * across + 1)));
    PageItem item;
    item.kind = PageItem::Kind::Animation;
    item.name = a.name;
    item.animation = animation.name;
    item.steps = animation.steps;
    item.x = 16 * x;
    item.y = ArtTop + 16 * (y + 1);
    laid.page.items.push_back(std::move(item));
    ++onPage;
  }
  laid.title = upperCase(a.name) + " ANIMATIONS";
  out.push_back(std::move(laid));
}

void layOutTileMap(const TileMapWords& m, std::vector<Laid>& out) {
  const Grid g = gridOf(m.target);
  PageItem item;
  item.kind = PageItem::Kind::TileMap;
  item.layer = m.target;
  item.name = m.name;
  item.x = 0;
  item.y = ArtTop;
  // Only as much of the map as the grid holds is shown at once, while the title keeps the full
  // size.
  item.across = std::min(m.width, g.columns);
  item.down = std::min(m.height, g.rows);
  Laid laid;
  laid.page.items.push_back(std::move(item));
  laid.title = upperCase(m.name) + " MAP " + std::to_string(m.width) + "X" + std::to_string(m.height);
  out.push_back(std::move(laid));
}

void layOutPalettes(const SetMap& map, int textPalette, std::vector<Laid>& out) {
  std::vector<std::uint32_t> shown;
  for (std::uint32_t p = 0; p < map.paletteCount; ++p) {
    // A textPalette of -1 matches no palette, so then all are listed.
    if (static_cast<int>(p) != textPalette) shown.push_back(p);
  }
  const std::size_t perPage = std::size_t{PalettesPerLine} * SpriteGridRows;
  for (std::size_t first = 0; first < shown.size(); first += perPage) {
    Laid laid;
    PageItem item;
    item.kind = PageItem::Kind::Palettes;
    item.y = ArtTop;
    const std::size_t count = std::min(perPage, shown.size() - first);
    item.palettes.assign(shown.begin() + static_cast<std::ptrdiff_t>(first),
                         shown.begin() + static_cast<std::ptrdiff_t>(first + count));
    for (std::size_t i = 0; i < count; ++i) {
      const int column = static_cast<int>(i % PalettesPerLine), line = static_cast<int>(i / PalettesPerLine);
      // Four letters fill the two cells that pageData leaves free before the swatches.
      laid.page.items.push_back(textItem(column * PaletteRowCells * 16, ArtTop + 16 * line,
                                         std::to_string(item.palettes[i]), 4));
    }
    laid.page.items.push_back(std::move(item));
    laid.title = "PALETTES " + std::to_string(shown[first]) + "-" + std::to_string(shown[first + count - 1]);
    out.push_back(std::move(laid));
  }
}

}  // namespace

ViewerLayout layoutViewer(const SetMap& map, int textPalette) {
  ViewerLayout out;
  for (const NamedPalette& p : map.namedPalettes) {
    for (const NamedPalette::Variant& v : p.variants) {
      // Palettes may share a variant name; it is kept once, at its first place. variantData
      // follows this order.
      if (std::find(out.variants.begin(), out.variants.end(), v.name) == out.variants.end()) {
        out.variants.push_back(v.name);
      }
    }
  }
  std::vector<Laid> laid;
  for (const AssetMap& a : map.assets) {
    layOutUnits(a, laid);
    // pageData looks animations up among sprite assets only.
    if (a.layer == Layer::Sprite) layOutAnimations(a, laid);
  }
  for (const TileMapWords& m : map.tileMaps) layOutTileMap(m, laid);
  layOutPalettes(map, textPalette, laid);
  // Each page's first line: its number and what it shows, clear of the
  // variant's name at the right.
  std::size_t longestVariant = 0;
  for (const std::string& v : out.variants) longestVariant = std::max(longestVariant, fontText(v, 8).size());
  // Keeps one blank column between title and variant name: a longest name of 5 letters takes 6
  // columns from the title.
  const std::size_t room = TextColumns - (longestVariant ? longestVariant + 1 : 0);
  for (std::size_t p = 0; p < laid.size(); ++p) {
    const std::string title = std::to_string(p + 1) + "/" + std::to_string(laid.size()) + " " + laid[p].title;
    ViewerPage page;
    page.items.push_back(textItem(0, TitleY, title, room));
    page.items.insert(page.items.end(), laid[p].page.items.begin(), laid[p].page.items.end());
    out.pages.push_back(std::move(page));
  }
  return out;
}

void dropText(ViewerLayout& layout) {
  // Clearing the flag also stops variantData from writing labels, so this must run before the page
  // and variant data are made.
  layout.text = false;
  for (ViewerPage& page : layout.pages) {
    std::erase_if(page.items, [](const PageItem& item) { return item.kind == PageItem::Kind::Text; });
  }
}

}  // namespace kit
