#include "tools/gfxbuild/outputs.h"

#include "gfxset/set_map.h"
#include "tools/gfxbuild/code.h"

namespace kit {

namespace {

OutputContent romFile(const OutputRow& row, const Description&, const BuiltSet& set) {
  for (const BuiltRom& rom : set.roms) {
    if (rom.kind->name == row.rom) return {{}, rom.files[row.file], rom.fileBytes - rom.files[row.file].size()};
  }
  return {};
}

OutputContent paletteFile(const OutputRow&, const Description&, const BuiltSet& set) { return {{}, set.paletteFile}; }

OutputContent header(const OutputRow&, const Description& d, const BuiltSet& set) { return {cHeader(d, set), {}}; }

OutputContent include(const OutputRow&, const Description& d, const BuiltSet& set) { return {asmInclude(d, set), {}}; }

OutputContent map(const OutputRow&, const Description&, const BuiltSet& set) { return {setMapJson(set.map), {}}; }

constexpr std::string_view SpritesNeed = "the sprites need a sprite ROM pair (c1 and c2)";

}  // namespace

const OutputRow OutputTable[7] = {
    {"c1", "sprite ROM", "cartridge-sprite", 0, SpritesNeed, false, romFile},
    {"c2", "sprite ROM", "cartridge-sprite", 1, SpritesNeed, false, romFile},
    {"s1", "fix ROM", "cartridge-fix", 0, "the fix cells need a fix ROM", false, romFile},
    {"palettes", "palettes", "", 0, "", true, paletteFile},
    {"c_header", "C header", "", 0, "", false, header},
    {"asm_include", "assembler include", "", 0, "", false, include},
    {"map", "map", "", 0, "", false, map},
};

}  // namespace kit
