// crompack: encodes a decoded sprite file back into a sprite ROM pair.
#include <filesystem>
#include <string>

#include "crompack/sprite_pack.h"
#include "prompting/dialogue.h"
#include "prompting/tile_stream.h"

namespace {
constexpr const char* Tool = "crompack";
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

  bool ok = kit::packSpriteRecords(Tool, in, tiles, rom1, rom2);
  ok = kit::closeOutput(Tool, rom1.name, rom1.file) && ok;
  ok = kit::closeOutput(Tool, rom2.name, rom2.file) && ok;
  std::fclose(in.file);
  return ok ? 0 : 1;
}
