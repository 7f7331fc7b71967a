/*
 * Holds the constant facts of both layers in one table and looks a row up by its layer.
 */
#include "map/layers.h"

#include "formats/eyecatcher.h"
#include "formats/fix_tile.h"
#include "formats/map_words.h"
#include "formats/sprite_tile.h"

namespace kit {

// The rows must stand in the order of Layer's values, because layerRules uses the value as the
// index. Fields are filled by position, so a new one in LayerRules needs its value at the same
// place in both rows.
const LayerRules LayerTable[2] = {
    {Layer::Sprite, "sprite", "frame", "frames", "sprites", TileKind::Sprite, SpriteTileSide, SpriteTileNumbers,
     std::nullopt, BankBlankTile, "the system keeps sprite tile 0xFF blank", "sprite tile numbers reach tiles 0 to 1048575",
     256, true, true, true, StripTiles * SpriteTileSide},
    {Layer::Fix, "fix", "cell", "cells", "fix cells", TileKind::Fix, FixTileSide, FixRomTiles, BlankFixTile,
     BlankFixTile, "the system fills the fix layer with it", "the fix ROM holds tiles 0 to 4095", FixPalettes, false,
     false, false, 8192},
};

const LayerRules& layerRules(Layer layer) { return LayerTable[static_cast<std::size_t>(layer)]; }

}  // namespace kit
