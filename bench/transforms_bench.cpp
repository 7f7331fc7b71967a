// Throughput of the conversions, in bytes of input per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/fix_tile.h"
#include "formats/planar_tile.h"
#include "formats/sprite_record.h"
#include "formats/sprite_tile.h"
#include "picture/pcx.h"
#include "support/pcx_writer.h"
#include "support/test_data.h"

namespace {

constexpr std::size_t Tiles = 4096;

std::vector<std::uint8_t> randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  return testkit::randomBytes(random, size);
}

void SpriteTileEncode(benchmark::State& state) {
  const auto blocks = randomBytes(Tiles * 256, 1);
  std::vector<std::uint8_t> rom1(Tiles * 64), rom2(Tiles * 64);
  for (auto _ : state) {
    for (std::size_t t = 0; t < Tiles; ++t) {
      kit::encodeSpriteTile(blocks.data() + 256 * t, rom1.data() + 64 * t, rom2.data() + 64 * t);
    }
    benchmark::DoNotOptimize(rom1.data());
    benchmark::DoNotOptimize(rom2.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(SpriteTileEncode);

void FixTileEncode(benchmark::State& state) {
  const auto blocks = randomBytes(Tiles * 64, 2);
  std::vector<std::uint8_t> rom(Tiles * 32);
  for (auto _ : state) {
    for (std::size_t t = 0; t < Tiles; ++t) {
      kit::encodeFixTile(blocks.data() + 64 * t, rom.data() + 32 * t);
    }
    benchmark::DoNotOptimize(rom.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(FixTileEncode);

// Run-length decoding of a 1024x1024 picture of runs of 1 to 8 pixels, in
// bytes of decoded pixels per second.
void PcxDecode(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16;
  std::mt19937 random(3);
  std::vector<std::uint8_t> pixels(1024 * 1024);
  for (std::size_t i = 0; i < pixels.size();) {
    const std::size_t run = 1 + random() % 8;
    const auto value = static_cast<std::uint8_t>(random() % (sixteen ? 16 : 256));
    for (std::size_t k = 0; k < run && i < pixels.size(); ++k) pixels[i++] = value;
  }
  const auto file = sixteen ? testkit::makePcx16(1024, 1024, pixels) : testkit::makePcx256(1024, 1024, pixels);
  kit::IndexedImage image;
  for (auto _ : state) {
    benchmark::DoNotOptimize(static_cast<bool>(kit::decodePcx(file, image)));
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(PcxDecode)->Arg(256)->Arg(16);

// Real sheets: a 256-colour PCX written by Pillow and a 16-colour one written
// by netpbm.
void PcxDecodeSheet(benchmark::State& state, const char* name) {
  std::FILE* file = std::fopen((std::string(KIT_FIXTURE_DIR) + "/" + name).c_str(), "rb");
  std::vector<std::uint8_t> bytes(1 << 20);
  bytes.resize(file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0);
  if (file) std::fclose(file);
  kit::IndexedImage image;
  if (!kit::decodePcx(bytes, image)) state.SkipWithError("cannot read the sheet");
  for (auto _ : state) {
    benchmark::DoNotOptimize(static_cast<bool>(kit::decodePcx(bytes, image)));
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.pixels.size()));
}
BENCHMARK_CAPTURE(PcxDecodeSheet, unscii16_256colours, "unscii16_pil.pcx");
BENCHMARK_CAPTURE(PcxDecodeSheet, traveler_16colours, "traveler_ppmtopcx.pcx");

template <void (*Transform)(const std::uint8_t*, std::uint8_t*)>
void FixTileTransform(benchmark::State& state) {
  const auto input = randomBytes(Tiles * 32, 4);
  std::vector<std::uint8_t> output(input.size());
  for (auto _ : state) {
    for (std::size_t t = 0; t < Tiles; ++t) Transform(input.data() + 32 * t, output.data() + 32 * t);
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(FixTileTransform<kit::fixTileToPlanar>)->Name("FixRomDump");
BENCHMARK(FixTileTransform<kit::planarToFixTile>)->Name("FixRomPack");

void SpriteRomDump(benchmark::State& state) {
  const auto rom1 = randomBytes(Tiles * 64, 5), rom2 = randomBytes(Tiles * 64, 6);
  std::vector<std::uint8_t> records(Tiles * 128);
  for (auto _ : state) {
    for (std::size_t t = 0; t < Tiles; ++t) kit::slicesToRecord(rom1.data() + 64 * t, rom2.data() + 64 * t, records.data() + 128 * t);
    benchmark::DoNotOptimize(records.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * rom1.size()));
}
BENCHMARK(SpriteRomDump);

void SpriteRomPack(benchmark::State& state) {
  const auto records = randomBytes(Tiles * 128, 7);
  std::vector<std::uint8_t> rom1(Tiles * 64), rom2(Tiles * 64);
  for (auto _ : state) {
    for (std::size_t t = 0; t < Tiles; ++t) kit::recordToSlices(records.data() + 128 * t, rom1.data() + 64 * t, rom2.data() + 64 * t);
    benchmark::DoNotOptimize(rom1.data());
    benchmark::DoNotOptimize(rom2.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
}
BENCHMARK(SpriteRomPack);

}  // namespace

BENCHMARK_MAIN();
