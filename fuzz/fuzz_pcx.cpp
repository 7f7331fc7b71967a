// Any bytes as a PCX file: decoded, then cut into sprite and fix tiles.
#include <cstdint>
#include <vector>

#include "smalltools/tiles.h"
#include "formats/palette.h"
#include "picture/pcx.h"

// Pictures larger than this are refused, so that the fuzzer spends its time
// on the decoding of many inputs rather than on a few huge ones.
constexpr std::int64_t FuzzPicturePixels = 1 << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::IndexedImage image;
  if (!kit::decodePcx({data, size}, image, FuzzPicturePixels)) return 0;
  (void)kit::paletteFileBytes(kit::paletteWords(image));
  static std::vector<std::uint8_t> rom1(1 << 20), rom2(1 << 20);
  const std::span<std::uint8_t> images[] = {rom1, rom2};
  for (const kit::TileKind kind : {kit::TileKind::Sprite, kit::TileKind::Fix}) {
    const kit::TileKindInfo& info = kit::tileKind(kind);
    kit::TileGrid grid;
    if (kit::tileGridOf(image, info.side, grid) && kit::checkRoom("offset", 0, grid.count(), info.tileBytes, rom1.size())) {
      kit::storeTiles(image, grid, info, images, 0);
    }
  }
  return 0;
}
