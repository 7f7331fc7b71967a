#pragma once
#include <array>
#include <optional>
#include <vector>

#include "common/result.h"
#include "formats/colour_word.h"
#include "set/palette_packing.h"
#include "set/sources.h"

// The set's second stage: what colours each unit needs.
namespace kit {

using PaletteWords = std::array<ColourWord, 16>;

struct UnitColours {
  bool blank = true;                  // no pixel of any of its tiles is drawn
  std::optional<PaletteWords> bank;   // an indexed picture's bank of 16 colours, as words
  ColourSet colours;                  // a true-colour picture's colours, ascending
  std::optional<std::size_t> given;   // drawn with this given palette, not packed
};

struct GivenPalette;

// Measures every unit: an indexed picture's unit uses one bank of 16 colours
// (colour 0 of each bank is transparency), a true-colour one at most 15
// colours (alpha below 128 is transparency). A unit that mixes banks or has
// more colours is refused, naming the tile. A unit of an asset drawn with a
// given palette takes its colour numbers from it: an indexed picture's
// indices (modulo 16), a true-colour picture's colours, each of which the
// palette must hold (its entry 0's colour is transparent).
Result<std::vector<UnitColours>> measureColours(const Sources& sources, const std::vector<GivenPalette>& given);

// The colour numbers of one tile through its palette: side x side, row by
// row, 0 where the picture is transparent.
void colourNumbers(const SourceAsset& asset, const TileAt& at, const PaletteWords& palette, std::uint8_t* block);

}  // namespace kit
