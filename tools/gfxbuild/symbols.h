#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "map/set_description.h"

// Every name the game's code is given, said once: the C writer, the
// assembler writer and the check that no two names are one all take the
// names from here, so that a name added to the code is one the check knows.
namespace kit {

// What the code names: the whole set's, an asset's and a tile map's. A
// table row each: how its name is made, whether the description alone says
// the code has it (the check runs before the build too), and what a clash
// calls it.
enum class SetSymbol { PaletteCount, Palettes, EyecatcherBank, AutoAnimationTicks, MapObjectType };
enum class AssetSymbol { FirstTile, TileCount, UnitCount, Width, Height, Phases, Tiles, Palettes, Frames, Frame, Cells };
enum class TileMapSymbol { Width, Height, WordCount, Words, ScreensAcross, ScreensDown, ObjectCount, Objects };

struct SetSymbolRow {
  SetSymbol symbol;
  const char* name;
  const char* what;  // "the number of palettes"
};
struct AssetSymbolRow {
  AssetSymbol symbol;
  const char* suffix;  // after the asset's name: "_FIRST_TILE" (a macro, the name in capitals), "_frames"
  bool capitals;
  const char* thing;   // "first tile"
};
struct TileMapSymbolRow {
  TileMapSymbol symbol;
  const char* suffix;
  bool capitals;
  const char* thing;
};

extern const SetSymbolRow SetSymbols[5];
extern const AssetSymbolRow AssetSymbols[11];
extern const TileMapSymbolRow TileMapSymbols[8];

const char* setSymbol(SetSymbol symbol);

// An asset's name of that row; the count of its units is FRAME_COUNT or
// CELL_COUNT by its layer; Frame is the prefix of each frame's list, its
// number following (hero_frame0, hero_frame1, ...).
std::string assetSymbol(AssetSymbol symbol, const std::string& asset, Layer layer);
std::string frameSymbol(const std::string& asset, std::size_t frame);
// Whether an asset's code has the name of that row.
bool assetHasSymbol(AssetSymbol symbol, Layer layer, bool tileset, bool autoAnimated);

std::string tileMapSymbol(TileMapSymbol symbol, const std::string& map);
bool tileMapHasSymbol(TileMapSymbol symbol, bool screens, bool objects);

// A named palette's number and each of its variants'.
std::string paletteSymbol(const std::string& palette);
std::string paletteVariantSymbol(const std::string& palette, const std::string& variant);

// An asset's data: a number's macro, a list's length, a list's or a text's array.
std::string dataNumberSymbol(const std::string& asset, const std::string& key);
std::string dataCountSymbol(const std::string& asset, const std::string& key);
std::string dataArraySymbol(const std::string& asset, const std::string& key);

// A tile map's object `index`: a text of it (its name, its type, a text
// property) as an array, a whole-number property as a macro.
std::string objectTextSymbol(const std::string& map, std::size_t index, const std::string& field);
std::string objectNumberSymbol(const std::string& map, std::size_t index, const std::string& property);
// The key under which an object's text property is written (its name for code).
std::string objectPropertyField(const std::string& property);

// The macro that keeps the C header from being read twice.
std::string headerGuardSymbol(std::string_view headerFile);

}  // namespace kit
