/*
 * Builds one sample map, writes it as JSON and checks that the parser gives it back unchanged,
 * then damages that JSON one place at a time and checks that each result is refused. Both tests
 * start from sample(), and the refusal cases search for its exact text, so its numbers and the
 * writer's spacing are tied to them.
 */
#include <gtest/gtest.h>

#include "convert/graphics_map.h"

namespace {

kit::GraphicsMap sample() {
  kit::GraphicsMap map;
  map.root = "..";
  map.palettes = "build/palettes.bin";
  map.paletteCount = 3;
  map.c1 = "build/c1.rom";
  map.c2 = "build/c2.rom";
  map.imageBytes = 1048576;
  map.spriteTiles = 9;
  // The quotes inside the path make the round trip depend on the writer escaping them and the
  // parser undoing it.
  map.s1 = "build/s1 \"quoted\".rom";
  map.fixTiles = 256;
  kit::SpriteAssetMap hero{"hero", "art/hero.png", 32, 16, 4, {}};
  // 0x0107 is 263 in decimal, so the second strip is the "[5, 263]" that the refusal cases
  // replace.
  hero.frames.push_back({0, 0, {{0, 0}, {32, 0}, {0, 16}, {32, 16}}, {{{4, 0x0104}}, {{5, 0x0107}}}});
  map.sprites.push_back(hero);
  // A sprite without frames has to survive the round trip too.
  map.sprites.push_back({"empty", "art/e.png", 16, 16, 0, {}});
  kit::FixAssetMap font{"font", "art/font.png", 8, 16, {}};
  font.cells.push_back({8, 0, {{0x1100}, {0x1101}}});
  map.fixes.push_back(font);
  return map;
}

TEST(GraphicsMap, ReadsBackWhatItWrites) {
  const kit::GraphicsMap map = sample();
  const std::string json = kit::graphicsMapJson(map);
  const kit::Result<kit::GraphicsMap> back = kit::parseGraphicsMap(json);
  ASSERT_TRUE(back) << back.reason();
  EXPECT_EQ(kit::graphicsMapJson(*back), json);
  EXPECT_EQ(back->s1, map.s1);
  ASSERT_EQ(back->sprites.size(), 2u);
  EXPECT_EQ(back->sprites[0].frames[0].phases.size(), 4u);
  EXPECT_EQ(back->sprites[0].frames[0].strips[1][0][1], 0x0107);
  EXPECT_EQ(back->fixes[0].cells[0].words[1][0], 0x1101);
}

TEST(GraphicsMap, RefusesWhatIsNotAMap) {
  const std::string good = kit::graphicsMapJson(sample());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    // Changes the first match only. If the text is not found, find gives npos and replace throws
    // std::out_of_range, so a changed sample or JSON layout stops the test instead of letting it
    // parse undamaged text.
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string bad[] = {
      "", "[1, 2]", "{\"palettes\": 3}", good.substr(0, good.size() / 2),
      replaced("[5, 263]", "[5, 65536]"),          // a word out of range
      replaced("[5, 263]", "[5]"),                 // half a pair
      replaced("\"count\": 3", "\"count\": -1"),   // a negative count
      replaced("\"x\": 8", "\"x\": \"8\""),        // a number as text
  };
  for (const std::string& text : bad) {
    const kit::Result<kit::GraphicsMap> map = kit::parseGraphicsMap(text);
    EXPECT_FALSE(map) << text;
  }
}

}  // namespace
