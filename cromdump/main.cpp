// cromdump: decodes a sprite ROM pair into the decoded sprite file "out.bin".
#include <string>

#include "cromdump/sprite_record.h"
#include "prompting/dialogue.h"
#include "prompting/tile_stream.h"

namespace {
constexpr const char* Tool = "cromdump";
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
  // Both inputs are compared with the output name before openOutput runs, because opening a file
  // for writing normally empties it.
  if (kit::wouldOverwrite(rom1.name, out.name, why) || kit::wouldOverwrite(rom2.name, out.name, why)) {
    return kit::cantOpen(Tool, out.name, why);
  }
  out.file = kit::openOutput(out.name, why);
  if (out.file == nullptr) return kit::cantOpen(Tool, out.name, why);

  bool ok = kit::decodeSpritePair(Tool, rom1, rom2, out);
  // closeOutput stands first so that it runs even after a failed decode; the other way round, &&
  // would skip it. A failure in either step makes the exit status 1.
  ok = kit::closeOutput(Tool, out.name, out.file) && ok;
  std::fclose(rom1.file);
  std::fclose(rom2.file);
  return ok ? 0 : 1;
}
