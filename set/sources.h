#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/zeroed_block.h"
#include "map/layers.h"
#include "map/set_description.h"
#include "picture/colour_picture.h"

// The set's first stage: every asset's picture read and cut into units.
namespace kit {

// One tile of a source picture: its top-left pixel.
struct TileAt {
  std::int32_t x = 0, y = 0;
};

// Tiles that share one palette and one entry of the map: a single tile, or
// the phases of one auto-animated tile (the same place in each frame).
struct Unit {
  std::size_t asset = 0;  // into Sources::assets
  std::vector<TileAt> tiles;
  // A turn of a tile that a tile map shows turned where the hardware cannot
  // (a rotated cell; any flipped fix cell, as the fix layer has no flip
  // bits): TurnHorizontal, TurnVertical, TurnDiagonal.
  std::uint8_t mirror = 0;
};

// A true-colour pixel that is transparent (alpha below 128), among colour
// words, which never have all their bits set.
inline constexpr std::uint16_t TransparentWord = 0xFFFF;

struct SourceAsset {
  const AssetDescription* description = nullptr;
  const LayerRules* rules = nullptr;
  std::string label;                   // "game.toml:7: sprite 'hero'"
  // An indexed picture keeps its indices and palette; a true-colour one is
  // held as the colour word of each pixel (`words`, TransparentWord where
  // it is transparent), its own pixels let go.
  ColourPicture picture;
  LargeVector<std::uint16_t> words;
  std::int32_t width = 0, height = 0;  // of a frame or a cell
  std::int32_t across = 0, down = 0;   // frames or cells in the picture
  std::vector<TileAt> places;          // each frame's or cell's top left pixel, row by row
  // Where the pixels held begin in the picture's file: tiles' places are the
  // held pixels', and the map gives them in the picture's own.
  TileAt origin;
  std::size_t firstUnit = 0, unitCount = 0;  // its units, in the map's order
  // Mirrored tiles the tile maps need, after its units: each the entry it
  // mirrors and how.
  std::size_t firstMirror = 0;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> mirrors;
  // The hardware's auto-animations the tile maps show of its entries, after
  // the mirrors: each one unit whose phases are the entries' tiles.
  std::size_t firstAnimated = 0;
  std::vector<std::vector<std::uint32_t>> animated;
  // What the picture's file adds for the game's code after the description's
  // data: an Aseprite file's animations and slices.
  std::vector<AssetData> data;
};

struct Sources {
  // The fix assets first, then the sprites, each in the description's
  // order: the fix layer's colours are packed first, into the palettes
  // 0 to 15 that it reaches.
  std::vector<SourceAsset> assets;
  std::vector<Unit> units;
  std::vector<std::string> notes;  // what reading the pictures noticed

  bool isFix(const Unit& unit) const { return assets[unit.asset].rules->layer == Layer::Fix; }
};

// What the tile maps add to their tileset assets, by the description's
// index of the asset: the mirrors of fix tiles they show flipped, and the
// colour a tileset of the map names transparent.
struct SourceExtras {
  std::vector<std::vector<std::pair<std::uint32_t, std::uint8_t>>> mirrors;
  std::vector<std::vector<std::vector<std::uint32_t>>> animated;  // the units of each auto-animation
  std::vector<std::optional<ColourWord>> keys;
};

// The bank of 16 of an indexed picture's palette that a unit's pixels keep
// to (every phase of it: they share a palette), -1 when all are
// transparent; or, where they mix banks, the tile where they first do and
// two colours of different banks (`colour`, of `bank`, and `other`).
struct UnitBank {
  int bank = -1, colour = 0;
  bool mixed = false;
  int other = 0;
  TileAt at;
};
UnitBank unitBank(const SourceAsset& asset, const Unit& unit);

// Reads every asset's picture and cuts it into units: frames (or cells) row
// by row; a frame's tiles strip by strip (each top to bottom), a cell's row
// by row; an auto-animation's frames as the phases of one frame.
Result<Sources> loadSources(const SetDescription& description, const SourceExtras& extras = {});

}  // namespace kit
