/*
 * Builds the viewer's ROM images and host files from a built set. buildViewer first settles what
 * it adds to the set, namely text palette, glyph tiles and swatches, and keeps it in Extras, which
 * the later steps read. Each page is drawn into a PageScreenWords in memory and then turned into
 * video memory writes, with animation tracks and a map view beside them. The palettes, variants
 * and pages are serialized behind the viewer's program, and only then is the host chosen, as its
 * choice needs the final sizes. Text must be kept or dropped before any page or variant data is
 * made.
 */
#include "viewer/viewer_rom.h"

#include <algorithm>
#include <map>

#include "formats/fix_tile.h"
#include "formats/map_words.h"
#include "formats/neogeo_machine.h"
#include "formats/sprite_tile.h"
#include "formats/viewer_data.h"
#include "viewer/viewer_font.h"
#include "machine/programs.h"

namespace kit {

namespace {

// The viewer's own colours: a dark blue backdrop, white text.
constexpr std::uint16_t KitBackdrop = 0x0235;
constexpr std::uint16_t KitText = 0x7FFF;
// The blank sprite tile (the system keeps 0xFF blank) and fix tile.
constexpr std::uint16_t BlankSpriteTile = 0xFF;
constexpr std::uint16_t EmptyFixWord = BlankFixTile;
// Every page's strips: one a column of the sprite grid, sprite 1 the first,
// their tops on the art's first line.
constexpr int FirstSprite = 1;
// The vertical position goes in bits 7 and up, the height in tiles below it. A larger position is
// higher on the screen, which is why ArtTop is subtracted.
constexpr std::uint16_t StripTop = static_cast<std::uint16_t>((SpriteTopY - ArtTop) << 7 | SpriteGridRows);
constexpr int VariantLabelColumns = 8;

// The asset must exist, as the result of the search is dereferenced unchecked. That holds for
// items laid out from this same map.
const AssetMap& assetOf(const SetMap& map, Layer layer, const std::string& name) {
  return *std::find_if(map.assets.begin(), map.assets.end(),
                       [&](const AssetMap& a) { return a.layer == layer && a.name == name; });
}

// As with assetOf, the name must come from a layout of this map.
const TileMapWords& tileMapOf(const SetMap& map, const std::string& name) {
  return *std::find_if(map.tileMaps.begin(), map.tileMaps.end(), [&](const TileMapWords& m) { return m.name == name; });
}

// A page's screen as the viewer writes it: the sprite grid's entries and
// the fix layer's words.
struct PageScreenWords {
  // Two words a cell, top to bottom, in the order a strip takes in video memory.
  std::array<std::array<std::uint16_t, 2 * SpriteGridRows>, SpriteGridColumns> strips;
  // Indexed by the layer's own rows, so the first FixFirstRow entries of a column are never drawn
  // to.
  std::array<std::array<std::uint16_t, 32>, FixColumns> fix;
  bool autoAnimated = false;

  PageScreenWords() {
    for (auto& strip : strips) {
      for (int t = 0; t < SpriteGridRows; ++t) {
        strip[static_cast<std::size_t>(2 * t)] = BlankSpriteTile;
        strip[static_cast<std::size_t>(2 * t + 1)] = 0;
      }
    }
    for (auto& column : fix) column.fill(EmptyFixWord);
  }
  // Takes a cell of the art grid and drops what lies outside it, which is how a frame larger than
  // the page is cut. One auto-animated tile is enough to mark the whole page.
  void sprite(int column, int row, const MapEntry& e) {
    if (column < 0 || column >= SpriteGridColumns || row < 0 || row >= SpriteGridRows) return;
    const EntryWords w = entryWords(Layer::Sprite, e);
    strips[static_cast<std::size_t>(column)][static_cast<std::size_t>(2 * row)] = w.words[0];
    strips[static_cast<std::size_t>(column)][static_cast<std::size_t>(2 * row + 1)] = w.words[1];
    if (e.autoAnimation) autoAnimated = true;
  }
  // Unlike sprite, takes a row of the whole fix layer, so callers add FixFirstRow to a position on
  // the page.
  void fixWord(int column, int row, std::uint16_t word) {
    if (column < 0 || column >= FixColumns || row < FixFirstRow || row >= FixFirstRow + FixRows) return;
    fix[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = word;
  }
};

// What the viewer adds to the set's ROMs: its font's tiles and the palette
// its text is drawn with, and the swatches of the palette pages.
struct Extras {
  // Stays -1 when no fix palette is free; textWord must not be reached with a character in
  // glyphTiles then.
  int textPalette = -1;
  std::map<char, std::uint16_t> glyphTiles;
  std::array<std::uint32_t, SwatchTiles> swatches{};
};

// A space has no glyph tile and so becomes the empty word. The palette goes in the top four bits:
// palette 15 with tile 0x2FF gives 0xF2FF.
std::uint16_t textWord(const Extras& x, char c) {
  const auto found = x.glyphTiles.find(c);
  return found == x.glyphTiles.end() ? EmptyFixWord
                                     : static_cast<std::uint16_t>(x.textPalette << 12 | found->second);
}

void writeText(PageScreenWords& screen, const Extras& x, const PageItem& item) {
  for (std::size_t i = 0; i < item.text.size(); ++i) {
    screen.fixWord(item.x / 8 + static_cast<int>(i), item.y / 8 + FixFirstRow, textWord(x, item.text[i]));
  }
}

// A sprite frame's tiles into the grid, at the grid's cell (column, row).
void writeFrame(PageScreenWords& screen, const UnitMap& unit, int column, int row) {
  // A sprite unit's lines are strips, so the outer index runs across and the inner one down. In a
  // fix unit the lines are rows, as pageData reads them.
  for (std::size_t s = 0; s < unit.lines.size(); ++s) {
    for (std::size_t t = 0; t < unit.lines[s].size(); ++t) {
      screen.sprite(column + static_cast<int>(s), row + static_cast<int>(t), unit.lines[s][t]);
    }
  }
}

// A frame's strips as writes over the grid's (for an animation's step).
WriteList frameWrites(const UnitMap& unit, int column, int row) {
  WriteList out;
  for (std::size_t s = 0; s < unit.lines.size(); ++s) {
    const int c = column + static_cast<int>(s);
    if (c >= SpriteGridColumns) break;
    // One write a strip, starting at the frame's top row: column 3, row 2 begins at VramScb1 + 4 *
    // SpriteWords + 4, since sprite numbers start at FirstSprite and a tile takes two words.
    VramWrite w{static_cast<std::uint16_t>(VramScb1 + SpriteWords * (FirstSprite + c) + 2 * row), 1, {}};
    for (std::size_t t = 0; t < unit.lines[s].size() && row + static_cast<int>(t) < SpriteGridRows; ++t) {
      const EntryWords e = entryWords(Layer::Sprite, unit.lines[s][t]);
      w.words.push_back(e.words[0]);
      w.words.push_back(e.words[1]);
    }
    out.push_back(std::move(w));
  }
  return out;
}

ViewerView viewOf(const TileMapWords& m, const PageItem& item) {
  ViewerView v;
  v.fix = m.target == Layer::Fix;
  v.mapWidth = static_cast<std::uint16_t>(m.width);
  v.mapHeight = static_cast<std::uint16_t>(m.height);
  v.across = static_cast<std::uint16_t>(item.across);
  v.down = static_cast<std::uint16_t>(item.down);
  // The two layers count differently: a fix view starts at a column and row of the fix layer, a
  // sprite view at a sprite number and a row of the art grid.
  if (v.fix) {
    v.first = static_cast<std::uint16_t>(item.x / 8);
    v.row = static_cast<std::uint16_t>(item.y / 8 + FixFirstRow);
  } else {
    v.first = static_cast<std::uint16_t>(FirstSprite + item.x / 16);
    v.row = static_cast<std::uint16_t>((item.y - ArtTop) / 16);
  }
  // The whole map is stored, not just the cells shown, column after column. In a sprite map 10
  // cells high, cell (2, 3) starts at word (2 * 10 + 3) * 2 = 46.
  for (std::int32_t x = 0; x < m.width; ++x) {
    for (std::int32_t y = 0; y < m.height; ++y) {
      const std::size_t at = tileMapWordOf(m, x, y);
      v.words.push_back(m.words[at]);
      if (!v.fix) v.words.push_back(m.words[at + 1]);
    }
  }
  return v;
}

ViewerPageData pageData(const SetMap& map, const ViewerPage& page, const Extras& x) {
  PageScreenWords screen;
  ViewerPageData out;
  for (const PageItem& item : page.items) {
    // Cells of the sprite grid; text and fix frames work out their own 8-pixel cells from the item
    // instead.
    const int column = item.x / 16, row = (item.y - ArtTop) / 16;
    switch (item.kind) {
      case PageItem::Kind::Text:
        writeText(screen, x, item);
        break;
      case PageItem::Kind::Frame: {
        const AssetMap& a = assetOf(map, item.layer, item.name);
        const UnitMap& unit = a.units[item.frame];
        if (item.layer == Layer::Sprite) {
          writeFrame(screen, unit, column, row);
        } else {
          for (std::size_t l = 0; l < unit.lines.size(); ++l) {
            for (std::size_t i = 0; i < unit.lines[l].size(); ++i) {
              screen.fixWord(item.x / 8 + static_cast<int>(i), item.y / 8 + FixFirstRow + static_cast<int>(l),
                             entryWords(Layer::Fix, unit.lines[l][i]).words[0]);
            }
          }
        }
        break;
      }
      case PageItem::Kind::Animation: {
        const AssetMap& a = assetOf(map, Layer::Sprite, item.name);
        // The first step is part of the page's setup, so the frame is there before the track runs.
        // Each step is a pair of frame and duration, and at least one must exist.
        writeFrame(screen, a.units[item.steps[0][0]], column, row);
        // A single step never changes the picture and needs no track.
        if (item.steps.size() < 2) break;
        std::vector<TrackStep> steps;
        for (const auto& [frame, frames] : item.steps) {
          steps.push_back({static_cast<std::uint16_t>(frames), frameWrites(a.units[frame], column, row)});
        }
        // writeFrame saw only the first step's tiles, so the flag has to take in the frames of all
        // the others too.
        for (const auto& step : item.steps) {
          for (const auto& line : a.units[step[0]].lines) {
            for (const MapEntry& e : line) screen.autoAnimated = screen.autoAnimated || e.autoAnimation != 0;
          }
        }
        out.tracks.push_back(std::move(steps));
        break;
      }
      case PageItem::Kind::TileMap: {
        const TileMapWords& m = tileMapOf(map, item.name);
        // The map's cells go into the view and not into the setup writes, whose strips stay blank
        // here. There is one view a page, so a second map item would replace the first.
        out.view = viewOf(m, item);
        for (std::size_t i = 0; i + 1 < out.view->words.size() && !out.view->fix; i += 2) {
          // Bits 2 and 3 of a sprite tile's second word select auto-animation. Fix maps have one
          // word a cell and are left out by the loop's condition.
          if (out.view->words[i + 1] & 0x000C) screen.autoAnimated = true;
        }
        break;
      }
      case PageItem::Kind::Palettes:
        for (std::size_t i = 0; i < item.palettes.size(); ++i) {
          const int line = static_cast<int>(i) / PalettesPerLine, place = static_cast<int>(i) % PalettesPerLine;
          for (int k = 0; k < SwatchTiles; ++k) {
            MapEntry e;
            e.tile = x.swatches[static_cast<std::size_t>(k)];
            e.palette = static_cast<std::uint8_t>(item.palettes[i]);
            // Skips the two cells that hold the palette's number, then draws the same swatch tiles
            // for each palette; only the entry's palette differs.
            screen.sprite(column + place * PaletteRowCells + 2 + k, row + line, e);
          }
        }
        break;
    }
  }
  out.autoAnimated = screen.autoAnimated;
  for (int c = 0; c < SpriteGridColumns; ++c) {
    const auto& strip = screen.strips[static_cast<std::size_t>(c)];
    out.setup.push_back({static_cast<std::uint16_t>(VramScb1 + SpriteWords * (FirstSprite + c)), 1,
                         std::vector<std::uint16_t>(strip.begin(), strip.end())});
  }
  // These control blocks hold one word a sprite in sequence, so one write each covers all strips.
  VramWrite shrink{static_cast<std::uint16_t>(VramScb2 + FirstSprite), 1, {}};
  VramWrite across{static_cast<std::uint16_t>(VramScb4 + FirstSprite), 1, {}};
  VramWrite tops{static_cast<std::uint16_t>(VramScb3 + FirstSprite), 1, {}};
  for (int c = 0; c < SpriteGridColumns; ++c) {
    shrink.words.push_back(FullSize);
    // The horizontal position also sits in bits 7 and up: column 3 is pixel 48, giving 0x1800.
    across.words.push_back(static_cast<std::uint16_t>((16 * c) << 7));
    tops.words.push_back(StripTop);
  }
  out.setup.push_back(std::move(shrink));
  out.setup.push_back(std::move(across));
  out.setup.push_back(std::move(tops));
  for (int c = 0; c < FixColumns; ++c) {
    const auto& column = screen.fix[static_cast<std::size_t>(c)];
    // Skipped columns get no words from the setup, so they show correctly only if they already
    // hold the empty word.
    if (std::all_of(column.begin(), column.end(), [](std::uint16_t w) { return w == EmptyFixWord; })) continue;
    out.setup.push_back({static_cast<std::uint16_t>(VramFix + FixColumnWords * c + FixFirstRow), 1,
                         std::vector<std::uint16_t>(column.begin() + FixFirstRow,
                                                    column.begin() + FixFirstRow + FixRows)});
  }
  return out;
}

// Palettes replaced for each variant (the first: the originals), and the
// variant's name at the right of the first line.
std::vector<ViewerVariant> variantData(const BuiltSet& set, const ViewerLayout& layout, const Extras& x) {
  // A number past the set's last palette gives sixteen zero words.
  const auto words = [&](std::uint32_t p) {
    std::array<std::uint16_t, 16> out{};
    if (p < set.palettes.size()) {
      for (std::size_t c = 0; c < 16; ++c) out[c] = set.palettes[p][c].bits;
    }
    return out;
  };
  // Writes the full label width each time, so a short or empty name also wipes a longer one. The
  // name is aligned right: RED gets five empty words before it. The fix layer is stored by
  // columns, so a step of FixColumnWords moves one cell to the right.
  const auto label = [&](const std::string& name) {
    WriteList out;
    if (!layout.text) return out;
    const std::string text = fontText(name, VariantLabelColumns);
    VramWrite w{static_cast<std::uint16_t>(VramFix + FixColumnWords * (FixColumns - VariantLabelColumns) +
                                           TitleY / 8 + FixFirstRow),
                FixColumnWords, {}};
    for (std::size_t i = 0; i < VariantLabelColumns; ++i) {
      const std::size_t from = VariantLabelColumns - text.size();
      w.words.push_back(i < from ? EmptyFixWord : textWord(x, text[i - from]));
    }
    out.push_back(std::move(w));
    return out;
  };
  std::vector<ViewerVariant> out;
  ViewerVariant original;
  for (const NamedPalette& p : set.map.namedPalettes) {
    // The first entry holds the original colours of every palette that some variant replaces,
    // which is what undoes a swap.
    if (!p.variants.empty()) original.palettes.push_back({static_cast<std::uint16_t>(p.number), words(p.number)});
  }
  if (!layout.variants.empty()) original.label = label("");
  out.push_back(std::move(original));
  for (const std::string& name : layout.variants) {
    ViewerVariant v;
    for (const NamedPalette& p : set.map.namedPalettes) {
      for (const NamedPalette::Variant& variant : p.variants) {
        // The colours come from the variant's palette but go to the number of the palette it
        // replaces, so the tiles' entries stay as they are.
        if (variant.name == name) v.palettes.push_back({static_cast<std::uint16_t>(p.number), words(variant.number)});
      }
    }
    v.label = label(name);
    out.push_back(std::move(v));
  }
  return out;
}

// The fix tiles the viewer's font takes, from the highest free down; false
// when the set leaves too few free.
bool placeFont(const BuiltSet& set, const ViewerLayout& layout, Extras& x) {
  std::string chars;
  const auto add = [&](const std::string& text) {
    for (const char c : text) {
      if (c != ' ' && chars.find(c) == std::string::npos) chars += c;
    }
  };
  for (const ViewerPage& page : layout.pages) {
    for (const PageItem& item : page.items) {
      if (item.kind == PageItem::Kind::Text) add(item.text);
    }
  }
  // The labels are not page items, so their characters have to be added separately.
  for (const std::string& v : layout.variants) add(fontText(v, VariantLabelColumns));
  std::vector<bool> used(FixRomTiles, false);
  used[BlankFixTile] = true;
  if (set.tiles.size() > 1) {
    for (const std::uint32_t t : set.tiles[1].numbers()) used[t] = true;
  }
  // A tile that an entry names is taken even if the set holds no pixels for it.
  forEachEntry(set.map, [&](Layer layer, const MapEntry& e) {
    if (layer == Layer::Fix && e.tile < FixRomTiles) used[e.tile] = true;
  });
  // Only moves down, so no two characters share a tile. If 4095 and 4093 are taken, the first two
  // get 4094 and 4092. Zero is tested before the decrement, which would otherwise wrap.
  std::size_t next = FixRomTiles;
  for (const char c : chars) {
    do {
      if (next == 0) return false;
      --next;
    } while (used[next]);
    x.glyphTiles[c] = static_cast<std::uint16_t>(next);
  }
  return true;
}

// The highest fix palette no entry and no named palette takes, or -1.
int freeFixPalette(const SetMap& map) {
  std::array<bool, 256> used{};
  // Entries of both layers count, because sprites and fix tiles draw from the same palettes.
  forEachEntry(map, [&](Layer, const MapEntry& e) { used[e.palette] = true; });
  for (const NamedPalette& p : map.namedPalettes) {
    used[p.number & 0xFF] = true;
    for (const NamedPalette::Variant& v : p.variants) used[v.number & 0xFF] = true;
  }
  for (int p = FixPalettes - 1; p >= 0; --p) {
    if (!used[static_cast<std::size_t>(p)]) return p;
  }
  return -1;
}

}  // namespace

// Only composes the command's text; nothing is run here.
std::string mameCommand(const HostSet& host, const std::string& folder) {
  return "mame " + std::string(host.name) + " -rompath " + folder;
}

Result<ViewerBuild> buildViewer(const BuiltSet& set, const std::string& hostName, const HeaderFields& fields) {
  ViewerBuild out;
  Extras x;
  // Chosen before the layout, which leaves this palette off the palette pages.
  x.textPalette = freeFixPalette(set.map);
  out.layout = layoutViewer(set.map, x.textPalette);
  // The tile maps' auto-animations step as their tiles' durations say.
  if (set.autoAnimationTicks) out.layout.speed = static_cast<std::uint16_t>(std::clamp<std::int64_t>(*set.autoAnimationTicks - 1, 0, 255));
  // The font is placed only if there is a palette for it, and after the layout, whose text says
  // which glyphs are needed. Lack of room costs the text and adds a note, but doesn't fail the
  // build.
  if (x.textPalette < 0 || !placeFont(set, out.layout, x)) {
    dropText(out.layout);
    out.notes.push_back(x.textPalette < 0
                            ? "the viewer shows no text: the set takes every palette of the fix layer (0 to 15)"
                            : "the viewer shows no text: the set leaves too few fix tiles free for its font");
  }
  // The sprite tiles: the set's, then the swatches after the highest named.
  std::uint32_t highest = 0;
  if (!set.tiles.empty()) highest = set.tiles[0].tiles();
  forEachEntry(set.map, [&](Layer layer, const MapEntry& e) {
    // Holds the first number past the tiles in use, hence the + 1; entries may name tiles beyond
    // those the set holds.
    if (layer == Layer::Sprite) highest = std::max(highest, e.tile + 1);
  });
  for (std::uint32_t k = 0, t = highest; k < SwatchTiles; ++k, ++t) {
    // The blank tile must stay blank, so the swatches step over it: from 0xFD they take 0xFD,
    // 0xFE, 0x100 and on.
    if (t == BlankSpriteTile) ++t;
    x.swatches[k] = t;
  }
  const std::uint32_t spriteTiles = x.swatches[SwatchTiles - 1] + 1;

  CartridgeImages& images = out.images;
  setSpriteImages(set, spriteTiles, images.spritesLow, images.spritesHigh);
  for (int k = 0; k < SwatchTiles; ++k) {
    std::array<std::uint8_t, SpriteBlockBytes> block;
    // Each swatch shows two colours side by side: k = 3 fills the left eight pixels with colour 6
    // and the right eight with 7.
    for (std::size_t p = 0; p < block.size(); ++p) block[p] = static_cast<std::uint8_t>(2 * k + (p % 16 >= 8 ? 1 : 0));
    const std::uint32_t t = x.swatches[static_cast<std::size_t>(k)];
    encodeSpriteTile(block.data(), &images.spritesLow[t * SpriteSliceBytes], &images.spritesHigh[t * SpriteSliceBytes]);
  }
  images.fix = setFixImage(set);
  // The glyph exists for each of these characters, since they come from fontText and spaces were
  // left out.
  for (const auto& [c, tile] : x.glyphTiles) encodeFixTile(glyphOf(c)->data(), &images.fix[tile * FixTileBytes]);
  const std::span<const std::uint8_t> sound = soundStandInBytes();
  images.sound.assign(sound.begin(), sound.end());

  // The palettes as the viewer starts: the set's, the text's, the backdrop.
  ViewerData data;
  for (std::size_t p = 0; p < set.palettes.size() && p < 256; ++p) {
    for (std::size_t c = 0; c < 16; ++c) data.palettes[16 * p + c] = set.palettes[p][c].bits;
  }
  // Glyphs are drawn in colour 1, so one word is enough: for palette 15 it is word 241.
  if (x.textPalette >= 0 && out.layout.text) data.palettes[static_cast<std::size_t>(16 * x.textPalette + 1)] = KitText;
  // A set with all 256 palettes keeps its own colour at this word; the layout then reports
  // whichever is in use.
  if (set.palettes.size() < 256) data.palettes[BackdropWord] = KitBackdrop;
  out.layout.backdrop = data.palettes[BackdropWord];
  out.layout.textColour = KitText;
  data.emptyFixWord = EmptyFixWord;
  data.autoAnimationSpeed = out.layout.speed;
  data.variants = variantData(set, out.layout, x);
  for (const ViewerPage& page : out.layout.pages) data.pages.push_back(pageData(set.map, page, x));

  const std::span<const std::uint8_t> program = viewerBytes();
  // Rounds the program's size up to a multiple of 16, so 1000 becomes 1008. The data is serialized
  // for this base, so the resize below must pad the program to exactly that length before the data
  // is appended.
  const std::uint32_t base = static_cast<std::uint32_t>((program.size() + 15) / 16 * 16);
  std::uint32_t header = 0;
  const Bytes dataBytes = viewerDataBytes(data, base, header);
  images.program.assign(program.begin(), program.end());
  images.program.resize(base, 0);
  images.program.insert(images.program.end(), dataBytes.begin(), dataBytes.end());

  if (!hostName.empty()) {
    out.host = hostSetNamed(hostName);
    if (out.host == nullptr) {
      return Failure{"'" + hostName + "' is not a host set the kit knows (" + hostSetNames() + ")"};
    }
  } else {
    // Needs the program image at its full length and the tile count with swatches, so it can't run
    // earlier.
    Result<const HostSet*> host = smallestHostFor(spriteTiles, images.program.size());
    if (!host) return Failure{"the viewer does not fit a host set: " + host.reason()};
    out.host = *host;
  }
  out.layout.host = std::string(out.host->name);
  // Writes the highest byte first, the 68000's order: 0x00012345 is stored as 00 01 23 45.
  const auto put32 = [&](std::uint32_t at, std::uint32_t value) {
    for (int b = 0; b < 4; ++b) images.program[at + static_cast<std::uint32_t>(b)] = static_cast<std::uint8_t>(value >> (24 - 8 * b));
  };
  put32(HeaderViewerData, header);
  put32(HeaderProgramSize, out.host->programWindow());
  if (Status patched = patchHeader(images.program, fields, "the viewer's program"); !patched) return patched.failure();
  // A host given by name had no size test above, so images too large for it are reported here.
  Result<std::vector<RomSetFile>> files = cartridgeFiles(*out.host, images);
  if (!files) return Failure{"the viewer does not fit " + std::string(out.host->name) + ": " + files.reason()};
  out.files = std::move(*files);
  for (RomSetFile& f : systemFiles()) out.files.push_back(std::move(f));
  return out;
}

}  // namespace kit
