// The graphics set's stages one by one, beside the decoding of the same
// pictures alone: true-colour pictures of 4,096 and 16,384 distinct random
// tiles (16 colours, colour 0 transparent), and the example game. Then the
// packing of colour sets as they grow: sets that fit a few palettes, and sets
// of 15 of 27 colours, which need a palette each and are refused.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "set/build.h"
#include "set/colours.h"
#include "set/palette_packing.h"
#include "set/palettes.h"
#include "set/placement.h"
#include "map/rom_kinds.h"
#include "set/sources.h"
#include "bench/true_colour_tiles.h"

namespace fs = std::filesystem;

namespace {

// A folder of the benchmark's inputs, made once from a fixed seed.
const fs::path& inputs() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "kit-gfxset-bench";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The picture of side x side pixels of distinct random tiles.
std::string randomTilesPng(int side) {
  const fs::path path = inputs() / ("tiles" + std::to_string(side) + ".png");
  if (!fs::exists(path)) kitbench::writeBytes(path.string(), kitbench::distinctTilesPng(side));
  return path.string();
}

// A set of one asset: the picture as frames of 256 x 256 pixels.
kit::SetDescription oneAsset(const std::string& picture) {
  kit::SetDescription d;
  d.file = "bench.toml";
  d.folder = ".";
  kit::AssetDescription a;
  a.name = "tiles";
  a.picture = picture;
  a.unitWidth = 256;
  a.unitHeight = 256;
  a.where = "bench.toml:1";
  d.assets.push_back(a);
  d.roms.push_back({kit::romKindNamed("cartridge-sprite"), {"c1.rom", "c2.rom"}});
  d.palettes = "palettes.bin";
  return d;
}

// The example game's set, as its description gives it.
kit::SetDescription exampleGame() {
  const std::string art = std::string(KIT_SOURCE_DIR) + "/examples/game/art/";
  kit::SetDescription d;
  d.file = "game.toml";
  d.folder = ".";
  auto add = [&](kit::Layer layer, const char* name, const char* picture, int w, int h, int phases) {
    kit::AssetDescription a;
    a.layer = layer;
    a.name = name;
    a.picture = art + picture;
    a.unitWidth = w;
    a.unitHeight = h;
    a.autoAnimation = phases;
    a.dedupe = layer == kit::Layer::Sprite ? kit::Dedupe::Flips : kit::Dedupe::Exact;
    a.where = "game.toml:1";
    if (layer == kit::Layer::Fix) a.firstTile = 256;
    d.assets.push_back(a);
  };
  add(kit::Layer::Sprite, "hero_idle", "hero_idle.png", 64, 64, 0);
  add(kit::Layer::Sprite, "hero_breathe", "hero.aseprite", 0, 0, 4);
  d.assets.back().tag = "breath";  // the tag's 4 frames, as 4 phases
  add(kit::Layer::Sprite, "country", "country_tiles.png", 0, 0, 0);
  add(kit::Layer::Fix, "font", "font_8x16.png", 8, 16, 0);
  d.roms.push_back({kit::romKindNamed("cartridge-sprite"), {"c1.rom", "c2.rom"}});
  d.roms.push_back({kit::romKindNamed("cartridge-fix"), {"s1.rom"}});
  d.palettes = "palettes.bin";
  return d;
}

kit::SetDescription setOf(int which) {
  if (which == 0) return exampleGame();
  return oneAsset(randomTilesPng(which));
}

const char* nameOf(int which) { return which == 0 ? "example game" : which == 1024 ? "4096 tiles" : "16384 tiles"; }

template <typename T>
T must(kit::Result<T> result) {
  if (!result) {
    std::fprintf(stderr, "%s\n", result.reason().c_str());
    std::abort();
  }
  return std::move(*result);
}

// Decoding the pictures alone: what the whole build is measured against.
void DecodePictures(benchmark::State& state) {
  const kit::SetDescription d = setOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const kit::AssetDescription& a : d.assets) {
      std::vector<std::string> notes;
      benchmark::DoNotOptimize(must(kit::loadColourPicture(kit::inFolder(d, a.picture), notes)));
    }
  }
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}

void ReadAndCut(benchmark::State& state) {
  const kit::SetDescription d = setOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(must(kit::loadSources(d)));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}

void MeasureColours(benchmark::State& state) {
  const kit::SetDescription d = setOf(static_cast<int>(state.range(0)));
  const kit::Sources sources = must(kit::loadSources(d));
  for (auto _ : state) benchmark::DoNotOptimize(must(kit::measureColours(sources, {})));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}

void AssignPalettes(benchmark::State& state) {
  const kit::SetDescription d = setOf(static_cast<int>(state.range(0)));
  const kit::Sources sources = must(kit::loadSources(d));
  const auto colours = must(kit::measureColours(sources, {}));
  for (auto _ : state) benchmark::DoNotOptimize(must(kit::assignPalettes(d, sources, colours, {})));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}

void PlaceTiles(benchmark::State& state) {
  const kit::SetDescription d = setOf(static_cast<int>(state.range(0)));
  const kit::Sources sources = must(kit::loadSources(d));
  const auto colours = must(kit::measureColours(sources, {}));
  const auto palettes = must(kit::assignPalettes(d, sources, colours, {}));
  for (auto _ : state) {
    for (const kit::LayerRules& rules : kit::LayerTable) {
      benchmark::DoNotOptimize(must(kit::placeLayer(rules, d, sources, colours, palettes)));
    }
  }
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}

void WholeBuild(benchmark::State& state) {
  const kit::SetDescription d = setOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(must(kit::buildSet(d)));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}

#define KIT_STAGE(stage) BENCHMARK(stage)->Arg(1024)->Arg(2048)->Arg(0)->Unit(benchmark::kMillisecond)
KIT_STAGE(DecodePictures);
KIT_STAGE(ReadAndCut);
KIT_STAGE(MeasureColours);
KIT_STAGE(AssignPalettes);
KIT_STAGE(PlaceTiles);
KIT_STAGE(WholeBuild);

// Sets drawn from 64 palettes of 15 colours each, 8 colours a set: the
// packing finds a few dozen palettes, whatever the number of sets.
std::vector<kit::ColourSet> fittingSets(std::size_t count) {
  std::mt19937 random(23);
  std::vector<kit::ColourSet> sets;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned palette = random() % 64;
    std::set<std::uint16_t> words;
    while (words.size() < 8) words.insert(static_cast<std::uint16_t>(palette * 15 + random() % 15));
    kit::ColourSet set;
    for (std::uint16_t w : words) set.push_back(kit::ColourWord{w});
    sets.push_back(set);
  }
  return sets;
}

// Sets of 15 of 27 colours: no two fit one palette.
std::vector<kit::ColourSet> crowdedSets(std::size_t count) {
  std::mt19937 random(29);
  std::vector<kit::ColourSet> sets;
  for (std::size_t i = 0; i < count; ++i) {
    std::set<std::uint16_t> words;
    while (words.size() < 15) words.insert(static_cast<std::uint16_t>(random() % 27));
    kit::ColourSet set;
    for (std::uint16_t w : words) set.push_back(kit::ColourWord{w});
    sets.push_back(set);
  }
  return sets;
}

void PackFittingSets(benchmark::State& state) {
  const auto sets = fittingSets(static_cast<std::size_t>(state.range(0)));
  const std::vector<bool> fix(sets.size(), false);
  std::size_t palettes = 0;
  for (auto _ : state) palettes = kit::packColourSets(sets, fix).palettes.size();
  state.counters["palettes"] = static_cast<double>(palettes);
}
BENCHMARK(PackFittingSets)->RangeMultiplier(2)->Range(2048, 16384)->Unit(benchmark::kMillisecond);

// The bound alone tells that these need more palettes than there are.
void BoundCrowdedSets(benchmark::State& state) {
  const auto sets = crowdedSets(static_cast<std::size_t>(state.range(0)));
  std::size_t bound = 0;
  for (auto _ : state) bound = kit::packingLowerBound(sets, 256);
  state.counters["bound"] = static_cast<double>(bound);
}
BENCHMARK(BoundCrowdedSets)->RangeMultiplier(2)->Range(2048, 16384)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
