// crompack: encodes a decoded sprite file back into a sprite ROM pair.
#include <algorithm>
#include <filesystem>
#include <string>

#include "crompack/sprite_pack.h"
#include "prompting/dialogue.h"
#include "prompting/tile_stream.h"

namespace {

constexpr const char* Tool = "crompack";
constexpr std::size_t ChunkTiles = 1024;

// Converts `tiles` whole tile records; a trailing part-record is not used.
bool packRecords(const kit::NamedFile& in, std::uint64_t tiles, const kit::NamedFile& rom1, const kit::NamedFile& rom2) {
  static std::uint8_t records[ChunkTiles * kit::SpriteRecordSize];
  static std::uint8_t image1[ChunkTiles * kit::SpriteSliceBytes];
  static std::uint8_t image2[ChunkTiles * kit::SpriteSliceBytes];
  while (tiles > 0) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(tiles, ChunkTiles));
    std::size_t got = 0;
    if (!kit::readUpTo(Tool, in, records, count * kit::SpriteRecordSize, got)) return false;
    if (got < count * kit::SpriteRecordSize) {
      std::fprintf(stderr, "%s: '%s' ended before its last tile record\n", Tool, in.name.c_str());
      return false;
    }
    for (std::size_t t = 0; t < count; ++t) {
      kit::recordToSlices(records + t * kit::SpriteRecordSize, image1 + t * kit::SpriteSliceBytes,
                          image2 + t * kit::SpriteSliceBytes);
    }
    if (!kit::writeAll(Tool, rom1, image1, count * kit::SpriteSliceBytes)) return false;
    if (!kit::writeAll(Tool, rom2, image2, count * kit::SpriteSliceBytes)) return false;
    tiles -= count;
  }
  return true;
}

}  // namespace

int main() {
  kit::printBanner("NEOGEO 16x16 TILE RECODER");
  std::string why;
  kit::NamedFile in{kit::askName("Insert input file: ")};
  in.file = kit::openInput(in.name, why);
  if (in.file == nullptr) return kit::cantOpen(Tool, in.name, why);
  kit::NamedFile rom1{kit::askName("Insert rom file 1: ")};
  if (kit::wouldOverwrite(in.name, rom1.name, why)) return kit::cantOpen(Tool, rom1.name, why);
  rom1.file = kit::openOutput(rom1.name, why);
  if (rom1.file == nullptr) return kit::cantOpen(Tool, rom1.name, why);
  kit::NamedFile rom2{kit::askName("Insert rom file 2: ")};
  if (kit::wouldOverwrite(in.name, rom2.name, why) || kit::wouldOverwrite(rom1.name, rom2.name, why)) {
    return kit::cantOpen(Tool, rom2.name, why);
  }
  rom2.file = kit::openOutput(rom2.name, why);
  if (rom2.file == nullptr) return kit::cantOpen(Tool, rom2.name, why);

  // The tile count comes from the input's length; an input whose length
  // cannot be measured (a pipe) holds no whole record.
  std::error_code ec;
  const std::uintmax_t length = std::filesystem::file_size(in.name, ec);
  const std::uint64_t tiles = ec ? 0 : length / kit::SpriteRecordSize;

  bool ok = packRecords(in, tiles, rom1, rom2);
  ok = kit::closeOutput(Tool, rom1.name, rom1.file) && ok;
  ok = kit::closeOutput(Tool, rom2.name, rom2.file) && ok;
  std::fclose(in.file);
  return ok ? 0 : 1;
}
