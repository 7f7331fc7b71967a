// Any bytes as a gfxbuild description and as the JSON map of a built set:
// each is read or refused with a reason, and a map that is read is written
// again and reads back the same.
#include <cstdint>
#include <string_view>

#include "map/set_map.h"
#include "tools/gfxbuild/description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kit::Result<kit::Description> description = kit::parseDescription("fuzz.toml", text);
  if (!description && description.reason().empty()) __builtin_trap();
  const kit::Result<kit::SetMap> map = kit::parseSetMap(text);
  if (!map && map.reason().empty()) __builtin_trap();
  if (map) {
    const std::string again = kit::setMapJson(*map);
    const kit::Result<kit::SetMap> back = kit::parseSetMap(again);
    if (!back || kit::setMapJson(*back) != again) __builtin_trap();
  }
  return 0;
}
