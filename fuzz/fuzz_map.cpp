// Any bytes as a Mapmaker map file, with an offset taken from the first bytes.
#include <cstdint>
#include <cstring>

#include "formats/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int offset = 0;
  if (size >= sizeof offset) std::memcpy(&offset, data, sizeof offset);
  const kit::MapFile map = kit::readMapFile({data, size});
  const std::int64_t cells = map.cellCount();
  if (cells < 0 || cells > kit::MaxMapCells) return 0;
  const auto words = kit::writeMapWords(map, offset);
  if (words.size() != static_cast<std::size_t>(2 * cells)) __builtin_trap();
  return 0;
}
