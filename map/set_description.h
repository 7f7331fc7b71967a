#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/colour_word.h"

// What a graphics set is built from: its assets (pictures cut into sprite
// frames or fix cells) and the ROMs it is written to. gfxbuild reads it from
// a description file; the set's stages take it from there.
namespace kit {

// The two layers of the hardware's picture: sprites (16x16 tiles in strips)
// and the fix layer (8x8 tiles in a grid over the screen).
enum class Layer { Sprite, Fix };

// How far a sprite tile is shared with a stored one: not at all, when
// identical, or also when a mirror of it (through the flip bits).
enum class Dedupe { None, Exact, Flips };

// The order in which an asset with a first tile takes its tiles: row by row
// across each frame (the order the startup logo's tiles are laid out in),
// or strip by strip (column by column).
enum class TileOrder { Rows, Strips };

// A rectangle of a picture, in pixels.
struct PixelRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// A piece of data for the game's code, passed through with an asset: a
// whole number, a list of them, or a text.
struct AssetData {
  enum class Kind { Number, Numbers, Text };
  std::string key;
  Kind kind = Kind::Number;
  std::vector<std::int64_t> numbers;  // one for a Number
  std::string text;
  std::string where;  // "game.toml:12:8"
};

// An indexed picture is built by its indices (each tile keeps to one bank
// of 16 colours, the bank its palette, index 16 k transparent), or by its
// colours as a true-colour picture is (index 0 transparent), the packer
// making the palettes. Auto takes the indices where every tile keeps to one
// bank or an artist's palette is named, and the colours otherwise.
enum class IndexedColours { Auto, Indices, Packed };

struct AssetDescription {
  Layer layer = Layer::Sprite;
  std::string name;
  std::string picture;              // relative to the description's folder
  std::int32_t unitWidth = 0;       // of a frame or a cell; 0: the whole picture
  std::int32_t unitHeight = 0;
  std::optional<PixelRect> rect;    // only this part of the picture is used
  std::int32_t marginX = 0, marginY = 0;    // pixels before the first frame or cell
  std::int32_t spacingX = 0, spacingY = 0;  // pixels between frames or cells
  bool sizeGiven = false, marginGiven = false, spacingGiven = false;  // else a tileset's come from Tiled
  // Sizes rounded up to whole tiles, and a last frame or cell that the
  // picture does not fill filled out, with transparency.
  bool pad = false;
  Dedupe dedupe = Dedupe::Flips;    // the fix layer has no flip bits: at most Exact
  int autoAnimation = 0;            // sprites: 0, 4 or 8 phases
  std::optional<std::uint32_t> firstTile;  // its tiles from this one on, shared with none
  TileOrder tileOrder = TileOrder::Rows;   // with a first tile, for sprites
  std::vector<AssetData> data;             // in the order the description gives it
  // An Aseprite picture: the layers drawn (by name or "group/layer" path;
  // none: the ones the editor shows), one tag's frames only, or every tag an
  // animation for the code.
  std::vector<std::string> layers;
  std::string tag;
  bool tags = false;
  // The artist's palette it is drawn with (a name among the set's
  // palettes), or none: the packer's.
  std::string palette;
  // Assets of different groups never share a palette; by default the fix
  // assets are one group and the sprites another.
  std::string paletteGroup;
  // A colour that is transparent in a true-colour picture whatever its
  // alpha (compared after the colour rule).
  std::optional<ColourWord> transparent;
  // How an indexed picture's pixels become the hardware's.
  IndexedColours colours = IndexedColours::Auto;
  // A tileset: every tile of the picture one entry, numbered row by row as
  // the Tiled editor numbers them, for the tile maps.
  bool tiles = false;
  std::string where;                // "game.toml:12", for messages
};

// The layer's own palette group, for an asset that names none.
inline std::string paletteGroupOf(const AssetDescription& a) {
  return !a.paletteGroup.empty() ? a.paletteGroup : a.layer == Layer::Fix ? "fix" : "sprite";
}

// A palette the artist gives: its colours from a file or listed, maybe at a
// fixed number, followed by its swaps (the same tiles in other colours).
struct PaletteDescription {
  std::string name;
  std::string file;                   // relative to the description's folder; or
  std::vector<ColourWord> colours;    // listed, at most 16, entry 0 transparent
  std::optional<std::uint32_t> bank;  // entries 16 bank to 16 bank + 15 of a longer file
  bool banks = false;                 // every bank after the first a variant
  std::optional<std::uint32_t> slot;  // the palette number it must have
  std::vector<std::string> variants;      // files, at slot + 1, slot + 2, ...
  std::vector<std::string> variantNames;  // for the code; none: from the files' names
  std::string where;                  // "game.toml:12"
};

// A level drawn in the Tiled editor: one tile layer of a map, made of the
// tiles of tileset assets, as the words of the sprite strips or of the fix
// layer that show it.
struct TileMapDescription {
  std::string name;
  std::string file;   // the map, relative to the description's folder
  std::string layer;  // a tile layer, by name ("group/layer" within groups)
  Layer target = Layer::Sprite;
  bool rows = false;      // fix: the words row by row instead of column by column
  bool screens = false;   // fix: a map larger than the screen cut into screens
  std::string objects;    // an object layer whose objects go to the code, or none
  // Tileset assets named for tilesets of the map (by the tileset's file as
  // the map names it, or its name); others are matched by their pictures.
  std::vector<std::pair<std::string, std::string>> tilesets;
  std::string where;  // "game.toml:12"
};

// How the packer numbers palettes: from `first`, at most `most` of them.
struct PaletteRules {
  std::uint32_t first = 0;
  std::uint32_t most = 256;
  std::optional<ColourWord> transparent;  // every asset's colour key, unless its own
};

// Tiles that automatic placement leaves free: first to last, inclusive.
struct TileRange {
  std::uint32_t first = 0, last = 0;
  std::string text;   // as the description gives it: "0x200-0x25F"
  std::string where;  // "game.toml:12:9"
};

struct RomKind;

// A ROM the set is written to: its kind and the names of its files.
struct RomOutput {
  const RomKind* kind = nullptr;
  std::vector<std::string> files;
};

// What a cartridge of the set says of itself, and what it is made of beside
// the set's tiles: its name, maker, year, genre and NGH number (for the
// program header and the .neo file), the game's program and sound program
// (files), and the file of a cartridge the user owns that its security code
// is copied from.
struct CartridgeDescription {
  std::string name;                 // at most 16 characters
  std::string maker;                // at most 16
  std::uint32_t year = 0;
  std::uint32_t genre = 0;          // the .neo file's: 0 other, 1 action, ... 10 puzzle
  std::optional<std::uint16_t> ngh; // BCD digits, as the header holds them
  std::string program;              // the 68000's, from address 0, words high byte first
  std::string sound;                // the Z80's; empty: the kit's stand-in, which plays nothing
  std::string securityCode;
  std::string where;                // "game.toml:40"
};

struct SetDescription {
  std::string file;    // the description, as given
  std::string folder;  // every name below is relative to it
  std::vector<AssetDescription> assets;  // the sprites, then the fix assets, each in the order given
  std::vector<RomOutput> roms;
  std::string palettes;  // the palette file, as the map names it
  std::string map;       // the map, or empty when none is written
  std::string host;      // the MAME set the viewer and the ROM set are; empty: the smallest that holds them
  CartridgeDescription cartridge;
  std::optional<std::uint64_t> spriteImageBytes;  // none: the smallest that holds the tiles
  bool splitCdSprites = false;  // CD sprite files of 1 MiB each when the tiles need more
  std::vector<TileRange> reserved[2];             // by layer
  // The sprite bank of the system's startup animation, kept working: its
  // tile 0xFF blank, and the fix tiles it draws from left free.
  std::optional<std::uint32_t> eyecatcherBank;
  std::vector<PaletteDescription> givenPalettes;  // in the description's order
  PaletteRules paletteRules;
  std::vector<TileMapDescription> tileMaps;       // in the description's order
};

// The smallest size of a cartridge sprite ROM image, and the largest (2^20 tiles).
inline constexpr std::uint64_t MinimumImageBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t MaximumImageBytes = std::uint64_t{1} << 26;

// The path of a name of the description, as the tools open it.
std::string inFolder(const SetDescription& description, const std::string& name);

// Every file the set is built from (not the description itself, nor what a
// cartridge adds), each once, as the tools open them.
std::vector<std::string> inputFiles(const SetDescription& description);

}  // namespace kit
