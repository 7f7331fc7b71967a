#include "tools/gfxbuild/outputs.h"

#include <algorithm>

#include "gfxset/set_map.h"
#include "platform/platform.h"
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

// A name in a make rule, as make knows the file (`art/../out` is `out`):
// blanks, # and $ escaped as make reads them.
std::string makeName(const std::string& path) {
  std::string name = nameOf(pathOf(path).lexically_normal());
  std::replace(name.begin(), name.end(), '\\', '/');  // make's separator on every system
  std::string out;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// A make rule: every other output depends on the description and every file
// the set was built from, so that make builds the set again when one changes.
OutputContent depfile(const OutputRow& row, const Description& d, const BuiltSet&) {
  std::string rule;
  for (std::size_t i = 0; i < std::size(OutputTable); ++i) {
    if (d.outputs[i].empty() || OutputTable[i].key == row.key) continue;
    rule += (rule.empty() ? "" : " ") + makeName(inFolder(d.set, d.outputs[i]));
  }
  rule += ": " + makeName(d.set.file);
  for (const std::string& input : inputFiles(d.set)) rule += " " + makeName(input);
  return {rule + "\n", {}};
}

constexpr std::string_view SpritesNeed = "the sprites need a sprite ROM pair (c1 and c2)";

}  // namespace

const OutputRow OutputTable[8] = {
    {"c1", "sprite ROM", "cartridge-sprite", 0, SpritesNeed, false, romFile},
    {"c2", "sprite ROM", "cartridge-sprite", 1, SpritesNeed, false, romFile},
    {"s1", "fix ROM", "cartridge-fix", 0, "the fix cells need a fix ROM", false, romFile},
    {"palettes", "palettes", "", 0, "", true, paletteFile},
    {"c_header", "C header", "", 0, "", false, header},
    {"asm_include", "assembler include", "", 0, "", false, include},
    {"map", "map", "", 0, "", false, map},
    {"depfile", "dependency file", "", 0, "", false, depfile},
};

}  // namespace kit
