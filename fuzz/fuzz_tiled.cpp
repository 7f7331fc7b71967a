// Any bytes as a Tiled map (XML or JSON); an external tileset it names is
// the same bytes again, so the tileset readers are fuzzed too.
#include <cstdint>

#include "tilemap/tiled.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kit::Bytes bytes(data, data + size);
  (void)kit::parseTiledMap(bytes, [&](const std::string&) -> kit::Result<kit::Bytes> { return bytes; });
  return 0;
}
