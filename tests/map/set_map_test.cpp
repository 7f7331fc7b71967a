// The map of a built set: written, read back, read in its first version, and
// refused with the path of the key at fault whenever it does not hold
// together.
#include <gtest/gtest.h>

#include "map/code_names.h"
#include "map/set_map.h"

namespace {

// The arguments fill the entry by position, so a change in the field order of kit::MapEntry
// changes what every entry here means. The fourth field stays false throughout; the third is the
// one read back later as horizontalFlip.
kit::MapEntry entry(std::uint32_t tile, std::uint8_t palette, int phases = 0, bool flip = false) {
  return {tile, palette, flip, false, phases};
}

// Both the round trip and the refusals start from this map, so it has to be valid as it stands.
// The refusals also search its JSON for exact text such as "count": 3 or "autoanim": 4, so
// changing a value here means changing the matching case there.
kit::SetMap sample() {
  kit::SetMap map;
  map.root = "..";
  map.palettes = "build/palettes.bin";
  map.paletteCount = 3;
  map.roms.push_back({kit::romKindNamed("cartridge-sprite"), {"build/c1.rom", "build/c2.rom"}, 0, 9});
  // The quotes inside the file name make the writer escape them and the parser undo it.
  map.roms.push_back({kit::romKindNamed("cartridge-fix"), {"build/s1 \"quoted\".rom"}, 0, 256});
  kit::AssetMap hero{kit::Layer::Sprite, "hero", "art/hero.png", 32, 16, 4, {}, {}, {}, {}};
  kit::AssetData ticks;
  ticks.key = "ticks";
  ticks.kind = kit::AssetData::Kind::Numbers;
  // A negative number and one above 65535 show that asset data is not held to the 16-bit range of
  // the tile words.
  ticks.numbers = {5, -10, 70000};
  kit::AssetData title;
  title.key = "title";
  title.kind = kit::AssetData::Kind::Text;
  title.text = "a \"b\"";
  hero.data = {ticks, title};
  // A sprite's lines are strips, one per 16 pixels of width: 32 by 16 needs two strips of one tile
  // each. The four phase positions match the asset's auto-animation of 4; another count is
  // refused.
  hero.units.push_back({0, 0, {{0, 0}, {32, 0}, {0, 16}, {32, 16}}, {{entry(4, 1, 4)}, {entry(5, 1, 4, true)}}});
  map.assets.push_back(hero);
  // An asset with no units is valid and must still be there after reading back.
  map.assets.push_back({kit::Layer::Sprite, "empty", "art/e.png", 16, 16, 0, {}, {}, {}, {}});
  kit::AssetMap font{kit::Layer::Fix, "font", "art/font.png", 8, 16, 0, {}, {}, {}, {}};
  // A fix asset's lines are rows rather than strips, each 8 pixels tall: a cell of 8 by 16 holds
  // two rows of one tile.
  font.units.push_back({8, 0, {}, {{entry(0x100, 1)}, {entry(0x101, 1)}}});
  map.assets.push_back(font);
  return map;
}

TEST(SetMap, ReadsBackWhatItWrites) {
  const kit::SetMap map = sample();
  const std::string json = kit::setMapJson(map);
  EXPECT_NE(json.find("\"version\": 2"), std::string::npos);
  EXPECT_NE(json.find("{\"kind\": \"cartridge-sprite\", \"files\": [\"build/c1.rom\", \"build/c2.rom\"], "
                      "\"first_tile\": 0, \"tiles\": 9}"),
            std::string::npos)
      << json;
  // The words the game writes: tile 5, palette 1, auto-animation of 4,
  // mirrored left to right; the fix word palette 1, tile 0x101.
  EXPECT_NE(json.find("[5, 261]"), std::string::npos) << json;
  // A fix word is the palette times 4096 plus the tile: 4096 + 0x101 = 4353.
  EXPECT_NE(json.find("[[4352], [4353]]"), std::string::npos) << json;
  const kit::Result<kit::SetMap> back = kit::parseSetMap(json);
  ASSERT_TRUE(back) << back.reason();
  // Comparing a second writing covers every written field at once, but would miss one that the
  // writer drops, hence the checks on single fields below.
  EXPECT_EQ(kit::setMapJson(*back), json);
  ASSERT_EQ(back->roms.size(), 2u);
  EXPECT_EQ(back->roms[1].files[0], "build/s1 \"quoted\".rom");
  ASSERT_EQ(back->assets.size(), 3u);
  EXPECT_EQ(back->assets[0].units[0].phases.size(), 4u);
  EXPECT_TRUE(back->assets[0].units[0].lines[1][0].horizontalFlip);
  EXPECT_EQ(back->assets[2].layer, kit::Layer::Fix);
  EXPECT_EQ(back->assets[2].units[0].lines[1][0].tile, 0x101u);
  // The data in the order given, whatever the keys.
  EXPECT_NE(json.find("\"data\": {\"ticks\": [5, -10, 70000], \"title\": \"a \\\"b\\\"\"}"), std::string::npos) << json;
  ASSERT_EQ(back->assets[0].data.size(), 2u);
  EXPECT_EQ(back->assets[0].data[0].key, "ticks");
  EXPECT_EQ(back->assets[0].data[1].text, "a \"b\"");
}

// Maps written before the ROMs became a list name them by fixed keys; an
// empty name was a ROM not written.
TEST(SetMap, ReadsTheFirstVersion) {
  // With no version key the text is read by the old rules. The word 4098 is 4096 + 2, so palette 1
  // and tile 2.
  const std::string first =
      "{\"root\": \".\", \"palettes\": {\"file\": \"p.bin\", \"count\": 1},\n"
      " \"sprite_rom\": {\"c1\": \"\", \"c2\": \"\", \"image_bytes\": 0, \"tiles\": 0},\n"
      " \"fix_rom\": {\"s1\": \"s1.rom\", \"tiles\": 3},\n"
      " \"sprites\": [], \"fixes\": [{\"name\": \"f\", \"picture\": \"f.pcx\", \"cell_width\": 8, "
      "\"cell_height\": 8, \"cells\": [{\"x\": 0, \"y\": 0, \"words\": [[4098]]}]}]}";
  const kit::Result<kit::SetMap> map = kit::parseSetMap(first);
  ASSERT_TRUE(map) << map.reason();
  // The sprite ROM with empty names leaves no entry behind, which puts the fix ROM at index 0.
  ASSERT_EQ(map->roms.size(), 1u);
  EXPECT_EQ(map->roms[0].kind->name, "cartridge-fix");
  EXPECT_EQ(map->roms[0].files, std::vector<std::string>{"s1.rom"});
  EXPECT_EQ(map->roms[0].tiles, 3u);
  EXPECT_EQ(map->assets[0].units[0].lines[0][0].tile, 2u);
  EXPECT_EQ(map->assets[0].units[0].lines[0][0].palette, 1);
}

TEST(SetMap, RefusesWhatDoesNotHoldTogetherNamingTheKey) {
  const std::string good = kit::setMapJson(sample());
  // Changes the first match only, in a copy, so each case carries a single fault. A search text
  // that is not found is reported here, since the unchanged map would otherwise just be accepted.
  // It has to be EXPECT: ASSERT cannot be used in a function that returns a value.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // Several cases put in a value that is fine alone but disagrees with the rest: a frame_width of
  // 48 is a multiple of 16, yet asks for 48 / 16 = 3 strips where the frame has 2. An autoanim of
  // 8 is likewise allowed, but clashes with 4 phases, while 3 is refused outright.
  const struct {
    std::string text;
    // Only the start of the reason, so a case can leave out a tail such as the byte position.
    std::string error;
  } cases[] = {
      {"", "not JSON (at byte 1)"},
      {"[1e999999]", "not a map: it holds a number out of range"},
      {"[1, 2]", "the map: not an object"},
      {good.substr(0, good.size() / 2), "not JSON"},
      {replaced("\"version\": 2", "\"version\": 3"), "version: not a whole number from 1 to 2"},
      {replaced("\"count\": 3", "\"count\": -1"), "palettes.count: not a whole number from 0 to 256"},
      {replaced("\"kind\": \"cartridge-fix\"", "\"kind\": \"cd-music\""),
       "roms[1].kind: 'cd-music' is not a kind of ROM this kit knows (cartridge-sprite, cartridge-fix, cd-sprite, "
       "cd-fix)"},
      {replaced("\"build/c1.rom\", \"build/c2.rom\"", "\"build/c1.rom\""),
       "roms[0].files: 1 file, a cartridge-sprite ROM has 2"},
      {replaced("\"tiles\": 9", "\"tiles\": 1048577"), "roms[0].tiles: not a whole number from 0 to 1048576"},
      {replaced("[5, 261]", "[5, 65536]"), "sprites[0].frames[0].strips[1][0][1]: not a whole number from 0 to 65535"},
      {replaced("[5, 261]", "[5]"), "sprites[0].frames[0].strips[1][0]: not a pair of words [first, second]"},
      {replaced("\"x\": 8", "\"x\": \"8\""), "fixes[0].cells[0].x: not a whole number from 0 to 65535"},
      {replaced("\"frame_width\": 32", "\"frame_width\": 65536"),
       "sprites[0].frame_width: not a whole number from 16 to 8192"},
      {replaced("\"frame_width\": 32", "\"frame_width\": 48"), "sprites[0].frames[0].strips: 2 strips, the frame is 3 "
                                                               "tiles wide"},
      {replaced("\"frame_height\": 16", "\"frame_height\": 32"),
       "sprites[0].frames[0].strips[0]: 1 tile, the frame is 2 tiles tall"},
      {replaced("\"frame_height\": 16", "\"frame_height\": 20"), "sprites[0].frame_height: 20 is not a multiple of 16"},
      {replaced("\"cell_height\": 16", "\"cell_height\": 8"), "fixes[0].cells[0].words: 2 rows, the cell is 1 tile tall"},
      {replaced("\"autoanim\": 4", "\"autoanim\": 8"), "sprites[0].frames[0].phases: 4 phases, the asset's "
                                                       "auto-animation has 8"},
      {replaced("\"autoanim\": 4", "\"autoanim\": 3"), "sprites[0].autoanim: not 0, 4 or 8"},
      {replaced("\"name\": \"font\", ", ""), "fixes[0].name: missing"},
      {replaced("\"roms\": [", "\"rams\": ["), "roms: missing"},
      {replaced("\"fixes\": [", "\"fixes\": {\"a\": ["), "not JSON"},
  };
  for (const auto& c : cases) {
    const kit::Result<kit::SetMap> map = kit::parseSetMap(c.text);
    ASSERT_FALSE(map) << c.text;
    // When the reason is shorter than expected, substr returns what there is and the comparison
    // fails without throwing.
    EXPECT_EQ(map.reason().substr(0, c.error.size()), c.error) << c.text;
  }
}

}  // namespace

TEST(CodeNames, EachRuleOnItsCases) {
  const struct {
    // The tag name is lower case and turns a run of unusable characters into one underscore; the
    // literal name keeps case and gives one per byte, so the two UTF-8 bytes of the accented
    // letter become two. wordsOnly differs from the literal name in adding nothing before a
    // leading digit or for an empty name.
    std::string name, tagName, literal, words;
    // True for the one row whose name all three rules leave unchanged.
    bool usable;
  } cases[] = {
      {"Walk Left", "walk_left", "Walk_Left", "Walk_Left", false},
      {"hit--box", "hit_box", "hit__box", "hit__box", false},
      {"2nd", "_2nd", "_2nd", "2nd", false},
      {"hero_p2", "hero_p2", "hero_p2", "hero_p2", true},
      {"", "_", "_", "", false},
      {"caf\xc3\xa9", "caf_", "caf__", "caf__", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::codeNameOf(c.name), c.tagName) << c.name;
    EXPECT_EQ(kit::literalCodeNameOf(c.name), c.literal) << c.name;
    EXPECT_EQ(kit::wordsOnly(c.name), c.words) << c.name;
    EXPECT_EQ(kit::isCodeName(c.name), c.usable) << c.name;
  }
  EXPECT_EQ(kit::upperCase("hero_p2"), "HERO_P2");
}
