#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "set/colours.h"
#include "map/set_description.h"

// The artist's palettes of a set, read from their files: each with its
// variants, the palette swaps that follow it.
namespace kit {

struct GivenPalette {
  struct Variant {
    std::string name;  // for the code: "p2" of HERO_PALETTE_P2
    PaletteWords words{};
  };
  const PaletteDescription* description = nullptr;
  PaletteWords words{};
  std::size_t entries = 0;  // how many of the 16 the source gives
  std::vector<Variant> variants;
  std::string label;  // "game.toml:3: palette 'hero'"
};

// Reads every palette the description gives. A source of more than 16
// colours gives its first 16, or its bank's; variants must give as many
// entries as their palette.
Result<std::vector<GivenPalette>> loadGivenPalettes(const SetDescription& description);

// A variant's name for the code from its file's: "hero_p2.gpl" of palette
// "hero" gives "p2" (a name that does not begin with the palette's is taken
// whole), every character but letters and digits made '_'.
std::string variantNameOf(const std::string& file, const std::string& palette);

// The given palette an asset is drawn with, or nothing.
std::optional<std::size_t> givenPaletteOf(const std::vector<GivenPalette>& palettes, const AssetDescription& asset);

}  // namespace kit
