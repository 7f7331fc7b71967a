#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/tile_kinds.h"
#include "map/set_description.h"

// What sets the two layers apart, as one row each: the set's stages read
// these rules and are written once for both.
namespace kit {

struct LayerRules {
  Layer layer;
  std::string_view name;      // "sprite", "fix": how messages name an asset of it
  std::string_view unit;      // "frame", "cell"
  std::string_view units;     // "frames", "cells"
  std::string_view plural;    // "sprites", "fix cells": how messages name the layer
  TileKind tiles;             // the layout of its tiles (side, bytes, codec)
  int side;                   // tiles are side x side pixels
  std::uint32_t tileNumbers;  // the tiles its words reach
  // The tile that blank tiles use when the layer has one kept blank by the
  // system (the fix layer's 255); otherwise a blank tile is stored once,
  // where the first one falls.
  std::optional<std::uint32_t> blankTile;
  // A tile the system needs blank, which no drawn tile may take, and why.
  std::uint32_t keptBlank;
  std::string_view keptBlankWhy;
  std::string_view reach;     // what its tile numbers reach, in words: "the fix ROM holds tiles 0 to 4095"
  std::uint32_t palettes;     // the palettes its words reach
  bool flips;                 // its words have flip bits
  bool autoAnimation;         // its words can name auto-animated tiles
  // The map lists a frame's tiles strip by strip (column by column, each
  // top to bottom), as the hardware draws sprites; otherwise row by row.
  bool stripsFirst;
  std::int32_t mostUnitHeight;  // a frame is at most one strip tall
};

const LayerRules& layerRules(Layer layer);

// Both rows, in the order the set lists its assets: sprites, then fix.
extern const LayerRules LayerTable[2];

}  // namespace kit
