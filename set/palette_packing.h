#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/colour_word.h"

// Packing the colour sets of true-colour tiles into as few 15-colour
// palettes as a good heuristic finds (the problem is NP-hard), with fix
// tiles' sets kept in the first palettes, where the fix layer can use them.
namespace kit {

inline constexpr std::size_t PaletteColours = 15;  // colour 0 is transparency

// The distinct colours of a tile (or of the phases of one auto-animated
// tile), ascending; at most PaletteColours.
using ColourSet = std::vector<ColourWord>;

struct ColourSetPacking {
  std::vector<ColourSet> palettes;     // each palette's colours, ascending
  std::vector<std::size_t> paletteOf;  // the palette of each set given
  std::size_t fixPalettes = 0;         // palettes 0 to this - 1 hold every fix set
};

// Packs `sets`; `forFix[i]` marks the sets of fix tiles.
ColourSetPacking packColourSets(const std::vector<ColourSet>& sets, const std::vector<bool>& forFix);

// A number of palettes that no packing of `sets` goes below: the larger of
// all the colours over 15, and a group of sets no two of which fit one
// palette together. The counting stops once it passes `most`: whatever it
// returns above `most` means "more than `most`".
std::size_t packingLowerBound(const std::vector<ColourSet>& sets, std::size_t most = SIZE_MAX);

}  // namespace kit
