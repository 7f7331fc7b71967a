#pragma once
#include <cstddef>
#include <vector>

#include "common/result.h"
#include "gfxset/colours.h"
#include "gfxset/sources.h"

// The set's third stage: the palettes, and which one each unit uses.
namespace kit {

struct PaletteAssignment {
  std::vector<PaletteWords> palettes;  // word 0 of palette 0 is the reference black
  std::vector<std::size_t> paletteOf;  // of each unit (0 for a blank one)
  std::size_t lowerBound = 0;          // no assignment needs fewer palettes
};

// Each distinct bank of an indexed picture is a palette of its own, its
// colours kept where they are; a true-colour unit goes into a bank that holds
// all its colours, or else its colours are packed with the others'. The fix
// layer's palettes come first (it reaches palettes 0 to 15): its banks, then
// its packed palettes, then the sprites' banks and packed palettes.
Result<PaletteAssignment> assignPalettes(const Sources& sources, const std::vector<UnitColours>& colours);

}  // namespace kit
