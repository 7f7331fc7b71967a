#pragma once
#include <cstddef>
#include <vector>

#include "common/result.h"
#include "set/colours.h"
#include "set/given_palettes.h"
#include "set/sources.h"

// The set's third stage: the palettes, and which one each unit uses.
namespace kit {

struct PaletteAssignment {
  // Palettes 0 to the highest used; a number no palette takes is all 0.
  // Word 0 of palette 0 is the reference black.
  std::vector<PaletteWords> palettes;
  std::vector<std::size_t> paletteOf;  // of each unit (0 for a blank one)
  std::vector<std::size_t> givenAt;    // the number of each given palette; its variants follow it
  std::size_t used = 0;                // palettes the set takes
  std::size_t lowerBound = 0;          // no assignment needs fewer palettes
};

// The given palettes keep their slots; the others are numbered from the
// rules' first free number on: given palettes of fix assets, the fix
// groups', the other given palettes, the other groups'. Within a group
// (assets of different groups never share a palette) each distinct bank of
// an indexed picture is a palette of its own, its colours kept where they
// are; a true-colour unit goes into a bank of its group that holds all its
// colours, or else its colours are packed with the group's others'.
Result<PaletteAssignment> assignPalettes(const SetDescription& description, const Sources& sources,
                                         const std::vector<UnitColours>& colours,
                                         const std::vector<GivenPalette>& given);

}  // namespace kit
