// Packing colour sets into palettes: every set lands in a palette that holds
// it, the fix layer's in the first ones, and no packing beats the bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "set/palette_packing.h"

namespace {

kit::ColourSet colourSet(const std::set<std::uint16_t>& words) {
  kit::ColourSet set;
  for (std::uint16_t w : words) set.push_back(kit::ColourWord{w});
  return set;
}

TEST(PalettePacking, EverySetFitsItsPaletteAndNoneBelowTheBound) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    std::vector<kit::ColourSet> sets;
    std::vector<bool> forFix;
    std::uniform_int_distribution<int> size(1, 15), colour(0, 40 + round * 5);
    for (int i = 0; i < 60; ++i) {
      std::set<std::uint16_t> s;
      const int n = size(random);
      while (static_cast<int>(s.size()) < n) s.insert(static_cast<std::uint16_t>(colour(random)));
      sets.push_back(colourSet(s));
      forFix.push_back(i % 7 == 0);
    }
    const kit::ColourSetPacking packing = kit::packColourSets(sets, forFix);
    const std::size_t bound = kit::packingLowerBound(sets);
    EXPECT_GE(packing.palettes.size(), bound);
    for (const kit::ColourSet& palette : packing.palettes) {
      EXPECT_LE(palette.size(), kit::PaletteColours);
      EXPECT_TRUE(std::is_sorted(palette.begin(), palette.end()));
    }
    for (std::size_t i = 0; i < sets.size(); ++i) {
      const kit::ColourSet& palette = packing.palettes[packing.paletteOf[i]];
      EXPECT_TRUE(std::includes(palette.begin(), palette.end(), sets[i].begin(), sets[i].end())) << i;
      if (forFix[i]) {
        EXPECT_LT(packing.paletteOf[i], packing.fixPalettes) << i;
      }
    }
  }
}

TEST(PalettePacking, FindsTheBestPackingOfSubsetsAndMerges) {
  // Sets drawn from two palettes of 15 colours each, given mixed up: two
  // palettes suffice, and the bound says so.
  std::mt19937 random(5);
  std::vector<kit::ColourSet> sets;
  for (int i = 0; i < 40; ++i) {
    const std::uint16_t base = i % 2 ? 100 : 200;
    std::set<std::uint16_t> s;
    for (int k = 0; k < 15; ++k) {
      if (random() % 3 == 0) s.insert(static_cast<std::uint16_t>(base + k));
    }
    s.insert(base);
    sets.push_back(colourSet(s));
  }
  kit::ColourSet full;
  for (std::uint16_t w = 100; w < 115; ++w) full.push_back(kit::ColourWord{w});
  sets.push_back(full);
  const kit::ColourSetPacking packing = kit::packColourSets(sets, std::vector<bool>(sets.size(), false));
  EXPECT_EQ(packing.palettes.size(), 2u);
  EXPECT_EQ(kit::packingLowerBound(sets), 2u);
  // Ten sets of 3 colours, 30 colours in all: two palettes, found by merging.
  std::vector<kit::ColourSet> small;
  for (std::uint16_t i = 0; i < 10; ++i) {
    small.push_back(colourSet({static_cast<std::uint16_t>(3 * i), static_cast<std::uint16_t>(3 * i + 1),
                               static_cast<std::uint16_t>(3 * i + 2)}));
  }
  EXPECT_EQ(kit::packColourSets(small, std::vector<bool>(small.size(), false)).palettes.size(), 2u);
  EXPECT_EQ(kit::packingLowerBound(small), 2u);
}

}  // namespace
