#include "tools/gfxbuild/outputs.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>

#include "report/report_page.h"
#include "map/set_map.h"
#include "picture/palette_file.h"
#include "platform/platform.h"
#include "tools/gfxbuild/code.h"
#include "tools/gfxbuild/summary.h"

namespace kit {

namespace {

const std::string& givenName(const OutputRow& row, const Description& d) { return d.output(row.key); }

std::vector<MadeFile> romFile(const OutputRow& row, const Description&, const BuiltSet& set, const SetCartridges&) {
  std::vector<MadeFile> files;
  for (const BuiltRom& rom : set.roms) {
    if (rom.kind->name != row.rom) continue;
    for (const RomPart& part : rom.parts) {
      const Bytes& bytes = part.files[row.file];
      files.push_back({part.names[row.file], {{}, bytes, part.fileBytes - bytes.size()}});
    }
  }
  return files;
}

std::vector<MadeFile> paletteFile(const OutputRow& row, const Description& d, const BuiltSet& set, const SetCartridges&) {
  return {{givenName(row, d), {{}, set.paletteFile}}};
}

// Each palette the description names, and each of its variants, as a GIMP
// palette in the folder: what the game shows, for the artist's editor.
std::vector<MadeFile> gimpPalettes(const OutputRow& row, const Description& d, const BuiltSet& set, const SetCartridges&) {
  std::vector<MadeFile> files;
  const std::filesystem::path folder = pathOf(givenName(row, d));
  const auto add = [&](const std::string& name, std::uint32_t number) {
    const PaletteWords& words = set.palettes[number];
    files.push_back({nameOf(folder / pathOf(name + ".gpl")), {gimpPaletteText(name, words), {}}});
  };
  for (const NamedPalette& p : set.map.namedPalettes) {
    add(p.name, p.number);
    for (const NamedPalette::Variant& v : p.variants) add(p.name + "_" + v.name, v.number);
  }
  return files;
}

// Each tile map's words, high byte first as lvlconv writes map words, where
// its description names a file for them.
std::vector<MadeFile> tileMapWordFiles(const OutputRow&, const Description& d, const BuiltSet& set, const SetCartridges&) {
  std::vector<MadeFile> files;
  for (const TileMapWords& m : set.map.tileMaps) {
    for (const TileMapOutput& o : d.tileMapFiles) {
      if (o.name != m.name || o.words.empty()) continue;
      MadeFile file{o.words, {}};
      for (const std::uint16_t w : m.words) {
        file.content.text.push_back(static_cast<char>(w >> 8));
        file.content.text.push_back(static_cast<char>(w & 0xFF));
      }
      files.push_back(std::move(file));
    }
  }
  return files;
}

std::vector<MadeFile> header(const OutputRow& row, const Description& d, const BuiltSet& set, const SetCartridges&) {
  return {{givenName(row, d), {cHeader(d, set), {}}}};
}

std::vector<MadeFile> include(const OutputRow& row, const Description& d, const BuiltSet& set, const SetCartridges&) {
  return {{givenName(row, d), {asmInclude(d, set), {}}}};
}

std::vector<MadeFile> map(const OutputRow& row, const Description& d, const BuiltSet& set, const SetCartridges&) {
  return {{givenName(row, d), {setMapJson(set.map), {}}}};
}

// The viewer cartridge: its host set's files and the board's, each as MAME
// wants it, and the set's map with its pages, which romview viewer draws them
// from.
std::vector<MadeFile> viewer(const OutputRow& row, const Description& d, const BuiltSet& set, const SetCartridges& carts) {
  std::vector<MadeFile> files;
  const std::filesystem::path folder = pathOf(givenName(row, d));
  for (const RomSetFile& f : carts.viewerFiles) {
    MadeFile file{nameOf(folder / pathOf(f.name)), {}};
    file.content.text.assign(f.bytes.begin(), f.bytes.end());
    file.content.zeros = f.size - f.bytes.size();
    files.push_back(std::move(file));
  }
  const std::string mapName = nameOf(folder / pathOf(std::string(ViewerMapName)));
  SetMap map = set.map;
  map.root = mapRootFor(d.set, mapName);
  files.push_back({mapName, {setMapJson(map), {}}});
  return files;
}

// The game's ROM set for MAME: the host set's files, each named and sized as
// MAME wants it, and the board's.
std::vector<MadeFile> romset(const OutputRow& row, const Description& d, const BuiltSet&, const SetCartridges& carts) {
  std::vector<MadeFile> files;
  const std::filesystem::path folder = pathOf(givenName(row, d));
  for (const RomSetFile& f : carts.romsetFiles) {
    MadeFile file{nameOf(folder / pathOf(f.name)), {}};
    file.content.text.assign(f.bytes.begin(), f.bytes.end());
    file.content.zeros = f.size - f.bytes.size();
    files.push_back(std::move(file));
  }
  return files;
}

std::vector<MadeFile> neo(const OutputRow& row, const Description& d, const BuiltSet&, const SetCartridges& carts) {
  return {{givenName(row, d), {{}, row.key == "neo" ? carts.neo : carts.viewerNeo}}};
}

// The set as a page to look at, with the build's report lines and notes.
std::vector<MadeFile> report(const OutputRow& row, const Description& d, const BuiltSet& set, const SetCartridges& carts) {
  ReportFacts facts;
  facts.title = nameOf(pathOf(d.set.file).filename());
  facts.summary = summaryLines(d, set, carts);
  facts.notes = set.notes;
  const std::tm utc = utcNow();
  char stamp[40];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S UTC", &utc);
  facts.stamp = stamp;
  facts.milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - d.started).count();
  Result<std::string> page = reportPage(d.set, set, facts);
  if (!page) throw Refusal{page.reason()};
  return {{givenName(row, d), {std::move(*page), {}}}};
}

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
std::vector<MadeFile> depfile(const OutputRow& row, const Description& d, const BuiltSet& set, const SetCartridges& carts) {
  std::string rule;
  for (const OutputRow& other : OutputTable) {
    if (other.key == row.key || !d.writes(other)) continue;
    // A file named in [output] is that name; a folder's files (and the tile
    // maps' own) are known once made.
    if (!other.folder && other.inOutput) {
      rule += (rule.empty() ? "" : " ") + makeName(inFolder(d.set, givenName(other, d)));
      continue;
    }
    for (const MadeFile& file : other.make(other, d, set, carts)) {
      rule += (rule.empty() ? "" : " ") + makeName(inFolder(d.set, file.name));
    }
  }
  rule += ": " + makeName(d.set.file);
  std::set<std::string> listed;
  std::vector<std::string> inputs = inputFiles(d.set);
  const std::vector<std::string> cartridge = cartridgeInputs(d);
  inputs.insert(inputs.end(), cartridge.begin(), cartridge.end());
  inputs.insert(inputs.end(), set.tileMapFiles.begin(), set.tileMapFiles.end());
  for (const std::string& input : inputs) {
    const std::string name = makeName(input);
    if (listed.insert(name).second) rule += " " + name;
  }
  return {{givenName(row, d), {rule + "\n", {}}}};
}

constexpr std::string_view SpritesNeed =
    "the sprites need a sprite ROM pair (c1 and c2) or a CD sprite file (spr)";
constexpr std::string_view FixesNeed = "the fix cells need a fix ROM (s1) or a CD fix file (fix)";

}  // namespace

const OutputRow OutputTable[17] = {
    {"c1", "sprite ROM", "cartridge-sprite", 0, SpritesNeed, false, false, true, romFile},
    {"c2", "sprite ROM", "cartridge-sprite", 1, SpritesNeed, false, false, true, romFile},
    {"s1", "fix ROM", "cartridge-fix", 0, FixesNeed, false, false, true, romFile},
    {"spr", "CD sprite file", "cd-sprite", 0, SpritesNeed, false, false, true, romFile},
    {"fix", "CD fix file", "cd-fix", 0, FixesNeed, false, false, true, romFile},
    {"palettes", "palettes", "", 0, "", true, false, true, paletteFile},
    {"c_header", "C header", "", 0, "", false, false, true, header},
    {"asm_include", "assembler include", "", 0, "", false, false, true, include},
    {"map", "map", "", 0, "", false, false, true, map},
    {"depfile", "dependency file", "", 0, "", false, false, true, depfile},
    {"palette_files", "palette for editors", "", 0, "", false, true, true, gimpPalettes},
    {"tilemap_words", "tile map words", "", 0, "", false, false, false, tileMapWordFiles},
    {"viewer", "viewer", "", 0, "", false, true, true, viewer},
    {"viewer_neo", "viewer's .neo file", "", 0, "", false, false, true, neo},
    {"romset", "ROM set", "", 0, "", false, true, true, romset},
    {"neo", ".neo file", "", 0, "", false, false, true, neo},
    {"report", "report page", "", 0, "", false, false, true, report},
};

}  // namespace kit
