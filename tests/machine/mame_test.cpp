// The emulator as the judge: the viewer cartridge of the example game and of
// every golden case that builds a set, run in MAME (a renderer nobody here
// wrote) with the kit's stand-in system ROM, every page snapshotted and
// compared pixel for pixel with what romview viewer draws of it from the set
// itself. A mistake shared by every reader of the kit (a bit of a strip
// entry, the order of a strip's tiles, a flip, a palette word, the
// auto-animation's tiles, the fix layer's order) shows here. Run where MAME
// is installed (Debian: mame); skipped, saying so, elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "map/set_files.h"
#include "viewer/viewer_layout.h"
#include "viewer/viewer_screen.h"
#include "picture/colour_picture.h"
#include "picture/png.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;
using testkit::Bytes;
using testkit::Sandbox;

namespace {

const fs::path Source = fs::path(KIT_SOURCE_DIR);
const fs::path Cases = Source / "tests" / "gfxbuild" / "cases";
constexpr int Width = 320, Height = 224;

// MAME: $KIT_MAME, or `mame` on the search path, or where Debian puts it.
std::optional<fs::path> mame() {
  if (const char* given = std::getenv("KIT_MAME")) return fs::path(given);
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/games";
  std::istringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder) / "mame";
    std::error_code ec;
    if (!folder.empty() && fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::string text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set to judge: the example game or a golden case, in the host set the
// viewer chooses or in one named; or the example's art placed from a high
// tile on, so that the viewer needs a host's second pair of sprite ROMs.
struct Case {
  std::string name;  // as the test is named
  fs::path folder;
  std::string host;  // empty: the smallest that holds it
  std::uint32_t firstTile = 0;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<Case> cases() {
  const fs::path example = Source / "examples" / "game";
  std::vector<Case> out = {{"example", example, "", 0}};
  for (const char* host : {"turfmast", "magdrop3", "mslug2"}) out.push_back({std::string("example_in_") + host, example, host, 0});
  out.push_back({"tiles_from_65536", example, "", 0x10000});   // magdrop3's c3 and c4
  out.push_back({"tiles_from_131072", example, "", 0x20000});  // mslug2's c3 and c4
  std::vector<std::string> golden;
  for (const auto& entry : fs::directory_iterator(Cases)) {
    if (entry.is_directory() && text(entry.path() / "expected" / "status") == "0\n") {
      golden.push_back(entry.path().filename().string());
    }
  }
  std::sort(golden.begin(), golden.end());
  for (const std::string& name : golden) {
    std::string test = name;
    std::replace(test.begin(), test.end(), '-', '_');
    out.push_back({test, Cases / name, "", 0});
  }
  return out;
}

// A moment to snapshot: the page (from 0), video frames after it was shown,
// B presses since the viewer started, and the tile map's first cell shown.
struct Moment {
  std::size_t page;
  std::uint64_t frame;
  std::size_t presses;
  std::int32_t x = 0, y = 0;
};

struct Snapshot {
  Moment moment;
  fs::path file;
};

struct Viewer {
  fs::path folder;
  std::string host;
  std::size_t pages = 0;
  std::vector<std::string> variants;
  // A page that shows a tile map larger than its window, and how far it
  // scrolls (at most 3 cells across and 1 down).
  std::vector<std::array<std::int32_t, 3>> scrolls;
};

Viewer readViewer(const fs::path& folder) {
  const nlohmann::json map = nlohmann::json::parse(text(folder / "gfx.json"));
  Viewer v{folder, map["viewer"]["host"].get<std::string>(), map["viewer"]["pages"].size(), {}, {}};
  for (const auto& name : map["viewer"]["variants"]) v.variants.push_back(name.get<std::string>());
  for (std::size_t p = 0; p < v.pages; ++p) {
    for (const auto& item : map["viewer"]["pages"][p]) {
      if (!item.contains("tilemap")) continue;
      for (const auto& m : map["tilemaps"]) {
        if (m["name"] != item["tilemap"]) continue;
        const int across = std::min(3, m["width"].get<int>() - item["across"].get<int>());
        const int down = std::min(1, m["height"].get<int>() - item["down"].get<int>());
        if (across > 0 || down > 0) v.scrolls.push_back({static_cast<std::int32_t>(p), across, down});
      }
    }
  }
  return v;
}

// Every page early and late (apart by a few animation steps and
// auto-animation phases); with a palette variant the first page and the
// last (the palettes) again; and each tile map scrolled.
std::vector<Moment> planFor(const Viewer& v) {
  std::vector<Moment> plan;
  for (std::size_t p = 0; p < v.pages; ++p) {
    plan.push_back({p, 1, 0});
    plan.push_back({p, 47, 0});
  }
  for (const auto& [page, x, y] : v.scrolls) plan.push_back({static_cast<std::size_t>(page), 90, 0, x, y});
  if (!v.variants.empty()) {
    plan.push_back({0, 12, 1});
    plan.push_back({v.pages - 1, 3, 1});
  }
  return plan;
}

// Runs the viewer in MAME through the plan; the snapshots, in its order.
std::vector<Snapshot> runInMame(const fs::path& program, const Viewer& v, const std::vector<Moment>& plan,
                                const fs::path& work) {
  {
    std::ofstream out(work / "plan.txt");
    for (const Moment& m : plan) out << m.page << ' ' << m.frame << ' ' << m.presses << ' ' << m.x << ' ' << m.y << '\n';
  }
  const std::string command =
      "cd '" + work.string() + "' && KIT_PLAN=plan.txt SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
      program.string() + "' " + v.host + " -rompath '" + v.folder.string() +
      "' -video none -sound none -nothrottle -skip_gameinfo -noreadconfig -seconds_to_run " +
      std::to_string(30 + 2 * plan.size()) +
      " -snapshot_directory snap -cfg_directory cfg -nvram_directory nvram -autoboot_script '" +
      (Source / "tests" / "machine" / "snap_pages.lua").string() + "' >mame.out 2>mame.err";
  const int status = std::system(command.c_str());
  const std::string out = text(work / "mame.out");
  EXPECT_EQ(status, 0) << out << text(work / "mame.err");
  EXPECT_NE(out.find("END"), std::string::npos) << "the plan did not end in time:\n" << out;
  std::vector<Snapshot> shots;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag;
    std::size_t n = 0;
    Moment m{};
    if (words >> tag >> n >> m.page >> m.frame >> m.presses >> m.x >> m.y && tag == "SNAP") {
      char name[32];
      std::snprintf(name, sizeof name, "%04zu.png", n);
      shots.push_back({m, work / "snap" / v.host / name});
    }
  }
  return shots;
}

std::vector<std::uint8_t> rgbOf(const fs::path& png) {
  std::vector<std::string> notes;
  const kit::Result<kit::ColourPicture> picture = kit::loadColourPicture(png.string(), notes);
  EXPECT_TRUE(picture) << picture.reason();
  std::vector<std::uint8_t> rgb;
  if (!picture) return rgb;
  EXPECT_EQ(picture->width, Width);
  EXPECT_EQ(picture->height, Height);
  for (std::size_t p = 0; p < picture->pixels.size() / 4; ++p) {
    rgb.insert(rgb.end(), &picture->pixels[4 * p], &picture->pixels[4 * p + 3]);
  }
  return rgb;
}

// The differences of a snapshot from romview viewer's drawing of the same
// moment; the first named with what the kit expected there.
std::string differences(const Viewer& v, const Snapshot& shot, const Sandbox& box) {
  const Moment& m = shot.moment;
  const std::size_t variant = m.presses % (v.variants.size() + 1);
  std::vector<std::string> args = {"viewer", v.folder.string(), "--page", std::to_string(m.page + 1),
                                   "--frame", std::to_string(m.frame), "--view",
                                   std::to_string(m.x) + "," + std::to_string(m.y), "-o", "drawn.png"};
  if (variant > 0) args.insert(args.end(), {"--variant", v.variants[variant - 1]});
  const testkit::ToolResult drawn = box.run("romview", args);
  if (drawn.status != 0) return "romview viewer: " + drawn.err;
  const std::vector<std::uint8_t> mame = rgbOf(shot.file), kit = rgbOf(box.dir() / "drawn.png");
  if (mame.size() != kit.size()) return "the snapshot is not 320 x 224";
  std::size_t count = 0, first = 0;
  for (std::size_t p = 0; p < mame.size() / 3; ++p) {
    if (!std::equal(&mame[3 * p], &mame[3 * p + 3], &kit[3 * p]) && count++ == 0) first = p;
  }
  if (count == 0) return "";
  const kit::Result<kit::ScreenPicture> screen =
      kit::drawViewerPage((v.folder / "gfx.json").string(), {m.page, m.frame, variant, m.x, m.y});
  const std::string what =
      screen ? screen->expected(static_cast<int>(first % Width), static_cast<int>(first / Width)) : screen.reason();
  char line[512];
  std::snprintf(line, sizeof line,
                "page %zu, frame %llu%s, view (%d, %d): %zu pixels differ; the first at (%zu, %zu): MAME shows (%d, %d, %d), the "
                "kit expected (%d, %d, %d) of %s",
                m.page + 1, static_cast<unsigned long long>(m.frame),
                variant ? (", variant " + v.variants[variant - 1]).c_str() : "", m.x, m.y, count, first % Width,
                first / Width,
                mame[3 * first], mame[3 * first + 1], mame[3 * first + 2], kit[3 * first], kit[3 * first + 1],
                kit[3 * first + 2], what.c_str());
  return line;
}

// The case's set built with its viewer, in the sandbox.
Viewer buildViewer(const Case& c, const Sandbox& box) {
  for (const auto& entry : fs::directory_iterator(c.folder)) {
    const std::string file = entry.path().filename().string();
    if (file != "expected" && file != "build" && file != "posix-only") {
      fs::copy(entry.path(), box.dir() / file, fs::copy_options::recursive);
    }
  }
  std::string description = text(box.dir() / "game.toml");
  if (!c.host.empty()) {
    const std::size_t output = description.find("[output]\n");
    description.insert(output + 9, "host = \"" + c.host + "\"\n");
  }
  if (c.firstTile != 0) {
    description =
        "[output]\nc1 = \"out/c1.rom\"\nc2 = \"out/c2.rom\"\npalettes = \"out/palettes.bin\"\nmap = \"out/gfx.json\"\n\n"
        "[[sprite]]\nname = \"logo\"\npicture = \"art/logo.pcx\"\n\n"
        "[[sprite]]\nname = \"hero\"\npicture = \"art/hero.aseprite\"\ntags = true\nfirst_tile = " +
        std::to_string(c.firstTile) + "\n";
  }
  std::ofstream(box.dir() / "game.toml", std::ios::binary) << description;
  testkit::RunOptions options;
  options.readFiles = false;
  const testkit::ToolResult built = box.run("gfxbuild", {"game.toml", "--viewer", "viewer"}, options);
  EXPECT_EQ(built.status, 0) << built.err;
  return readViewer(box.dir() / "viewer");
}

class MameJudge : public testing::TestWithParam<Case> {};

TEST_P(MameJudge, ShowsEveryPageAsTheKitDrawsIt) {
  const std::optional<fs::path> program = mame();
  if (!program) GTEST_SKIP() << "MAME is not installed (Debian: mame): the viewers were not run";
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG, and MAME's snapshots are PNG";
  Sandbox box;
  const Viewer v = buildViewer(GetParam(), box);
  ASSERT_GT(v.pages, 0u);
  if (!GetParam().host.empty()) {
    EXPECT_EQ(v.host, GetParam().host);
  }
  if (GetParam().firstTile != 0) {
    EXPECT_EQ(v.host, GetParam().firstTile == 0x10000 ? "magdrop3" : "mslug2");
  }
  const std::vector<Moment> plan = planFor(v);
  const std::vector<Snapshot> shots = runInMame(*program, v, plan, box.dir());
  ASSERT_EQ(shots.size(), plan.size());
  for (const Snapshot& shot : shots) EXPECT_EQ(differences(v, shot, box), "");
}

INSTANTIATE_TEST_SUITE_P(Sets, MameJudge, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The judge is not blind: one bit of a strip entry that the viewer writes
// (a tile's horizontal flip), or one byte of a tile in its sprite ROM, and
// the page differs from the kit's drawing, at that tile.
std::uint16_t wordAt(const Bytes& program, std::uint32_t at) {
  return static_cast<std::uint16_t>(program[at] << 8 | program[at + 1]);
}
std::uint32_t longAt(const Bytes& program, std::uint32_t at) {
  return std::uint32_t{wordAt(program, at)} << 16 | wordAt(program, at + 2);
}

// MAME's program file holds each word byte-swapped.
Bytes unswapped(Bytes bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// The first page's first strip entry whose tile is not blank in the sprite
// ROM pair, read from the program ROM as machine/viewer.c reads it: the
// address of its second word, and its tile.
std::pair<std::uint32_t, std::uint32_t> firstEntry(const Bytes& program, const Bytes& c1, const Bytes& c2) {
  const std::uint32_t data = longAt(program, 0x1F4);
  const std::uint32_t pages = longAt(program, data + 12);
  const std::uint32_t page = longAt(program, pages + 2);
  std::uint32_t list = longAt(program, page);
  for (std::uint16_t count; (count = wordAt(program, list)) != 0; list += 6 + 2 * count) {
    const std::uint16_t address = wordAt(program, list + 2);
    if (address >= 0x7000) continue;  // only the strips' entries
    for (std::uint32_t i = 0; i + 1 < count; i += 2) {
      const std::uint32_t entry = list + 6 + 2 * i;
      const std::uint32_t tile = wordAt(program, entry) | (wordAt(program, entry + 2) >> 4 & 15u) << 16;
      const auto blank = [&](const Bytes& rom) {
        return std::all_of(rom.begin() + tile * 64, rom.begin() + tile * 64 + 64, [](std::uint8_t b) { return b == 0; });
      };
      if (!blank(c1) || !blank(c2)) return {entry + 2, tile};
    }
  }
  return {0, 0};
}

TEST(MameJudge, SeesOneBitOfAnEntryAndOneByteOfATile) {
  const std::optional<fs::path> program = mame();
  if (!program) GTEST_SKIP() << "MAME is not installed (Debian: mame): the viewers were not run";
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG, and MAME's snapshots are PNG";
  Sandbox box;
  const Viewer v = buildViewer(cases()[0], box);
  const fs::path p1 = v.folder / "puzzledp" / "202-p1.p1", c1 = v.folder / "puzzledp" / "202-c1.c1";
  ASSERT_EQ(v.host, "puzzledp");
  const Bytes original = unswapped(testkit::readFile(p1));
  const auto [second, tile] =
      firstEntry(original, testkit::readFile(c1), testkit::readFile(v.folder / "puzzledp" / "202-c2.c2"));
  ASSERT_NE(second, 0u);
  const std::vector<Moment> plan = {{0, 1, 0}};
  const auto check = [&](const std::string& what, const fs::path& file, const Bytes& changed) {
    const Bytes kept = testkit::readFile(file);
    {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(changed.data()), static_cast<std::streamsize>(changed.size()));
    }
    const std::vector<Snapshot> shots = runInMame(*program, v, plan, box.dir());
    ASSERT_EQ(shots.size(), 1u) << what;
    const std::string found = differences(v, shots[0], box);
    EXPECT_NE(found, "") << what << " went unseen";
    // The first difference lies in the tile changed.
    EXPECT_NE(found.find(": tile " + std::to_string(tile) + ","), std::string::npos) << what << ": " << found;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
    fs::remove_all(box.dir() / "snap");
  };
  Bytes flipped = original;
  flipped[second + 1] ^= 1;  // the horizontal flip
  check("a strip entry's flip bit", p1, unswapped(flipped));
  Bytes tiles = testkit::readFile(c1);
  tiles[tile * 64 + 40] ^= 0x10;  // a row of the tile's left half, bitplane 0
  check("a byte of a tile", c1, tiles);
}

}  // namespace

// The example game (examples/game/show.c) on the machine: built for the
// 68000 on the kit's cartridge start, put by gfxbuild into a ROM set with
// the set it shows, run in MAME, and its screens at known frames compared
// with what the set predicts there: the level's first screen, the hero's
// animation "idle" at its step in both players' palettes, the status bar
// and a line of the font, at the places show.c gives them.
namespace game {

constexpr int HeroX = 64, Hero2X = 192, HeroY = 112, HudRow = 2, TextColumn = 6, TextRow = 26;
constexpr std::uint16_t Backdrop = 0x7ADF;
const std::string Text = "Made with the graphics kit";

bool m68kTools() { return std::system("command -v m68k-linux-gnu-gcc >/dev/null 2>&1") == 0; }

// The game built in the sandbox: its set, its program, its ROM set; the
// address of its count of frames shown.
std::string build(const Sandbox& box) {
  for (const char* part : {"art", "maps", "game.toml", "show.c"}) {
    fs::copy(Source / "examples" / "game" / part, box.dir() / part, fs::copy_options::recursive);
  }
  testkit::RunOptions options;
  options.readFiles = false;
  const testkit::ToolResult graphics = box.run("gfxbuild", {"game.toml"}, options);
  EXPECT_EQ(graphics.status, 0) << graphics.err;
  const std::string folder = box.dir().string();
  const std::string make = "make -s -C '" + (Source / "machine").string() + "' cartridge PROGRAM='" + folder +
                           "/show.c' INCLUDE='" + folder + "/build' OUT='" + folder + "/build' NAME=show >'" + folder +
                           "/make.out' 2>&1";
  EXPECT_EQ(std::system(make.c_str()), 0) << text(box.dir() / "make.out");
  const testkit::ToolResult roms = box.run("gfxbuild", {"game.toml", "--romset", "roms"}, options);
  EXPECT_EQ(roms.status, 0) << roms.err;
  const std::string nm = "m68k-linux-gnu-nm '" + folder + "/build/show.elf' >'" + folder + "/symbols.txt'";
  EXPECT_EQ(std::system(nm.c_str()), 0);
  std::istringstream symbols(text(box.dir() / "symbols.txt"));
  std::string address, kind, name;
  while (symbols >> address >> kind >> name) {
    if (name == "frame_shown") return "0x" + address;
  }
  ADD_FAILURE() << "no frame_shown in the game's symbols";
  return "0";
}

// Snapshots of the game at these counts of frames shown.
std::vector<fs::path> run(const fs::path& program, const Sandbox& box, const std::string& counter,
                          const std::vector<int>& frames) {
  {
    std::ofstream plan(box.dir() / "frames.txt");
    for (const int f : frames) plan << f << '\n';
  }
  fs::remove_all(box.dir() / "snap");
  const std::string command =
      "cd '" + box.dir().string() + "' && KIT_COUNTER=" + counter +
      " KIT_PLAN=frames.txt SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + program.string() +
      "' puzzledp -rompath roms -video none -sound none -nothrottle -skip_gameinfo -noreadconfig -seconds_to_run 30 "
      "-snapshot_directory snap -cfg_directory cfg -nvram_directory nvram -autoboot_script '" +
      (Source / "tests" / "machine" / "snap_frames.lua").string() + "' >mame.out 2>mame.err";
  EXPECT_EQ(std::system(command.c_str()), 0) << text(box.dir() / "mame.err");
  const std::string out = text(box.dir() / "mame.out");
  EXPECT_NE(out.find("END"), std::string::npos) << out;
  std::vector<fs::path> shots;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%04zu.png", i);
    shots.push_back(box.dir() / "snap" / "puzzledp" / name);
  }
  return shots;
}

// The screen the set predicts at frame `frame` of the game.
kit::ScreenPicture predict(const Sandbox& box, int frame) {
  kit::Result<kit::SetFiles> set = kit::readSetMap((box.dir() / "build" / "gfx.json").string());
  EXPECT_TRUE(set) << set.reason();
  kit::ScreenPicture out;
  if (!set) return out;
  EXPECT_TRUE(set->readTiles(true, true));
  const kit::SetMap& map = set->map;
  kit::ScreenPainter painter(*set, kit::ColourWord{Backdrop}, out);
  const auto tileMap = [&](const std::string& name) -> const kit::TileMapWords& {
    return *std::find_if(map.tileMaps.begin(), map.tileMaps.end(), [&](const kit::TileMapWords& m) { return m.name == name; });
  };
  const auto asset = [&](const std::string& name) -> const kit::AssetMap& {
    return *std::find_if(map.assets.begin(), map.assets.end(), [&](const kit::AssetMap& a) { return a.name == name; });
  };
  const kit::TileMapWords& level = tileMap("level1");
  for (int x = 0; x < 20; ++x) {
    for (int y = 0; y < level.height; ++y) {
      painter.sprite(16 * x, 16 * y, kit::entryOfWords(kit::Layer::Sprite, &level.words[kit::tileMapWordOf(level, x, y)]),
                     "the level's cell (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
  }
  const kit::AssetMap& hero = asset("hero");
  const std::vector<kit::AssetAnimation> animations = kit::animationsOf(hero);
  const auto idle = std::find_if(animations.begin(), animations.end(), [](const kit::AssetAnimation& a) { return a.name == "idle"; });
  EXPECT_NE(idle, animations.end());
  const std::uint32_t shown = idle->steps[kit::animationStep(idle->steps, static_cast<std::uint64_t>(frame - 1))][0];
  const kit::NamedPalette& palette = map.namedPalettes[0];
  EXPECT_EQ(palette.variants.at(0).name, "p2");
  for (const auto& [x, number] : {std::pair{HeroX, palette.number}, std::pair{Hero2X, palette.variants[0].number}}) {
    const kit::UnitMap& unit = hero.units[shown];
    for (std::size_t s = 0; s < unit.lines.size(); ++s) {
      for (std::size_t t = 0; t < unit.lines[s].size(); ++t) {
        kit::MapEntry e = unit.lines[s][t];
        e.palette = static_cast<std::uint8_t>(number);
        painter.sprite(x + 16 * static_cast<int>(s), HeroY + 16 * static_cast<int>(t), e,
                       "sprite 'hero' frame " + std::to_string(shown));
      }
    }
  }
  const kit::TileMapWords& hud = tileMap("hud");
  for (int x = 0; x < hud.width; ++x) {
    for (int y = 0; y < hud.height; ++y) {
      painter.fix(x, HudRow + y, kit::entryOfWords(kit::Layer::Fix, &hud.words[kit::tileMapWordOf(hud, x, y)]),
                  "the status bar");
    }
  }
  const kit::AssetMap& font = asset("font");
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const kit::UnitMap& cell = font.units[static_cast<std::size_t>(Text[i] - 32)];
    for (std::size_t row = 0; row < cell.lines.size(); ++row) {
      for (std::size_t x = 0; x < cell.lines[row].size(); ++x) {
        painter.fix(TextColumn + static_cast<int>(i + x), TextRow + static_cast<int>(row), cell.lines[row][x],
                    "the text's '" + std::string(1, Text[i]) + "'");
      }
    }
  }
  EXPECT_TRUE(painter.status()) << painter.status().reason();
  return out;
}

// The first difference of a snapshot from the prediction, named; or "".
std::string differences(const fs::path& snapshot, const kit::ScreenPicture& predicted, int frame) {
  const std::vector<std::uint8_t> mame = rgbOf(snapshot);
  if (mame.size() != predicted.rgb.size()) return "the snapshot is not 320 x 224";
  std::size_t count = 0, first = 0;
  for (std::size_t p = 0; p < mame.size() / 3; ++p) {
    if (!std::equal(&mame[3 * p], &mame[3 * p + 3], &predicted.rgb[3 * p]) && count++ == 0) first = p;
  }
  if (count == 0) return "";
  return "frame " + std::to_string(frame) + ": " + std::to_string(count) + " pixels differ; the first at (" +
         std::to_string(first % Width) + ", " + std::to_string(first / Width) + "), of " +
         predicted.expected(static_cast<int>(first % Width), static_cast<int>(first / Width));
}

}  // namespace game

TEST(MameJudge, TheExampleGameShowsWhatItsSetPredicts) {
  const std::optional<fs::path> program = mame();
  if (!program) GTEST_SKIP() << "MAME is not installed (Debian: mame): the game was not run";
  if (!game::m68kTools()) GTEST_SKIP() << "the m68k tools are not installed (Debian: gcc-m68k-linux-gnu): no game built";
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG, and MAME's snapshots are PNG";
  Sandbox box;
  const std::string counter = game::build(box);
  // The first frame, a frame of the animation's first step, one a few
  // steps on (the last step lasts 21 frames).
  const std::vector<int> frames = {1, 30, 100};
  const std::vector<fs::path> shots = game::run(*program, box, counter, frames);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(game::differences(shots[i], game::predict(box, frames[i]), frames[i]), "");
  }

  // One word of the header's arrays changed (the hero's first frame shows
  // tile 3 where it had tile 2), the game built again: the machine shows it.
  std::string header = text(box.dir() / "build" / "gfx.h");
  const std::size_t frame0 = header.find("hero_frame0[32] = {");
  ASSERT_NE(frame0, std::string::npos);
  const std::size_t word = header.find("0x0002, 0x0100", frame0);
  ASSERT_NE(word, std::string::npos);
  header.replace(word, 6, "0x0003");
  std::ofstream(box.dir() / "build" / "gfx.h", std::ios::binary) << header;
  const std::string folder = box.dir().string();
  const std::string make = "make -s -C '" + (Source / "machine").string() + "' cartridge PROGRAM='" + folder +
                           "/show.c' INCLUDE='" + folder + "/build' OUT='" + folder + "/build' NAME=show >'" + folder + "/make2.out' 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << text(box.dir() / "make2.out");
  testkit::RunOptions options;
  options.readFiles = false;
  ASSERT_EQ(box.run("gfxbuild", {"game.toml", "--romset", "roms"}, options).status, 0);
  const std::vector<fs::path> changed = game::run(*program, box, counter, {1});
  const std::string found = game::differences(changed[0], game::predict(box, 1), 1);
  EXPECT_NE(found.find("sprite 'hero' frame 0: tile 2,"), std::string::npos) << found;
}
