#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "map/set_description.h"

// What the viewer cartridge shows of a set, page by page, as plain data: the
// set's map keeps it (the viewer room lays the pages out and makes the
// cartridge from them), and what each page shows is drawn from it.
namespace kit {

// The screen's parts for the pages: a line of text at the top (fix row 3,
// y 8 to 15), and below it the art: sprites in a grid of 20 x 13 cells of
// 16 x 16 (one strip a column, y 16 to 223), and the fix layer's 40 x 26
// cells of 8 x 8 from y 16.
inline constexpr int ArtTop = 16;
inline constexpr int TitleY = 8;
inline constexpr int SpriteGridColumns = 20;
inline constexpr int SpriteGridRows = 13;
inline constexpr int FixGridColumns = 40;
inline constexpr int FixGridRows = 26;
inline constexpr std::size_t TextColumns = 40;

// A thing a page shows, its top left at (x, y) on the screen.
struct PageItem {
  enum class Kind { Text, Frame, Animation, TileMap, Palettes };
  Kind kind = Kind::Text;
  std::int32_t x = 0, y = 0;
  std::string text;                 // Text, as the font writes it
  Layer layer = Layer::Sprite;      // Frame, Animation: the asset's layer
  std::string name;                 // the asset or the tile map
  std::uint32_t frame = 0;          // Frame: the asset's frame or cell
  std::string animation;            // Animation: its name
  std::vector<std::array<std::uint32_t, 2>> steps;  // Animation: each step's frame and video frames
  std::int32_t across = 0, down = 0;  // TileMap: the cells of its window
  std::vector<std::uint32_t> palettes;  // Palettes: a row each, two rows to a line of cells
  friend bool operator==(const PageItem&, const PageItem&) = default;
};

struct ViewerPage {
  std::vector<PageItem> items;
  friend bool operator==(const ViewerPage&, const ViewerPage&) = default;
};

struct ViewerLayout {
  std::string host;                    // the MAME set the viewer runs as
  std::uint16_t speed = 7;             // the auto-animation's video frames a phase, less one
  std::uint16_t backdrop = 0;          // the backdrop's colour word
  std::uint16_t textColour = 0;        // the text's colour word
  bool text = true;                    // the pages' text and the variants' names are shown
  std::vector<std::string> variants;   // B steps through them; the first state is none
  std::vector<ViewerPage> pages;
  friend bool operator==(const ViewerLayout&, const ViewerLayout&) = default;
};

// A Palettes item's rows: where palette row i of it stands.
inline constexpr int PalettesPerLine = 2;
inline constexpr int PaletteRowCells = 10;  // 2 for the label, 8 for the swatches
inline constexpr int SwatchTiles = 8;      // colours 2k and 2k + 1 in tile k

// The most animations on a page: each is one of the viewer's tracks.
inline constexpr std::size_t MostAnimationsOnAPage = 64;

}  // namespace kit
