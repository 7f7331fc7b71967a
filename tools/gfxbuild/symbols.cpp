/*
 * Builds the names given to the generated code by joining an asset, map, palette or object name to
 * a suffix. The three tables hold the fixed parts, and the functions look up their row by the
 * enum's value. Names for numbers are put in capitals, while names for arrays keep the letters
 * they were given. Two predicates tell which rows apply to a given asset or map.
 */
#include "tools/gfxbuild/symbols.h"

#include "map/code_names.h"

namespace kit {

// Rows must stand in the order of the enum: setSymbol indexes by the enumerator and never compares
// the symbol field.
const SetSymbolRow SetSymbols[5] = {
    {SetSymbol::PaletteCount, "GFX_PALETTE_COUNT", "the number of palettes"},
    {SetSymbol::Palettes, "gfx_palettes", "the set's palettes"},
    {SetSymbol::EyecatcherBank, "GFX_EYECATCHER_BANK", "the startup animation's bank"},
    {SetSymbol::AutoAnimationTicks, "GFX_AUTOANIM_TICKS", "the auto-animation's step"},
    {SetSymbol::MapObjectType, "gfx_map_object", "the type of the tile maps' objects"},
};

// Also indexed by enumerator, so a new one needs its row at the same position. UnitCount has an
// empty suffix because assetSymbol chooses it by layer, and its last text stays open for the
// unit's name.
const AssetSymbolRow AssetSymbols[11] = {
    {AssetSymbol::FirstTile, "_FIRST_TILE", true, "first tile"},
    {AssetSymbol::TileCount, "_TILE_COUNT", true, "count of tiles"},
    {AssetSymbol::UnitCount, "", true, "count of "},
    {AssetSymbol::Width, "_WIDTH", true, "width"},
    {AssetSymbol::Height, "_HEIGHT", true, "height"},
    {AssetSymbol::Phases, "_PHASES", true, "phases"},
    {AssetSymbol::Tiles, "_tiles", false, "tiles"},
    {AssetSymbol::Palettes, "_palettes", false, "palettes"},
    {AssetSymbol::Frames, "_frames", false, "frames"},
    {AssetSymbol::Frame, "_frame", false, "frames"},
    {AssetSymbol::Cells, "_cells", false, "cells"},
};

const TileMapSymbolRow TileMapSymbols[8] = {
    {TileMapSymbol::Width, "_WIDTH", true, "width"},
    {TileMapSymbol::Height, "_HEIGHT", true, "height"},
    {TileMapSymbol::WordCount, "_WORD_COUNT", true, "count of words"},
    {TileMapSymbol::Words, "_words", false, "words"},
    {TileMapSymbol::ScreensAcross, "_SCREENS_ACROSS", true, "screens across"},
    {TileMapSymbol::ScreensDown, "_SCREENS_DOWN", true, "screens down"},
    {TileMapSymbol::ObjectCount, "_OBJECT_COUNT", true, "count of objects"},
    {TileMapSymbol::Objects, "_objects", false, "objects"},
};

const char* setSymbol(SetSymbol symbol) { return SetSymbols[static_cast<std::size_t>(symbol)].name; }

std::string assetSymbol(AssetSymbol symbol, const std::string& asset, Layer layer) {
  const AssetSymbolRow& row = AssetSymbols[static_cast<std::size_t>(symbol)];
  // For an asset "hero", UnitCount gives HERO_FRAME_COUNT on the sprite layer and HERO_CELL_COUNT
  // on the other.
  const std::string suffix = symbol == AssetSymbol::UnitCount ? (layer == Layer::Sprite ? "_FRAME_COUNT" : "_CELL_COUNT")
                                                              : std::string(row.suffix);
  return (row.capitals ? upperCase(asset) : asset) + suffix;
}

std::string frameSymbol(const std::string& asset, std::size_t frame) {
  return assetSymbol(AssetSymbol::Frame, asset, Layer::Sprite) + std::to_string(frame);
}

// A tileset has Tiles but no frames or cells; any other asset has Palettes, Frames and Frame on
// the sprite layer, or Cells off it. A new enumerator falls to the default and counts as present
// for every asset.
bool assetHasSymbol(AssetSymbol symbol, Layer layer, bool tileset, bool autoAnimated) {
  const bool sprite = layer == Layer::Sprite;
  switch (symbol) {
    case AssetSymbol::Phases: return autoAnimated;
    case AssetSymbol::Tiles: return tileset;
    case AssetSymbol::Palettes:
    case AssetSymbol::Frames:
    case AssetSymbol::Frame: return !tileset && sprite;
    case AssetSymbol::Cells: return !tileset && !sprite;
    default: return true;
  }
}

std::string tileMapSymbol(TileMapSymbol symbol, const std::string& map) {
  const TileMapSymbolRow& row = TileMapSymbols[static_cast<std::size_t>(symbol)];
  return (row.capitals ? upperCase(map) : map) + row.suffix;
}

// Screens and objects are independent, so a map may have both groups of names, one or neither; the
// size and word names are there regardless.
bool tileMapHasSymbol(TileMapSymbol symbol, bool screens, bool objects) {
  switch (symbol) {
    case TileMapSymbol::ScreensAcross:
    case TileMapSymbol::ScreensDown: return screens;
    case TileMapSymbol::ObjectCount:
    case TileMapSymbol::Objects: return objects;
    default: return true;
  }
}

std::string paletteSymbol(const std::string& palette) { return upperCase(palette) + "_PALETTE"; }

// Palette "hero" with variant "red" gives HERO_PALETTE_RED.
std::string paletteVariantSymbol(const std::string& palette, const std::string& variant) {
  return paletteSymbol(palette) + "_" + upperCase(variant);
}

std::string dataNumberSymbol(const std::string& asset, const std::string& key) {
  return upperCase(asset) + "_" + upperCase(key);
}

// For asset "hero" and key "path" the length is HERO_PATH_COUNT, beside the array hero_path from
// dataArraySymbol.
std::string dataCountSymbol(const std::string& asset, const std::string& key) {
  return dataNumberSymbol(asset, key) + "_COUNT";
}

std::string dataArraySymbol(const std::string& asset, const std::string& key) { return asset + "_" + key; }

// The field is joined unchanged, so a property's name has to go through objectPropertyField first.
// Map "town", index 3 and field "name" give town_object3_name.
std::string objectTextSymbol(const std::string& map, std::size_t index, const std::string& field) {
  return map + "_object" + std::to_string(index) + "_" + field;
}

// Converts the property's name itself, unlike objectTextSymbol, then puts the whole in capitals.
std::string objectNumberSymbol(const std::string& map, std::size_t index, const std::string& property) {
  return upperCase(objectTextSymbol(map, index, literalCodeNameOf(property)));
}

std::string objectPropertyField(const std::string& property) { return literalCodeNameOf(property); }

// "out/my-gfx.h" gives GFXBUILD_MY_GFX_H: the folders are dropped at the last slash of either
// kind, and every byte other than A-Z or 0-9 becomes '_'. The prefix also keeps a file name that
// begins with a digit from starting the macro.
std::string headerGuardSymbol(std::string_view headerFile) {
  const std::size_t slash = headerFile.find_last_of("/\\");
  const std::string base(slash == std::string_view::npos ? headerFile : headerFile.substr(slash + 1));
  std::string guard = "GFXBUILD_";
  for (const char c : upperCase(base)) guard += (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  return guard;
}

}  // namespace kit
