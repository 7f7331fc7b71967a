// The viewer cartridge's host side: the host sets' files, the data laid out
// as machine/viewer.c reads it, the pages, and the steps of an animation.
// What MAME makes of all of it is tests/machine/mame_test.cpp's to judge.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/viewer_data.h"
#include "cartridge/host_sets.h"
#include "map/set_map.h"
#include "viewer/viewer_layout.h"
#include "viewer/viewer_screen.h"

namespace {

using kit::Bytes;

// The pointer returned leads into the caller's vector, so that vector must outlive it; nullptr
// means no file bears the name. Names include the folder, as in "magdrop3/233-c3.c3".
const kit::RomSetFile* named(const std::vector<kit::RomSetFile>& files, const std::string& name) {
  const auto found =
      std::find_if(files.begin(), files.end(), [&](const kit::RomSetFile& f) { return f.name == name; });
  return found == files.end() ? nullptr : &*found;
}

// Builds contents whose position can be told from their bytes. The program runs 1, 8, 15, 22, 29,
// 36, so neighbouring bytes differ and a swap shows. Tile t is 64 bytes of t in the low half and
// 64 of t ^ 0xFF in the high half, so exchanged halves show too; t is cut to a byte and repeats
// after 256 tiles.
kit::CartridgeImages images(std::size_t programBytes, std::size_t tiles) {
  kit::CartridgeImages out;
  for (std::size_t i = 0; i < programBytes; ++i) out.program.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  out.fix = {1, 2, 3};
  out.sound = {0xF3};
  for (std::size_t t = 0; t < tiles; ++t) {
    for (std::size_t b = 0; b < 64; ++b) {
      out.spritesLow.push_back(static_cast<std::uint8_t>(t));
      out.spritesHigh.push_back(static_cast<std::uint8_t>(t ^ 0xFF));
    }
  }
  return out;
}

// The rows sit on both sides of each limit, and either measure alone can force a larger set: 16384
// tiles with 512 KiB fit puzzledp, while one more tile, or two more program bytes with only 10
// tiles, lead to turfmast.
TEST(HostSets, TheSmallestThatHoldsTheSpritesAndTheProgram) {
  struct Row {
    std::uint64_t tiles, program;
    const char* host;  // nullptr: none
  } rows[] = {
      {16384, 512 * 1024, "puzzledp"},   {16385, 1000, "turfmast"},        {10, 512 * 1024 + 2, "turfmast"},
      {65536, 1024 * 1024, "turfmast"},  {65537, 1000, "magdrop3"},        {131073, 1000, "mslug2"},
      {262144, 1024 * 1024, "mslug2"},   {262145, 1000, nullptr},          {10, 1024 * 1024 + 2, nullptr},
  };
  for (const Row& row : rows) {
    const kit::Result<const kit::HostSet*> host = kit::smallestHostFor(row.tiles, row.program);
    if (row.host == nullptr) {
      ASSERT_FALSE(host) << row.tiles;
      // The two rows without a host exceed different limits, 262145 tiles and 1048578 program
      // bytes, yet the reason must state both limits of the largest set.
      EXPECT_NE(host.reason().find("the largest host set, mslug2, holds 262144 tiles and 1048576 bytes"),
                std::string::npos)
          << host.reason();
    } else {
      ASSERT_TRUE(host) << host.reason();
      EXPECT_EQ((*host)->name, row.host) << row.tiles << " tiles, " << row.program << " bytes";
    }
  }
}

TEST(HostSets, FilesOfExactSizesWithTheProgramByteSwapped) {
  // Six program bytes and three tiles (192 bytes in each half) are small enough for every host set
  // in the table.
  const kit::CartridgeImages made = images(6, 3);
  for (const kit::HostSet& host : kit::HostSets) {
    const kit::Result<std::vector<kit::RomSetFile>> files = kit::cartridgeFiles(host, made);
    ASSERT_TRUE(files) << files.reason();
    for (const kit::RomSetFile& f : *files) {
      EXPECT_EQ(f.name.substr(0, host.name.size() + 1), std::string(host.name) + "/");
      // `bytes` holds only the content a file begins with and `size` is its full length, so
      // `bytes` may be shorter but not longer.
      EXPECT_LE(f.bytes.size(), f.size) << f.name;
    }
    const kit::RomSetFile* program = named(*files, std::string(host.name) + "/" + std::string(host.program.name));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->size, host.program.bytes);
    // MAME reads each word of a program file byte-swapped; turfmast's file
    // holds the program in its second half, which MAME maps at address 0.
    const std::size_t at = host.programHalvesSwapped ? host.program.bytes / 2 : 0;
    // Nothing may follow the program in `bytes`: its length is exactly the offset plus the six
    // bytes put in.
    ASSERT_EQ(program->bytes.size(), at + 6);
    // Each pair of bytes changes places: 1, 8, 15, 22, 29, 36 must come out as 8, 1, 22, 15, 36,
    // 29.
    EXPECT_EQ(Bytes(program->bytes.begin() + static_cast<std::ptrdiff_t>(at), program->bytes.end()),
              (Bytes{made.program[1], made.program[0], made.program[3], made.program[2], made.program[5],
                     made.program[4]}));
    // The half before the program must be zeros. For a host whose halves are not swapped `at` is
    // 0, the range is empty and the check holds by itself.
    EXPECT_TRUE(std::all_of(program->bytes.begin(), program->bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            [](std::uint8_t b) { return b == 0; }));
    // The first pair holds the tiles: bitplanes 0-1, then 2-3.
    const kit::RomSetFile* c1 = named(*files, std::string(host.name) + "/" + std::string(host.sprites[0][0].name));
    const kit::RomSetFile* c2 = named(*files, std::string(host.name) + "/" + std::string(host.sprites[0][1].name));
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->bytes, made.spritesLow);
    EXPECT_EQ(c2->bytes, made.spritesHigh);
  }
}

TEST(HostSets, ASecondPairBeginsWithTheTileAfterTheFirstPairs) {
  const kit::HostSet& magdrop3 = *kit::hostSetNamed("magdrop3");
  // One tile takes 64 bytes in each file of a pair, so a file's size divided by 64 is the number
  // of tiles the pair holds.
  const std::size_t perPair = magdrop3.sprites[0][0].bytes / 64;
  kit::CartridgeImages made = images(2, 0);
  // The sprites run two tiles past the first pair. Only two bytes are not zero, one in each half
  // and in different tiles, so a wrong pair, half or tile offset would move a marker.
  made.spritesLow.assign((perPair + 2) * 64, 0);
  made.spritesHigh = made.spritesLow;
  made.spritesLow[perPair * 64] = 0xAB;       // the first tile of c3
  made.spritesHigh[(perPair + 1) * 64] = 0xCD;  // the second of c4
  const kit::Result<std::vector<kit::RomSetFile>> files = kit::cartridgeFiles(magdrop3, made);
  ASSERT_TRUE(files) << files.reason();
  const kit::RomSetFile* c3 = named(*files, "magdrop3/233-c3.c3");
  const kit::RomSetFile* c4 = named(*files, "magdrop3/233-c4.c4");
  ASSERT_TRUE(c3 && c4);
  // Two tiles spill over, 2 * 64 = 128 bytes. Tile perPair begins c3 at byte 0, and tile perPair +
  // 1 begins at byte 64 of c4.
  ASSERT_EQ(c3->bytes.size(), 128u);
  EXPECT_EQ(c3->bytes[0], 0xAB);
  EXPECT_EQ(c4->bytes[64], 0xCD);
  EXPECT_EQ(c3->size, 4u * 1024 * 1024);
}

TEST(HostSets, RefusesWhatAFileCannotHold) {
  const kit::HostSet& puzzledp = *kit::hostSetNamed("puzzledp");
  // Each refusal breaks one limit by the least step, one tile or one 16-bit word, while the other
  // measure stays small, so the reason can only come from the limit it names.
  const kit::Result<std::vector<kit::RomSetFile>> tiles = kit::cartridgeFiles(puzzledp, images(2, 16385));
  ASSERT_FALSE(tiles);
  EXPECT_EQ(tiles.reason(), "the sprites take 16385 tiles; puzzledp holds 16384");
  const kit::Result<std::vector<kit::RomSetFile>> program = kit::cartridgeFiles(puzzledp, images(512 * 1024 + 2, 1));
  ASSERT_FALSE(program);
  EXPECT_EQ(program.reason(), "the program takes 524290 bytes; puzzledp has 524288 from address 0");
  EXPECT_EQ(kit::hostSetNamed("kof98"), nullptr);
}

TEST(HostSets, TheBoardsFilesAreTheKitsStandIns) {
  const std::vector<kit::RomSetFile> files = kit::systemFiles();
  // The order counts as well as the number: the checks below take the system ROM from index 0 and
  // the shrink table from index 3.
  ASSERT_EQ(files.size(), 4u);
  for (const kit::RomSetFile& f : files) {
    EXPECT_EQ(f.size, 131072u) << f.name;
    EXPECT_EQ(f.name.substr(0, 7), "neogeo/");
  }
  // The system ROM starts with its stack and reset address (byte-swapped
  // as MAME reads it): 0x0010F300, then an address in 0xC00000 on.
  EXPECT_EQ(Bytes(files[0].bytes.begin(), files[0].bytes.begin() + 6), (Bytes{0x10, 0x00, 0x00, 0xF3, 0xC0, 0x00}));
  // The shrink table's full size shows each of a strip's lines itself.
  const Bytes& shrink = files[3].bytes;
  // The table is read here in rows of 256 bytes, and 0xFF00 is where the last row, 255, begins.
  // Entry `line` of that row must be `line` itself.
  for (int line = 0; line < 256; ++line) EXPECT_EQ(shrink[0xFF00 + line], line);
}

// The data read back as machine/viewer.c reads it, by a reader written here
// from the layout that viewer.c describes.
class DataReader {
 public:
  // Keeps a reference to the bytes, not a copy, so they must outlive the reader. `base` is the
  // address of the first byte, and the methods take absolute addresses.
  DataReader(const Bytes& bytes, std::uint32_t base) : bytes_(bytes), base_(base) {}
  // Words are big-endian. An address below the base wraps to a huge index, so at() throws for it
  // as it does past the end, and a wrong address fails the test instead of reading stray memory.
  std::uint16_t word(std::uint32_t at) const {
    const std::size_t i = at - base_;
    return static_cast<std::uint16_t>(bytes_.at(i) << 8 | bytes_.at(i + 1));
  }
  std::uint32_t address(std::uint32_t at) const { return std::uint32_t{word(at)} << 16 | word(at + 2); }
  // A write list: (address, modulo, words) each; where it ends.
  std::vector<kit::VramWrite> writes(std::uint32_t at, std::uint32_t* end = nullptr) const {
    std::vector<kit::VramWrite> out;
    // A count of 0 ends the list. Otherwise an entry is three words and then `count` words of
    // data: the setup entry with 4 words takes 6 + 8 = 14 bytes, and the next count is read there.
    for (std::uint16_t count; (count = word(at)) != 0;) {
      kit::VramWrite w{word(at + 2), word(at + 4), {}};
      for (std::uint16_t i = 0; i < count; ++i) w.words.push_back(word(at + 6 + 2u * i));
      out.push_back(std::move(w));
      at += 6 + 2u * count;
    }
    // The end lies after the closing zero word, hence the 2.
    if (end) *end = at + 2;
    return out;
  }

 private:
  const Bytes& bytes_;
  std::uint32_t base_;
};

TEST(ViewerData, ReadsAsTheViewerReadsIt) {
  kit::ViewerData data;
  // Entry 17 and the last one, 4095, are set so that both the indexing and the full length of the
  // table are tested.
  data.palettes[17] = 0x7FFF;
  data.palettes[4095] = 0x0235;
  data.emptyFixWord = 0x00FF;
  data.autoAnimationSpeed = 7;
  // The two variants differ in their number of palettes and in having a label, so finding the
  // second needs its address from the table and not a fixed stride.
  data.variants.push_back({{{4, {1, 2, 3}}}, {}});
  data.variants.push_back({{{4, {9, 8, 7}}, {6, {5}}}, {{0x7103, 32, {0xF0FF, 0xF0FE}}}});
  kit::ViewerPageData page;
  page.setup = {{0x0040, 1, {0x0010, 0x0100, 0x00FF, 0}}, {0x8201, 1, {0xF00D}}};
  page.autoAnimated = true;
  page.tracks.push_back({{6, {{0x0040, 1, {0x11, 0x100}}}}, {10, {{0x0040, 1, {0x12, 0x100}}}}});
  kit::ViewerView view;
  view.fix = true;
  view.mapWidth = 3;
  view.mapHeight = 2;
  view.across = 3;
  view.down = 2;
  view.first = 1;
  view.row = 4;
  view.words = {1, 2, 3, 4, 5, 6};
  page.view = view;
  data.pages = {kit::ViewerPageData{{{0x7002, 1, {0x00FF}}}, false, {}, {}}, page};
  // A base other than 0 tells absolute addresses from offsets into the bytes: had the writer left
  // the base out, the reader would look in the wrong place.
  const std::uint32_t base = 0x1230;
  // viewerDataBytes sets this to the header's address, so it may be used only after that call.
  std::uint32_t header = 0;
  const Bytes bytes = kit::viewerDataBytes(data, base, header);
  const DataReader r(bytes, base);

  // The header as read here: two words, the addresses of palettes, variants and pages at 4, 8 and
  // 12, then two words at 16 and 18.
  EXPECT_EQ(r.word(header), 0x4B56);
  EXPECT_EQ(r.word(header + 2), 1);
  const std::uint32_t palettes = r.address(header + 4);
  EXPECT_EQ(r.word(palettes + 2 * 17), 0x7FFF);
  EXPECT_EQ(r.word(palettes + 2 * 4095), 0x0235);
  EXPECT_EQ(r.word(header + 16), 0x00FF);
  EXPECT_EQ(r.word(header + 18), 7);
  // Variants: a count, then each: (palette, 16 words)..., 0xFFFF, a write list.
  const std::uint32_t variants = r.address(header + 8);
  ASSERT_EQ(r.word(variants), 2);
  // The addresses follow the count, 4 bytes each, so the second one is at 2 + 4.
  const std::uint32_t second = r.address(variants + 2 + 4);
  EXPECT_EQ(r.word(second), 4);
  EXPECT_EQ(r.word(second + 2), 9);
  // A palette entry is its number and 16 words, 2 + 32 = 34 bytes. The second entry thus starts at
  // 34, the 0xFFFF mark stands at 2 * 34 = 68 and the label's list at 70.
  EXPECT_EQ(r.word(second + 34), 6);
  EXPECT_EQ(r.word(second + 36), 5);
  EXPECT_EQ(r.word(second + 68), 0xFFFF);
  EXPECT_EQ(r.writes(second + 70), data.variants[1].label);
  // Pages: a count, then each: setup, flags, tracks, view, each track.
  const std::uint32_t pages = r.address(header + 12);
  ASSERT_EQ(r.word(pages), 2);
  const std::uint32_t p = r.address(pages + 2 + 4);
  // A page record holds the address of its setup list at 0, the flags at 4, the number of tracks
  // at 6, the view's address at 8 and the tracks' addresses from 12 on.
  EXPECT_EQ(r.writes(r.address(p)), page.setup);
  EXPECT_EQ(r.word(p + 4), 1);
  ASSERT_EQ(r.word(p + 6), 1);
  const std::uint32_t v = r.address(p + 8);
  EXPECT_EQ(r.word(v), 1);  // the fix layer
  EXPECT_EQ(r.word(v + 2), 3);
  EXPECT_EQ(r.word(v + 4), 2);
  EXPECT_EQ(r.word(v + 10), 1);
  EXPECT_EQ(r.word(v + 12), 4);
  const std::uint32_t words = r.address(v + 16);
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(r.word(words + 2 * i), i + 1);
  const std::uint32_t track = r.address(p + 12);
  // After the count each step takes 6 bytes, a word and the address of its write list, so the
  // steps begin at 2 and 8.
  ASSERT_EQ(r.word(track), 2);
  EXPECT_EQ(r.word(track + 2), 6);
  EXPECT_EQ(r.writes(r.address(track + 4)), page.tracks[0][0].writes);
  EXPECT_EQ(r.word(track + 8), 10);
  EXPECT_EQ(r.writes(r.address(track + 10)), page.tracks[0][1].writes);
  // The first page has no view.
  EXPECT_EQ(r.address(r.address(pages + 2) + 8), 0u);
}

TEST(ViewerScreen, AnAnimationStepsAtItsFrames) {
  // Each step is a frame number and how long it lasts: 6 + 6 + 10 = 22 frames for one round. Step
  // 1 begins at 6, step 2 at 12, and 22 is step 0 again; 22 * 1000 + 13 falls on 13, in step 2.
  // The answer is the index of the step, not the frame number in it.
  const std::vector<std::array<std::uint32_t, 2>> steps = {{4, 6}, {5, 6}, {7, 10}};
  const std::pair<std::uint64_t, std::size_t> rows[] = {{0, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 2},
                                                       {21, 2}, {22, 0}, {22 + 6, 1}, {22 * 1000 + 13, 2}};
  for (const auto& [frame, step] : rows) EXPECT_EQ(kit::animationStep(steps, frame), step) << frame;
  EXPECT_EQ(kit::animationStep({{3, 9}}, 100), 0u);
}

kit::MapEntry entry(std::uint32_t tile, std::uint8_t palette) { return {tile, palette, false, false, 0}; }

// A set of a 32x32 hero of 9 frames with an animation, a tileset of 25 x 3
// single tiles, a fix font of 8x16 cells, a sprite tile map and 20 palettes.
kit::SetMap sampleSet() {
  kit::SetMap map;
  map.palettes = "palettes.bin";
  map.paletteCount = 20;
  // The names "p2" and "hit" are what the layout must later list as its variants.
  map.namedPalettes.push_back({"hero", 2, {{"p2", 3}, {"hit", 4}}});
  kit::AssetMap hero{kit::Layer::Sprite, "hero", "hero.png", 32, 32, 0, {}, {}, {}, {}};
  for (int f = 0; f < 9; ++f) {
    const auto t = static_cast<std::uint32_t>(4 * f);
    // A frame of 32x32 is two rows of two tiles, numbered on from 4 * f: frame 8 has tiles 32 to
    // 35.
    hero.units.push_back({32 * f, 0, {}, {{entry(t, 2), entry(t + 1, 2)}, {entry(t + 2, 2), entry(t + 3, 2)}}});
  }
  kit::AssetData frames{"walk_frames", kit::AssetData::Kind::Numbers, {0, 1, 2, 1}, "", ""};
  // The ticks pair with walk_frames by position. The 0 and the 70000 lie outside 1 to 65535 on
  // purpose, to test both ends of the clamping.
  kit::AssetData ticks{"walk_ticks", kit::AssetData::Kind::Numbers, {6, 6, 0, 70000}, "", ""};
  kit::AssetData odd{"run_frames", kit::AssetData::Kind::Numbers, {0, 9}, "", ""};  // frame 9 is none
  kit::AssetData oddTicks{"run_ticks", kit::AssetData::Kind::Numbers, {1, 1}, "", ""};
  hero.data = {frames, ticks, odd, oddTicks};
  map.assets.push_back(hero);
  kit::AssetMap tiles{kit::Layer::Sprite, "tiles", "tiles.png", 16, 16, 0, {}, {}, {}, {}};
  for (int y = 0; y < 3; ++y) {
    // 25 tiles of 16 pixels are 400 wide, more than the 320 of the screen, so this picture has to
    // be split between pages.
    for (int x = 0; x < 25; ++x) tiles.units.push_back({16 * x, 16 * y, {}, {{entry(100, 5)}}});
  }
  map.assets.push_back(tiles);
  kit::AssetMap font{kit::Layer::Fix, "font", "font.png", 8, 16, 0, {}, {}, {}, {}};
  for (int c = 0; c < 50; ++c) font.units.push_back({8 * c, 0, {}, {{entry(300, 1)}, {entry(301, 1)}}});
  map.assets.push_back(font);
  kit::TileMapWords level;
  level.name = "level";
  level.target = kit::Layer::Sprite;
  level.width = 60;
  level.height = 10;
  // Two words for each of the 60 * 10 cells.
  level.words.assign(2 * 600, 0);
  map.tileMaps.push_back(level);
  return map;
}

TEST(ViewerLayout, EveryAssetTileMapAndPaletteOnPagesThatFitTheScreen) {
  const kit::SetMap map = sampleSet();
  // 15 is the palette kept for the text; the palette page must leave it out.
  const kit::ViewerLayout layout = kit::layoutViewer(map, 15);
  std::vector<std::string> titles;
  std::size_t heroFrames = 0, tileFrames = 0, fontCells = 0, palettes = 0;
  std::vector<std::string> animations;
  for (const kit::ViewerPage& page : layout.pages) {
    ASSERT_FALSE(page.items.empty());
    ASSERT_EQ(page.items[0].kind, kit::PageItem::Kind::Text);
    titles.push_back(page.items[0].text);
    for (const kit::PageItem& item : page.items) {
      EXPECT_GE(item.x, 0);
      EXPECT_LT(item.x, 320);
      if (item.kind != kit::PageItem::Kind::Text) {
        EXPECT_GE(item.y, kit::ArtTop) << page.items[0].text;
      }
      if (item.kind == kit::PageItem::Kind::Frame && item.name == "hero") {
        ++heroFrames;
        // The general check above bounds only an item's left edge; a 32x32 frame must also end on
        // the screen, so x is at most 288 and y at most 192.
        EXPECT_LE(item.x + 32, 320);  // whole frames on the screen
        EXPECT_LE(item.y + 32, 224);
      }
      if (item.kind == kit::PageItem::Kind::Frame && item.name == "tiles") ++tileFrames;
      if (item.kind == kit::PageItem::Kind::Frame && item.name == "font") ++fontCells;
      if (item.kind == kit::PageItem::Kind::Animation) animations.push_back(item.animation);
      if (item.kind == kit::PageItem::Kind::Palettes) {
        palettes += item.palettes.size();
        EXPECT_EQ(std::count(item.palettes.begin(), item.palettes.end(), 15u), 0) << "the text's palette";
      }
      if (item.kind == kit::PageItem::Kind::TileMap) {
        // 20 cells of 16 pixels fill the 320 of the screen, so only part of the 60 columns shows
        // at once, while the 10 rows fit whole.
        EXPECT_EQ(item.across, 20);
        EXPECT_EQ(item.down, 10);
      }
    }
  }
  EXPECT_EQ(heroFrames, 9u);
  // Each tile is drawn once although the two titles' ranges overlap: the first page has columns 0
  // to 19 of three rows (0-19, 25-44, 50-69), the second columns 20 to 24 (20-24, 45-49, 70-74),
  // and 60 + 15 = 75.
  EXPECT_EQ(tileFrames, 75u);
  EXPECT_EQ(fontCells, 50u);
  // 20 palettes less the one for the text.
  EXPECT_EQ(palettes, 19u);
  // Only the animation whose frames are the asset's; a step of 0 or more
  // than 65535 frames is shown for 1 or 65535.
  EXPECT_EQ(animations, std::vector<std::string>{"walk"});
  const std::vector<kit::AssetAnimation> walk = kit::animationsOf(map.assets[0]);
  ASSERT_EQ(walk.size(), 1u);
  EXPECT_EQ(walk[0].steps, (std::vector<std::array<std::uint32_t, 2>>{{0, 6}, {1, 6}, {2, 1}, {1, 65535}}));
  // A page of frames a cell apart, tiles as their picture has them (a
  // screen of 20 x 13 a page), cells of the fix layer.
  EXPECT_EQ(titles, (std::vector<std::string>{"1/7 HERO FRAMES 0-8", "2/7 HERO ANIMATIONS", "3/7 TILES FRAMES 0-69",
                                             "4/7 TILES FRAMES 20-74", "5/7 FONT CELLS 0-49", "6/7 LEVEL MAP 60X10",
                                             "7/7 PALETTES 0-19"}));
  EXPECT_EQ(layout.variants, (std::vector<std::string>{"p2", "hit"}));

  // Without text, the same pages.
  kit::ViewerLayout bare = layout;
  // dropText changes its argument, so it works on a copy and `layout` keeps its text for the
  // comparison.
  kit::dropText(bare);
  EXPECT_FALSE(bare.text);
  EXPECT_EQ(bare.pages.size(), layout.pages.size());
  for (const kit::ViewerPage& page : bare.pages) {
    EXPECT_TRUE(std::none_of(page.items.begin(), page.items.end(),
                             [](const kit::PageItem& i) { return i.kind == kit::PageItem::Kind::Text; }));
  }
}

TEST(ViewerLayout, TheMapKeepsThePagesAndRefusesWhatTheScreenCannotShow) {
  kit::SetMap map = sampleSet();
  // The layout is made from the map before it is stored there; the JSON then carries both, and the
  // viewer part must come back equal, host included.
  map.viewer = kit::layoutViewer(map, 15);
  map.viewer->host = "puzzledp";
  const std::string json = kit::setMapJson(map);
  const kit::Result<kit::SetMap> back = kit::parseSetMap(json);
  ASSERT_TRUE(back) << back.reason();
  ASSERT_TRUE(back->viewer);
  EXPECT_EQ(*back->viewer, *map.viewer);

  // Changes the first match of `from` and gives the reason for the refusal, or "read" if the map
  // was accepted. `from` must match the JSON's spacing and key order exactly, and the first match
  // decides which item is changed.
  const auto refused = [&](const std::string& from, const std::string& to) {
    std::string changed = json;
    const std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    changed.replace(at, from.size(), to);
    const kit::Result<kit::SetMap> read = kit::parseSetMap(changed);
    return read ? std::string("read") : read.reason();
  };
  // Item 0 of a page is its title, so the first hero frame is pages[0][1].
  EXPECT_EQ(refused("{\"sprite\": \"hero\", \"frame\": 0", "{\"sprite\": \"villain\", \"frame\": 0"),
            "viewer.pages[0][1].sprite: the map has no such asset");
  EXPECT_EQ(refused("{\"sprite\": \"hero\", \"frame\": 0", "{\"sprite\": \"hero\", \"frame\": 9"),
            "viewer.pages[0][1].frame: not a whole number from 0 to 8");
  // 8 is above the art's top row and also off the 16-pixel grid that starts there.
  EXPECT_EQ(refused("\"frame\": 0, \"x\": 0, \"y\": 16", "\"frame\": 0, \"x\": 0, \"y\": 8"),
            "viewer.pages[0][1]: sprites stand on the cells of 16 x 16 from (0, 16)");
  // The first match is the title of the first page; 224 is the screen's height, so one past the
  // last line.
  EXPECT_EQ(refused("\"x\": 0, \"y\": 8}", "\"x\": 0, \"y\": 224}"),
            "viewer.pages[0][0].y: not a whole number from 0 to 223");
  // The level is 60 cells wide, and a window of 61 would reach past it.
  EXPECT_EQ(refused("\"tilemap\": \"level\", \"across\": 20", "\"tilemap\": \"level\", \"across\": 61"),
            "viewer.pages[5][1].across: not a whole number from 0 to 60");
  // A step of no length is refused on reading, which is why the layout raises the 0 in walk_ticks
  // to 1 before it is written.
  EXPECT_EQ(refused("\"steps\": [[0, 6]", "\"steps\": [[0, 0]"),
            "viewer.pages[1][2].steps[0][1]: not a whole number from 1 to 65535");
}

}  // namespace
