// The graphics set's stages one by one, each on small pictures: how assets
// are cut into units, what colours a unit needs, which palettes the units
// get, and where their tiles are placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "set/colours.h"
#include "set/given_palettes.h"
#include "set/palettes.h"
#include "set/placement.h"
#include "set/sources.h"
#include "set/tile_maps.h"
#include "support/pcx_writer.h"
#include "support/test_data.h"
#include "support/tool_runner.h"

using testkit::Bytes;

namespace {

using testkit::rampPalette;
using testkit::tileRow;

// A test tile with colours in one bank of 16. The remainder plus 1 lies between 1 and 15, so a
// drawing has no transparent pixel and does not count as blank. Pixel (0, 0) gets 16 * bank + n %
// 15 + 1, so drawing(1, 16) starts with colour 2, the number one of the refusals below quotes.
Bytes drawing(int n, int side, int bank = 0) {
  Bytes tile(static_cast<std::size_t>(side * side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // With side 16 the far coordinate is 15, so every product vanishes modulo 15 at the corners
      // and all four corners get n % 15 + 1. Drawings with different n from 1 to 14 are therefore
      // neither equal nor mirrors of each other, which the expected tile numbers rely on. The x *
      // y * n term keeps the picture from being its own mirror.
      tile[static_cast<std::size_t>(y * side + x)] =
          static_cast<std::uint8_t>(16 * bank + (x * (n + 2) + y * (2 * n + 3) + x * y * n + n) % 15 + 1);
    }
  }
  return tile;
}

// A flip undoes itself, so the placement test uses this both to make a mirrored input tile and to
// turn a stored tile back into what its map entry draws.
Bytes mirrored(const Bytes& tile, int side, bool horizontal, bool vertical) {
  return testkit::flippedBlock(tile, side, horizontal, vertical);
}

// A set of assets whose pictures live in a sandbox.
struct TestSet {
  testkit::Sandbox box;
  kit::SetDescription description;

  TestSet() {
    description.file = "game.toml";
    // Pictures are named by file name alone, so the folder must be the sandbox that add writes
    // them to.
    description.folder = box.dir().string();
  }
  // Writes the picture and appends an asset that refers to it. The result refers to the element
  // inside description.assets, which a later add may move, so finish changing one asset before
  // adding the next.
  kit::AssetDescription& add(kit::Layer layer, const std::string& name, const Bytes& picture) {
    box.write(name + ".pcx", picture);
    kit::AssetDescription a;
    a.layer = layer;
    a.name = name;
    a.picture = name + ".pcx";
    // Sprites can be drawn flipped by the hardware and the fix layer cannot, so only sprites start
    // out sharing mirrored tiles. Tests override this through the returned reference.
    a.dedupe = layer == kit::Layer::Sprite ? kit::Dedupe::Flips : kit::Dedupe::Exact;
    if (layer == kit::Layer::Fix) a.unitWidth = a.unitHeight = 8;  // as a description's [[fix]] has them
    // Taken before the push, so the first asset is at game.toml:1 and the second at game.toml:2.
    // The expected refusals name assets by these positions.
    a.where = "game.toml:" + std::to_string(description.assets.size() + 1);
    description.assets.push_back(a);
    return description.assets.back();
  }
};

// Every stage up to the placement of one layer.
struct Staged {
  // Each source asset points to its description, so the SetDescription passed to stage has to
  // outlive this.
  kit::Sources sources;
  // One element for each unit, in the order of sources.units; palettes.paletteOf follows the same
  // order.
  std::vector<kit::UnitColours> colours;
  kit::PaletteAssignment palettes;
};

// Runs loading, measuring and assigning in turn, each fed with the results before it, and with no
// given palettes. It uses EXPECT because gtest's ASSERT macros return without a value and do not
// compile in a function that returns one.
Staged stage(const kit::SetDescription& d) {
  Staged s;
  kit::Result<kit::Sources> sources = kit::loadSources(d);
  EXPECT_TRUE(sources) << sources.reason();
  // The failed expectation is already recorded. The early return keeps the next line from reading
  // a result that holds no value, and the caller goes on with the stages that were reached.
  if (!sources) return s;
  s.sources = std::move(*sources);
  kit::Result<std::vector<kit::UnitColours>> colours = kit::measureColours(s.sources, {});
  EXPECT_TRUE(colours) << colours.reason();
  if (!colours) return s;
  s.colours = std::move(*colours);
  kit::Result<kit::PaletteAssignment> palettes = kit::assignPalettes(d, s.sources, s.colours, {});
  EXPECT_TRUE(palettes) << palettes.reason();
  if (palettes) s.palettes = std::move(*palettes);
  return s;
}

TEST(Sources, FramesAreCutStripByStripAndCellsRowByRow) {
  TestSet set;
  // A 32x32 picture of four 16x16 tiles, as one frame; the same for 16x16 fix cells.
  const Bytes square = testkit::makePcx256(32, 32, Bytes(32 * 32, 1), rampPalette());
  set.add(kit::Layer::Sprite, "frame", square);
  // Each call returns one reference, so the width is set here and the height through back() below.
  // With 16x16 cells instead of the default 8x8, a cell covers four fix tiles and the order within
  // a cell becomes visible.
  set.add(kit::Layer::Fix, "cells", square).unitWidth = 16;
  set.description.assets.back().unitHeight = 16;
  kit::AssetDescription& spin = set.add(kit::Layer::Sprite, "spin", tileRow({drawing(1, 16), drawing(2, 16),
                                                                            drawing(3, 16), drawing(4, 16)}, 16));
  spin.unitWidth = 16;
  // The picture is 64 pixels wide and a unit 16, which gives four frames. As phases of one
  // animation they become a single unit with four tiles, not four units.
  spin.autoAnimation = 4;
  const kit::Result<kit::Sources> sources = kit::loadSources(set.description);
  ASSERT_TRUE(sources) << sources.reason();
  // The fix assets first: their colours are packed first.
  ASSERT_EQ(sources->assets.size(), 3u);
  // It was added second, so this shows that the sources do not keep the order of the description.
  EXPECT_EQ(sources->assets[0].description->name, "cells");
  // Lists the pixel corners of an asset's tiles, one inner list per unit. Units of all assets lie
  // in one shared list, and an asset owns the range of unitCount units from firstUnit.
  auto places = [&](std::size_t asset) {
    std::vector<std::vector<std::pair<int, int>>> out;
    const kit::SourceAsset& a = sources->assets[asset];
    for (std::size_t u = a.firstUnit; u < a.firstUnit + a.unitCount; ++u) {
      out.emplace_back();
      for (const kit::TileAt& at : sources->units[u].tiles) out.back().emplace_back(at.x, at.y);
    }
    return out;
  };
  using Places = std::vector<std::vector<std::pair<int, int>>>;
  // Cells of 2x2 fix tiles, row by row within each, cell after cell.
  EXPECT_EQ(places(0), (Places{{{0, 0}}, {{8, 0}}, {{0, 8}}, {{8, 8}}, {{16, 0}}, {{24, 0}}, {{16, 8}}, {{24, 8}},
                               {{0, 16}}, {{8, 16}}, {{0, 24}}, {{8, 24}}, {{16, 16}}, {{24, 16}}, {{16, 24}},
                               {{24, 24}}}));
  // A frame strip by strip, each top to bottom.
  EXPECT_EQ(places(1), (Places{{{0, 0}}, {{0, 16}}, {{16, 0}}, {{16, 16}}}));
  // An auto-animation's frames as the phases of one unit.
  EXPECT_EQ(places(2), (Places{{{0, 0}, {16, 0}, {32, 0}, {48, 0}}}));
}

TEST(Colours, EachUnitNeedsOneBankOrAtMostFifteenColours) {
  const struct {
    const char* what;
    Bytes tile;
    // True when every pixel is colour 0 of its bank. A tile filled with 48 is blank as well, since
    // 48 = 3 * 16 + 0, and it then needs no bank at all.
    bool blank;
    int bank;  // -1: none
    // Empty when measuring must succeed; otherwise the exact reason expected.
    std::string refusal;
  } cases[] = {
      {"blank", Bytes(256, 0), true, -1, ""},
      {"transparent in every bank", Bytes(256, 48), true, -1, ""},
      {"bank 0", drawing(1, 16), false, 0, ""},
      {"bank 2 with a transparent 32", [] {
         Bytes t = drawing(2, 16, 2);
         // 32 = 2 * 16 + 0 is the transparent colour of the tile's own bank, so the tile still
         // uses bank 2 alone.
         t[0] = 32;
         return t;
       }(),
       false, 2, ""},
      {"banks mixed", [] {
         Bytes t = drawing(3, 16, 1);
         // Index 17 is pixel (1, 1), and 50 = 3 * 16 + 2 lies in bank 3. The pixel before it, (0,
         // 1), is 16 + (9 + 3) % 15 + 1 = 29 in bank 1, and these are the two colours the refusal
         // quotes. The position it gives, (0, 0), is the tile's corner and not the pixel's.
         t[17] = 50;
         return t;
       }(),
       false, -1,
       "game.toml:1: sprite 't': the tile at pixel (0, 0) of 't.pcx' mixes palette banks 1 and 3 (colours 29 and 50); with "
       "colours = \"indices\" a tile uses one bank of 16 colours (leave colours out to build the picture by its "
       "colours)"},
  };
  for (const auto& c : cases) {
    TestSet set;
    set.add(kit::Layer::Sprite, "t", tileRow({c.tile}, 16));
    set.description.assets.back().colours = kit::IndexedColours::Indices;  // kept to its banks
    const kit::Result<kit::Sources> sources = kit::loadSources(set.description);
    // Mixed banks do not stop the loading. The refusal has to come from measureColours, so this
    // must hold for every case.
    ASSERT_TRUE(sources) << sources.reason();
    const kit::Result<std::vector<kit::UnitColours>> colours = kit::measureColours(*sources, {});
    if (!c.refusal.empty()) {
      ASSERT_FALSE(colours) << c.what;
      EXPECT_EQ(colours.reason(), c.refusal) << c.what;
      continue;
    }
    ASSERT_TRUE(colours) << c.what << ": " << colours.reason();
    EXPECT_EQ((*colours)[0].blank, c.blank) << c.what;
    EXPECT_EQ((*colours)[0].bank.has_value(), c.bank >= 0) << c.what;
    if (c.bank >= 0) {
      // The bank's colours as words, colour 0 left transparent.
      const std::array<std::uint8_t, 768> p = rampPalette();
      for (int i = 1; i < 16; ++i) {
        // The palette has three bytes per colour: colour 1 of bank 2 is entry 33 and starts at
        // byte 99.
        const std::size_t at = static_cast<std::size_t>(3 * (16 * c.bank + i));
        EXPECT_EQ((*(*colours)[0].bank)[static_cast<std::size_t>(i)], kit::colourWordOf(p[at], p[at + 1], p[at + 2]))
            << c.what << " " << i;
      }
    }
  }
}

TEST(Palettes, FixBanksComeFirstEqualBanksAreOneAndGroupsShareNone) {
  TestSet set;
  set.add(kit::Layer::Sprite, "hero", tileRow({drawing(1, 16, 2), drawing(2, 16, 1)}, 16));
  // Its drawing differs from hero's, but both use bank 2. Palettes are shared by their colours and
  // not by the pictures.
  set.add(kit::Layer::Sprite, "copy", tileRow({drawing(3, 16, 2)}, 16));
  set.add(kit::Layer::Fix, "hud", tileRow({drawing(4, 8, 1), drawing(5, 8, 3)}, 8));
  // Units in the order of the sources: hud's two cells, hero's two tiles, copy's one.
  // By default the fix layer and the sprites share no palette, though hero's
  // second tile uses the bank of hud's first cell.
  const Staged apart = stage(set.description);
  ASSERT_EQ(apart.palettes.palettes.size(), 4u);
  // Unit by unit: hud's banks 1 and 3 get palettes 0 and 1, hero's bank 2 gets 2, its bank 1 gets
  // 3 because the fix layer's palette 0 is not open to it, and copy's bank 2 finds palette 2
  // again.
  EXPECT_EQ(apart.palettes.paletteOf, (std::vector<std::size_t>{0, 1, 2, 3, 2}));
  // The Neo Geo uses the first colour of palette 0 as its reference black, so this entry does not
  // come from the picture.
  EXPECT_EQ(apart.palettes.palettes[0][0], kit::ReferenceBlack);
  EXPECT_EQ(apart.palettes.lowerBound, 4u);
  // One group for all: the bank is one palette.
  for (kit::AssetDescription& a : set.description.assets) a.paletteGroup = "shared";
  const Staged shared = stage(set.description);
  ASSERT_EQ(shared.palettes.palettes.size(), 3u);
  // Now hero's second tile, the fourth unit, goes back to palette 0, which hud's first cell made
  // from the same bank 1. Three different banks leave three palettes.
  EXPECT_EQ(shared.palettes.paletteOf, (std::vector<std::size_t>{0, 1, 2, 0, 2}));
  EXPECT_EQ(shared.palettes.lowerBound, 3u);
}

// The palettes up to their assignment, the artist's among them.
kit::Result<kit::PaletteAssignment> assignWithGiven(const kit::SetDescription& d) {
  // Every stage's failure is passed on unchanged, so a test can compare the reason without knowing
  // which stage refused.
  kit::Result<kit::Sources> sources = kit::loadSources(d);
  if (!sources) return sources.failure();
  kit::Result<std::vector<kit::GivenPalette>> given = kit::loadGivenPalettes(d);
  if (!given) return given.failure();
  // The given palettes must be loaded by now: a unit whose asset names one is checked against its
  // colours instead of asking for a bank of its own.
  kit::Result<std::vector<kit::UnitColours>> colours = kit::measureColours(*sources, *given);
  if (!colours) return colours.failure();
  return kit::assignPalettes(d, *sources, *colours, *given);
}

kit::PaletteDescription listed(const std::string& name, std::vector<kit::ColourWord> colours,
                               std::optional<std::uint32_t> slot = std::nullopt) {
  kit::PaletteDescription p;
  p.name = name;
  p.colours = std::move(colours);
  p.slot = slot;
  // Every palette made here has the same position, so a refusal that names two of them shows
  // game.toml:1 twice.
  p.where = "game.toml:1";
  return p;
}

std::string gimp(int colours, int shade) {
  std::string text = "GIMP Palette\n";
  // Red tells the entry and green the file: entry i is (8 * i % 256, shade, 0). Red starts over
  // after 32 entries, so entry 33 has red 8 again, like entry 1.
  for (int i = 0; i < colours; ++i) text += std::to_string(8 * i % 256) + " " + std::to_string(shade) + " 0\n";
  return text;
}

TEST(Palettes, GivenPalettesKeepTheirSlotsAndTheRestFollowFromTheFirstFreeNumber) {
  TestSet set;
  set.box.write("hero.gpl", gimp(16, 0));
  set.box.write("hero_p2.gpl", gimp(16, 100));
  set.box.write("hero_hit.gpl", gimp(16, 200));
  kit::PaletteDescription hero;
  hero.name = "hero";
  hero.file = "hero.gpl";
  hero.slot = 3;
  // Swaps take the numbers right after their palette, so slot 3 with two of them occupies 3, 4 and
  // 5.
  hero.variants = {"hero_p2.gpl", "hero_hit.gpl"};
  hero.where = "game.toml:2";
  kit::SetDescription& d = set.description;
  // ui has no slot and comes first in the list; hero has one and comes second. givenAt below
  // answers in this order, not in the order of the palette numbers.
  d.givenPalettes = {listed("ui", {kit::ColourWord{0}, kit::ColourWord{0x7FFF}}), hero};
  // Palettes without a slot are numbered from here, which keeps number 0 out of the set's use.
  d.paletteRules.first = 1;
  set.add(kit::Layer::Sprite, "hero", tileRow({drawing(1, 16, 4)}, 16)).palette = "hero";
  set.add(kit::Layer::Sprite, "bg", tileRow({drawing(2, 16, 1)}, 16));
  // Filled with colour 1, the highest number that the two-colour palette ui holds.
  set.add(kit::Layer::Fix, "hud", tileRow({Bytes(64, 1)}, 8)).palette = "ui";
  const auto a = assignWithGiven(d);
  ASSERT_TRUE(a) << a.reason();
  // hero and its swaps at 3, 4 and 5; then from 1: the fix layer's given
  // palette, the sprites' bank.
  EXPECT_EQ(a->givenAt, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(a->paletteOf, (std::vector<std::size_t>{1, 3, 2}));  // hud, hero, bg
  ASSERT_EQ(a->palettes.size(), 6u);
  // Numbers 1 to 5. Palette 0 has a place in the table but does not count as used.
  EXPECT_EQ(a->used, 5u);
  EXPECT_EQ(a->palettes[0], kit::PaletteWords{kit::ReferenceBlack});  // left to the game
  EXPECT_EQ(a->palettes[1][1], kit::ColourWord{0x7FFF});
  // Green 100 marks the first swap, hero_p2.gpl, and red is 8 * 2 = 16 for entry 2. The next line
  // finds the second swap by green 200, with red 8 * 15 = 120.
  EXPECT_EQ(a->palettes[4][2], kit::colourWordOf(16, 100, 0));
  EXPECT_EQ(a->palettes[5][15], kit::colourWordOf(120, 200, 0));
  // The indexed hero keeps its colour numbers (its picture's bank 4 is not
  // what it is drawn with).
  EXPECT_EQ(a->palettes[3][15], kit::colourWordOf(120, 0, 0));
}

// One file of several banks: the first the palette, each further one a swap.
TEST(Palettes, EveryBankOfAFileAfterTheFirstIsASwap) {
  TestSet set;
  // 48 colours are three banks of 16: the palette itself and two swaps.
  set.box.write("all.gpl", gimp(48, 0));
  kit::PaletteDescription p = listed("hero", {});
  p.file = "all.gpl";
  p.banks = true;
  // One name for two swaps, so the second goes by a number, as checked below.
  p.variantNames = {"p2"};
  set.description.givenPalettes = {p};
  set.add(kit::Layer::Sprite, "hero", tileRow({drawing(1, 16)}, 16)).palette = "hero";
  const auto given = kit::loadGivenPalettes(set.description);
  ASSERT_TRUE(given) << given.reason();
  ASSERT_EQ((*given)[0].variants.size(), 2u);
  EXPECT_EQ((*given)[0].variants[0].name, "p2");
  EXPECT_EQ((*given)[0].variants[1].name, "2");
  // Colour 1 of the third bank is entry 32 + 1 = 33 of the file, with red 264 % 256 = 8.
  EXPECT_EQ((*given)[0].variants[1].words[1], kit::colourWordOf(8 * 33 % 256, 0, 0));
  const auto a = assignWithGiven(set.description);
  ASSERT_TRUE(a) << a.reason();
  EXPECT_EQ(a->givenAt, (std::vector<std::size_t>{0}));
  EXPECT_EQ(a->palettes.size(), 3u);
  // Palette 1 is the first swap, and its colour 1 is entry 16 + 1 = 17 of the file, with red 136.
  EXPECT_EQ(a->palettes[1][1], kit::colourWordOf(8 * 17, 0, 0));
}

TEST(Palettes, RefusesGivenPalettesThatCannotBePlaced) {
  // Only the number of colours matters in these cases, not what they are.
  const auto words = [](int n) { return std::vector<kit::ColourWord>(static_cast<std::size_t>(n)); };
  const struct {
    const char* what;
    // Runs on the case's own TestSet, since the palette files must be written to the sandbox that
    // the set reads from.
    std::function<void(TestSet&)> setUp;
    std::string reason;
  } cases[] = {
      {"two slots meet",
       [&](TestSet& t) {
         t.box.write("a_b.gpl", gimp(2, 1));
         // Slot 2 and one swap take 2 and 3, and c already asks for 3. The swap has two colours
         // like its palette, so the size check has nothing to refuse.
         kit::PaletteDescription a = listed("a", words(2), 2);
         a.variants = {"a_b.gpl"};
         t.description.givenPalettes = {listed("c", words(2), 3), a};
       },
       "game.toml:1: palette 'a': palette 3 is taken by game.toml:1: palette 'c'"},
      {"a fix asset's palette beyond 15",
       [&](TestSet& t) {
         // The fix layer's map words keep the palette in their top four bits, so 15 is the highest
         // number they can name. A sprite could use palette 16.
         t.description.givenPalettes = {listed("ui", words(2), 16)};
         t.add(kit::Layer::Fix, "hud", tileRow({Bytes(64, 1)}, 8)).palette = "ui";
       },
       "game.toml:1: fix 'hud': palette 'ui' is number 16, and the fix layer reaches only palettes 0 to 15"},
      {"a swap of another size",
       [&](TestSet& t) {
         t.box.write("a_b.gpl", gimp(3, 1));
         kit::PaletteDescription a = listed("a", words(2));
         a.variants = {"a_b.gpl"};
         t.description.givenPalettes = {a};
       },
       "game.toml:1: palette 'a': 'a_b.gpl' gives 3 colours, and the palette 2; a palette swap holds as many colours "
       "as its palette"},
      {"swaps beyond the last palette",
       [&](TestSet& t) {
         t.box.write("a_b.gpl", gimp(2, 1));
         // 255 is a valid slot in itself; it is the swap after it that would need 256.
         kit::PaletteDescription a = listed("a", words(2), 255);
         a.variants = {"a_b.gpl"};
         t.description.givenPalettes = {a};
       },
       "game.toml:1: palette 'a': slot 255 and its 1 variants reach palette 256; the Neo Geo has palettes 0 to 255"},
      {"a bank the file does not have",
       [&](TestSet& t) {
         t.box.write("a.gpl", gimp(20, 1));
         kit::PaletteDescription a = listed("a", {});
         a.file = "a.gpl";
         // Banks count from 0, so bank 2 would start at colour 32. A file of 20 colours ends
         // within bank 1.
         a.bank = 2;
         t.description.givenPalettes = {a};
       },
       "game.toml:1: palette 'a': 'a.gpl' has 20 colours: no bank 2 (colours 32 to 47)"},
      {"an indexed pixel beyond the palette's colours",
       [&](TestSet& t) {
         t.description.givenPalettes = {listed("a", words(2))};
         // The first pixel of drawing(1, 16) is (0 + 0 + 0 + 1) % 15 + 1 = 2, and a palette of two
         // colours holds only the numbers 0 and 1.
         t.add(kit::Layer::Sprite, "s", tileRow({drawing(1, 16)}, 16)).palette = "a";
       },
       "game.toml:1: sprite 's': the pixel at (0, 0) of 's.pcx' is colour 2, and palette 'a' holds 2 colours"},
      {"the budget",
       [&](TestSet& t) {
         t.description.paletteRules.most = 2;
         // Two given palettes count even though no asset names them. The sprite's own bank makes a
         // third, one more than the limit.
         t.description.givenPalettes = {listed("a", words(2)), listed("b", words(2))};
         t.add(kit::Layer::Sprite, "s", tileRow({drawing(1, 16)}, 16));
       },
       "the set needs at least 3 palettes; [palettes] max is 2"},
  };
  for (const auto& c : cases) {
    TestSet set;
    c.setUp(set);
    // A case about palettes alone adds no asset. This sprite names no palette and gives the stages
    // a picture to work on.
    if (set.description.assets.empty()) set.add(kit::Layer::Sprite, "s", tileRow({drawing(1, 16)}, 16));
    const auto a = assignWithGiven(set.description);
    ASSERT_FALSE(a) << c.what;
    EXPECT_EQ(a.reason(), c.reason) << c.what;
  }
}

// A true-colour unit drawn with a given palette: each colour found in it,
// the entry 0 colour transparent, another colour refused at its pixel.
TEST(Palettes, ATrueColourPictureTakesItsGivenPalettesColourNumbers) {
  const kit::ColourWord red = kit::colourWordOf(255, 0, 0), blue = kit::colourWordOf(0, 0, 255),
                        magenta = kit::colourWordOf(255, 0, 255);
  TestSet set;
  // The source is put together by hand: one 8x8 fix tile whose pixels are colour words instead of
  // colour numbers. Both description and the static layer rules are held by pointer, so
  // description must live as long as the sources.
  kit::SourceAsset asset;
  kit::AssetDescription description;
  description.picture = "p.png";
  description.palette = "p";
  asset.description = &description;
  asset.rules = &kit::layerRules(kit::Layer::Fix);
  asset.label = "game.toml:3: fix 'p'";
  asset.picture.width = asset.picture.height = 8;
  asset.picture.indexed = false;
  asset.words.assign(64, magenta.bits);
  // Words run row by row, eight to a row, so 9, 10 and 11 are pixels (1, 1), (2, 1) and (3, 1).
  asset.words[9] = red.bits;
  asset.words[10] = blue.bits;
  asset.words[11] = kit::TransparentWord;
  kit::Sources sources;
  // The asset is moved from here, so later changes have to go through sources.assets[0].
  sources.assets.push_back(std::move(asset));
  // One unit of asset 0 with a single tile at pixel (0, 0).
  sources.units.push_back({0, {{0, 0}}});
  kit::PaletteDescription p = listed("p", {magenta, blue, red});
  kit::GivenPalette given;
  given.description = &p;
  given.words = {magenta, blue, red};
  given.entries = 3;
  const auto colours = kit::measureColours(sources, {given});
  ASSERT_TRUE(colours) << colours.reason();
  EXPECT_FALSE((*colours)[0].blank);
  // The index in the list of given palettes, not a palette number; numbers follow only in the
  // assignment.
  EXPECT_EQ((*colours)[0].given, std::optional<std::size_t>{0});
  std::array<std::uint8_t, 64> numbers{};
  kit::colourNumbers(sources.assets[0], {0, 0}, given.words, numbers.data());
  // Red is the last of the three colours and blue the middle one, so pixel 9 becomes 2 and pixel
  // 10 becomes 1.
  EXPECT_EQ(numbers[9], 2);
  EXPECT_EQ(numbers[10], 1);
  EXPECT_EQ(numbers[11], 0);
  EXPECT_EQ(numbers[0], 0);  // magenta, entry 0: transparent

  // Word 20 is pixel (4, 2), as 2 * 8 + 4 = 20. The colour is #e6140a as written, but a colour
  // word has coarser steps, so the refusal shows it as #e71008.
  sources.assets[0].words[20] = kit::colourWordOf(230, 20, 10).bits;
  const auto refused = kit::measureColours(sources, {given});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.reason(),
            "game.toml:3: fix 'p': the pixel at (4, 2) of 'p.png' is #e71008, which palette 'p' does not hold (its "
            "nearest is entry 2, #ff0000; colours as the hardware shows them)");
}

// Where each tile of a one-row sprite picture lands, and with which flips.
TEST(Placement, SharesBlankIdenticalAndMirroredTilesAsTheAssetAllows) {
  const Bytes a = drawing(1, 16), b = drawing(2, 16), blank(256, 0);
  // All drawings use bank 0 and so one palette, which leaves the asset's dedupe setting as the
  // only thing that decides what is shared.
  const std::vector<Bytes> row = {a, mirrored(a, 16, true, false), blank, a, mirrored(a, 16, true, true), b, blank};
  const struct {
    kit::Dedupe dedupe;
    std::vector<std::uint32_t> tiles;
    std::vector<int> flips;  // bit 0 left-right, bit 1 top-bottom
    // In order: tiles, blank, identical, mirrored, stored. Stored is the tiles less the three
    // kinds that are shared, plus one for the blank tile: 7 - 2 - 1 - 2 + 1 = 3 with flips, 5 with
    // exact matches, 6 with none. Blank tiles share one tile even when nothing else may.
    kit::LayerCounts counts;
  } cases[] = {
      {kit::Dedupe::Flips, {0, 0, 1, 0, 0, 2, 1}, {0, 1, 0, 0, 3, 0, 0}, {7, 2, 1, 2, 3}},
      {kit::Dedupe::Exact, {0, 1, 2, 0, 3, 4, 2}, {0, 0, 0, 0, 0, 0, 0}, {7, 2, 1, 0, 5}},
      {kit::Dedupe::None, {0, 1, 2, 3, 4, 5, 2}, {0, 0, 0, 0, 0, 0, 0}, {7, 2, 0, 0, 6}},
  };
  for (const auto& c : cases) {
    TestSet set;
    set.add(kit::Layer::Sprite, "row", tileRow(row, 16)).dedupe = c.dedupe;
    const Staged s = stage(set.description);
    const kit::Result<kit::PlacedLayer> placed =
        kit::placeLayer(kit::layerRules(kit::Layer::Sprite), set.description, s.sources, s.colours, s.palettes);
    ASSERT_TRUE(placed) << placed.reason();
    // The picture is one tile high, so each strip holds one entry and strip i is tile i from the
    // left.
    const auto& strips = placed->maps[0].units[0].lines;
    ASSERT_EQ(strips.size(), row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      const kit::MapEntry& e = strips[i][0];
      EXPECT_EQ(e.tile, c.tiles[i]) << i;
      EXPECT_EQ(e.horizontalFlip + 2 * e.verticalFlip, c.flips[i]) << i;
      // What the entry draws is the picture's tile.
      const std::uint8_t* stored = placed->tiles.at(e.tile);
      EXPECT_EQ(mirrored(Bytes(stored, stored + 256), 16, e.horizontalFlip, e.verticalFlip), row[i]) << i;
    }
    const kit::LayerCounts& n = placed->counts;
    EXPECT_EQ(std::vector<std::uint64_t>({n.tiles, n.blank, n.identical, n.mirrored, n.stored}),
              std::vector<std::uint64_t>({c.counts.tiles, c.counts.blank, c.counts.identical, c.counts.mirrored,
                                          c.counts.stored}));
    // The tiles are numbered without holes here, so the count is the highest number plus one.
    EXPECT_EQ(placed->tilesUsed, *std::max_element(c.tiles.begin(), c.tiles.end()) + 1);
  }
}

TEST(Placement, AutoAnimationRunsAlignAndLaterTilesFillTheHoles) {
  TestSet set;
  set.add(kit::Layer::Sprite, "lead", tileRow({drawing(1, 16)}, 16));
  kit::AssetDescription& eight = set.add(kit::Layer::Sprite, "eight", tileRow({drawing(2, 16), drawing(3, 16),
                                         drawing(4, 16), drawing(5, 16), drawing(6, 16), drawing(7, 16),
                                         Bytes(256, 0), drawing(8, 16)}, 16));
  // Each frame is one tile wide, so the eight tiles are the eight phases of a single map entry.
  eight.unitWidth = 16;
  eight.autoAnimation = 8;
  kit::AssetDescription& four = set.add(kit::Layer::Sprite, "four", tileRow({drawing(9, 16), drawing(10, 16),
                                        drawing(11, 16), drawing(12, 16)}, 16));
  four.unitWidth = 16;
  four.autoAnimation = 4;
  set.add(kit::Layer::Sprite, "after", tileRow({drawing(13, 16), drawing(14, 16)}, 16));
  const Staged s = stage(set.description);
  const kit::Result<kit::PlacedLayer> placed =
      kit::placeLayer(kit::layerRules(kit::Layer::Sprite), set.description, s.sources, s.colours, s.palettes);
  ASSERT_TRUE(placed) << placed.reason();
  // The top tile of a strip in an asset's first frame. For an animated strip that is the first
  // tile of its run.
  auto firstTile = [&](std::size_t asset, std::size_t strip) { return placed->maps[asset].units[0].lines[strip][0].tile; };
  EXPECT_EQ(firstTile(0, 0), 0u);
  // Eight phases on a multiple of 8, the blank phase kept in its place; four
  // beyond them on a multiple of 4; the holes 1 to 7 go to later tiles.
  EXPECT_EQ(firstTile(1, 0), 8u);
  EXPECT_EQ(placed->maps[1].units[0].lines[0][0].autoAnimation, 8);
  // The run before it covers 8 to 15, and 16 is the next multiple of 4.
  EXPECT_EQ(firstTile(2, 0), 16u);
  EXPECT_EQ(firstTile(3, 0), 1u);
  EXPECT_EQ(firstTile(3, 1), 2u);
  // The run of four ends at tile 19. Holes 3 to 7 remain unfilled, yet they lie below the end and
  // count.
  EXPECT_EQ(placed->tilesUsed, 20u);
  // Tile 14 is 8 + 6, the seventh phase of the run. The hardware steps through the run by tile
  // number, so the blank phase needs a tile of its own there and cannot share one elsewhere.
  EXPECT_EQ(std::vector<std::uint8_t>(placed->tiles.at(14), placed->tiles.at(14) + 256), Bytes(256, 0));
}

TEST(Placement, FixCellsAtTheirTileAndOthersAroundThem) {
  const Bytes x = drawing(1, 8), y = drawing(2, 8), blank(64, 0);
  const struct {
    const char* what;
    // Cell i of the font must land on tile fontFirst + i.
    std::uint32_t fontFirst;
    std::vector<Bytes> font;
    std::vector<std::uint32_t> iconTiles;  // icons: x, y, x, blank
    std::string refusal;
  } cases[] = {
      {"font at 0", 0, {y, x}, {1, 0, 1, 255}, ""},
      {"font at 1", 1, {y, x}, {2, 1, 2, 255}, ""},
      {"a blank cell on 255", 254, {x, blank}, {254, 0, 254, 255}, ""},
      {"a drawn cell on 255", 254, {x, y}, {},
       "game.toml:2: fix 'font': cell 1 would put a tile that is not blank at tile 255, which stays blank (the system "
       "fills the fix layer with it)"},
      {"past the ROM", 4095, {x, y}, {}, "game.toml:2: fix 'font': cell 1 would go to tile 4096; the fix ROM holds "
                                         "tiles 0 to 4095"},
  };
  for (const auto& c : cases) {
    TestSet set;
    set.add(kit::Layer::Fix, "icons", tileRow({x, y, x, blank}, 8));
    // The font is added after the icons but has fixed tiles, so it is placed first. The icons then
    // find their pictures in it: with {y, x} from tile 0, x is tile 1 and y tile 0. The blank icon
    // takes tile 255.
    set.add(kit::Layer::Fix, "font", tileRow(c.font, 8)).firstTile = c.fontFirst;
    const Staged s = stage(set.description);
    const kit::Result<kit::PlacedLayer> placed =
        kit::placeLayer(kit::layerRules(kit::Layer::Fix), set.description, s.sources, s.colours, s.palettes);
    if (!c.refusal.empty()) {
      ASSERT_FALSE(placed) << c.what;
      EXPECT_EQ(placed.reason(), c.refusal) << c.what;
      continue;
    }
    ASSERT_TRUE(placed) << c.what << ": " << placed.reason();
    std::vector<std::uint32_t> tiles;
    for (const kit::UnitMap& cell : placed->maps[0].units) tiles.push_back(cell.lines[0][0].tile);
    EXPECT_EQ(tiles, c.iconTiles) << c.what;
    for (std::size_t i = 0; i < c.font.size(); ++i) {
      const kit::MapEntry& e = placed->maps[1].units[i].lines[0][0];
      EXPECT_EQ(e.tile, c.fontFirst + i) << c.what;
      EXPECT_EQ(Bytes(placed->tiles.at(e.tile), placed->tiles.at(e.tile) + 64), c.font[i]) << c.what;
    }
  }
  // Two assets that want the same tiles.
  TestSet set;
  set.add(kit::Layer::Fix, "one", tileRow({x, y}, 8)).firstTile = 10;
  // Cell 1 of 'one' is also y and also on tile 11. The overlap is refused even though both would
  // store the same picture.
  set.add(kit::Layer::Fix, "two", tileRow({y}, 8)).firstTile = 11;
  const Staged s = stage(set.description);
  const kit::Result<kit::PlacedLayer> placed =
      kit::placeLayer(kit::layerRules(kit::Layer::Fix), set.description, s.sources, s.colours, s.palettes);
  ASSERT_FALSE(placed);
  EXPECT_EQ(placed.reason(), "game.toml:2: fix 'two': cell 0 would go to tile 11, which fix 'one' takes");
}

}  // namespace

namespace {

// A tileset asset of `count` single-tile entries as placement mapped them:
// entry k is tile 10 + k, in palette 2, entry 1 stored as entry 0 mirrored
// left to right.
kit::AssetMap tilesetMap(kit::Layer layer, std::uint32_t count) {
  kit::AssetMap map;
  map.layer = layer;
  map.name = "tiles";
  for (std::uint32_t k = 0; k < count; ++k) {
    kit::UnitMap unit;
    kit::MapEntry entry{10 + k, 2, false, false, 0};
    // Only a sprite entry can say that it is tile 10 flipped. For the fix layer entry 1 stays tile
    // 11, unflipped.
    if (k == 1 && layer == kit::Layer::Sprite) entry = {10, 2, true, false, 0};
    unit.lines = {{entry}};
    map.units.push_back(unit);
  }
  return map;
}

kit::LoadedTileMap tileMap(const kit::TileMapDescription& given, std::int32_t width, std::int32_t height) {
  kit::LoadedTileMap m;
  // Held by pointer: given must outlive the map, and a later change to it takes effect without
  // building the map again.
  m.description = &given;
  m.label = "game.toml:9: tilemap 'level'";
  m.width = width;
  m.height = height;
  // Cells start out empty, and a test fills in only those it needs.
  m.cells.resize(static_cast<std::size_t>(width * height));
  return m;
}

}  // namespace

// A sprite map's cell: its entry's tile and palette, Tiled's flips on top of
// the entry's own; every column a strip, blocks of 32 one after the other.
TEST(TileMaps, SpriteWordsCombineFlipsColumnByColumn) {
  kit::TileMapDescription given;
  given.name = "level";
  given.target = kit::Layer::Sprite;
  // 34 rows are one full block of 32 and a second one with 2.
  kit::LoadedTileMap m = tileMap(given, 2, 34);
  const auto cell = [&](int x, int y, std::uint32_t entry, bool h, bool v) {
    // Cells are stored row by row, though the words come out column by column. The fields set here
    // are: not empty, tileset 0 of the list passed in, the entry, and Tiled's flips as bits.
    m.cells[static_cast<std::size_t>(y * 2 + x)] = {false, 0, entry, static_cast<std::uint8_t>((h ? 1 : 0) | (v ? 2 : 0))};
  };
  cell(0, 0, 0, false, false);
  cell(0, 1, 1, false, false);  // the entry's own flip
  cell(0, 2, 1, true, false);   // Tiled's flip undoes it
  cell(0, 3, 1, true, true);
  cell(1, 33, 2, false, true);  // the second block of the second column
  const kit::AssetMap tiles = tilesetMap(kit::Layer::Sprite, 3);
  std::vector<std::string> notes;
  kit::TileMapAnimations animations;
  const auto words = kit::tileMapWords({m}, {&tiles}, notes, animations);
  ASSERT_TRUE(words) << words.reason();
  const std::vector<std::uint16_t>& w = (*words)[0].words;
  ASSERT_EQ(w.size(), 2u * 2 * 34);
  // Each pair: the tile's low 16 bits; palette << 8 | flips (bit 0 left-right, bit 1 top-bottom).
  EXPECT_EQ(w[0], 10);
  EXPECT_EQ(w[1], 0x0200);
  // Entry 1 is tile 10 with a left-right flip of its own. Both sets of flips combine by exclusive
  // or: 1 ^ 0 = 1 in row 1, 1 ^ 1 = 0 in row 2, and 1 ^ 3 = 2 in row 3.
  EXPECT_EQ(w[3], 0x0201);
  EXPECT_EQ(w[5], 0x0200);
  EXPECT_EQ(w[7], 0x0202);
  EXPECT_EQ(w[8], 0xFF);  // an empty cell: the tile the system keeps blank
  EXPECT_EQ(w[9], 0x0000);
  // Cell (1, 33) comes after the 34 cells of column 0 and 33 of its own column, so it is pair 67,
  // at words 134 and 135.
  const std::size_t last = 2 * (34 + 33);
  EXPECT_EQ(w[last], 12);
  EXPECT_EQ(w[last + 1], 0x0202);
  EXPECT_TRUE(notes.empty());

  // An entry the tileset does not have.
  cell(1, 0, 3, false, false);
  // A tileset of 3 entries has numbers 0 to 2, so entry 3 is the first one beyond it.
  const auto refused = kit::tileMapWords({m}, {&tiles}, notes, animations);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.reason(), "game.toml:9: tilemap 'level': cell (1, 0): tile 3 of sprite 'tiles', which has 3");
}

// A fix map's flipped cell shows the mirrored tile the placement stored;
// the words go column by column, or row by row.
TEST(TileMaps, FixWordsTakeMirroredTilesInEitherOrder) {
  kit::TileMapDescription given;
  given.name = "hud";
  given.target = kit::Layer::Fix;
  kit::LoadedTileMap m = tileMap(given, 3, 2);
  m.cells[0] = {false, 0, 0, 0};
  m.cells[1] = {false, 0, 1, 1};
  m.cells[5] = {false, 0, 1, 0};
  kit::AssetMap tiles = tilesetMap(kit::Layer::Fix, 2);
  // Entry 1 with flips 1 is stored as tile 40 in palette 3. Cell 1 asks for exactly that pair,
  // while cell 5 uses entry 1 unflipped and keeps tile 11.
  tiles.mirrored.push_back({1, 1, {40, 3, false, false, 0}});
  std::vector<std::string> notes;
  kit::TileMapAnimations animations;
  const auto columns = kit::tileMapWords({m}, {&tiles}, notes, animations);
  ASSERT_TRUE(columns) << columns.reason();
  // A fix word is palette << 12 | tile: 0x200A is tile 10 in palette 2, and 0x3028 is tile 40 in
  // palette 3. The order is (0, 0), (0, 1), (1, 0) and so on, with 0x00FF for an empty cell.
  EXPECT_EQ((*columns)[0].words, (std::vector<std::uint16_t>{0x200A, 0x00FF, 0x3028, 0x00FF, 0x00FF, 0x200B}));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "game.toml:9: tilemap 'level': 1 flipped cell shows a mirrored tile stored of its own, since "
                      "the fix layer cannot flip");
  // The map points to this description, so the same m now gives its words row by row. The words
  // are the same and only their order changes.
  given.rows = true;
  const auto rows = kit::tileMapWords({m}, {&tiles}, notes, animations);
  ASSERT_TRUE(rows);
  EXPECT_EQ((*rows)[0].words, (std::vector<std::uint16_t>{0x200A, 0x3028, 0x00FF, 0x00FF, 0x00FF, 0x200B}));
}
