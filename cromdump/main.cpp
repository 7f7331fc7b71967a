// cromdump: decodes a sprite ROM pair into the decoded sprite file "out.bin".
#include <algorithm>
#include <cstring>
#include <string>

#include "cromdump/sprite_record.h"
#include "prompting/dialogue.h"
#include "prompting/tile_stream.h"

namespace {

constexpr const char* Tool = "cromdump";
constexpr std::size_t ChunkTiles = 1024;

// Decodes tile by tile as if each slice were read byte by byte, alternating
// between the images: bytes past the end of an image read as 0xFF, and an
// image is exhausted once a read went past its end. A record is written while
// Rom1 is not exhausted; the decoding stops once either image is.
bool decodePair(const kit::NamedFile& rom1, const kit::NamedFile& rom2, const kit::NamedFile& out) {
  static std::uint8_t image1[ChunkTiles * kit::SpriteSliceBytes];
  static std::uint8_t image2[ChunkTiles * kit::SpriteSliceBytes];
  static std::uint8_t records[ChunkTiles * kit::SpriteRecordSize];
  for (;;) {
    std::size_t got1 = 0, got2 = 0;
    if (!kit::readUpTo(Tool, rom1, image1, sizeof image1, got1)) return false;
    if (!kit::readUpTo(Tool, rom2, image2, sizeof image2, got2)) return false;
    std::size_t written = 0;
    bool exhausted = false;
    for (std::size_t t = 0; t < ChunkTiles && !exhausted; ++t) {
      const std::size_t at = t * kit::SpriteSliceBytes;
      const std::size_t have1 = std::min(got1 - std::min(got1, at), kit::SpriteSliceBytes);
      const std::size_t have2 = std::min(got2 - std::min(got2, at), kit::SpriteSliceBytes);
      exhausted = have1 < kit::SpriteSliceBytes || have2 < kit::SpriteSliceBytes;
      if (have1 < kit::SpriteSliceBytes) break;
      std::memset(image2 + at + have2, 0xFF, kit::SpriteSliceBytes - have2);
      kit::slicesToRecord(image1 + at, image2 + at, records + written);
      written += kit::SpriteRecordSize;
    }
    if (!kit::writeAll(Tool, out, records, written)) return false;
    if (exhausted) return true;
  }
}

}  // namespace

int main() {
  kit::printBanner("NEOGEO 16x16 TILE DECODER");
  std::string why;
  kit::NamedFile rom1{kit::askName("Insert rom file 1: ")};
  rom1.file = kit::openInput(rom1.name, why);
  if (rom1.file == nullptr) return kit::cantOpen(Tool, rom1.name, why);
  kit::NamedFile rom2{kit::askName("Insert rom file 2: ")};
  rom2.file = kit::openInput(rom2.name, why);
  if (rom2.file == nullptr) return kit::cantOpen(Tool, rom2.name, why);
  kit::NamedFile out{"out.bin"};
  if (kit::wouldOverwrite(rom1.name, out.name, why) || kit::wouldOverwrite(rom2.name, out.name, why)) {
    return kit::cantOpen(Tool, out.name, why);
  }
  out.file = kit::openOutput(out.name, why);
  if (out.file == nullptr) return kit::cantOpen(Tool, out.name, why);

  bool ok = decodePair(rom1, rom2, out);
  ok = kit::closeOutput(Tool, out.name, out.file) && ok;
  std::fclose(rom1.file);
  std::fclose(rom2.file);
  return ok ? 0 : 1;
}
