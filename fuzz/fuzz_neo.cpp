// Any bytes as a .neo file: its header read or refused with a reason, and
// every whole tile of its sprite and fix parts decoded, all within the bytes.
#include <cstdint>
#include <span>
#include <string>

#include "formats/neo_file.h"
#include "formats/tile_kinds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string why;
  const std::optional<kit::NeoLayout> neo = kit::readNeoHeader(bytes.first(std::min(size, kit::NeoHeaderBytes)), size, why);
  if (!neo) {
    if (why.empty()) __builtin_trap();
    return 0;
  }
  std::uint8_t pixels[256];
  for (const auto& [part, kind] : {std::pair{kit::NeoPart::Sprites, kit::TileKind::NeoSprite},
                                   std::pair{kit::NeoPart::Fix, kit::TileKind::Fix}}) {
    const kit::TileKindInfo& info = kit::tileKind(kind);
    const std::uint64_t start = neo->offsets[static_cast<std::size_t>(part)];
    const std::uint64_t length = neo->header.sizes[static_cast<std::size_t>(part)];
    if (start + length > size) __builtin_trap();
    for (std::uint64_t t = 0; (t + 1) * info.tileBytes <= length; ++t) {
      const std::uint8_t* tile = data + start + t * info.tileBytes;
      info.decode(&tile, pixels);
    }
  }
  return 0;
}
