// Any bytes as a fix ROM and as a planar tile file, streamed through both
// conversions; packing what was dumped must give the tiles back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/planar_tile.h"
#include "memory_file.h"
#include "smalltools/tile_stream.h"

namespace {

std::vector<std::uint8_t> stream(const std::uint8_t* data, std::size_t size, kit::FixTileTransform transform) {
  static std::vector<std::uint8_t> output(kit::FixRomTiles * kit::FixTileBytes);
  kit::NamedFile in{"in", memoryReader(data, size)};
  kit::NamedFile out{"out", fmemopen(output.data(), output.size(), "wb")};
  if (!kit::transformFixTiles(in, out, kit::FixRomTiles, transform)) __builtin_trap();
  std::fclose(in.file);
  std::fclose(out.file);
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> planar = stream(data, size, kit::fixTileToPlanar);
  const std::vector<std::uint8_t> packed = stream(planar.data(), planar.size(), kit::planarToFixTile);
  const std::size_t whole = std::min(size, planar.size()) / 32 * 32;
  if (std::memcmp(packed.data(), data, whole) != 0) __builtin_trap();
  (void)stream(data, size, kit::planarToFixTile);
  return 0;
}
