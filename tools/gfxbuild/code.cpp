#include "tools/gfxbuild/code.h"

#include <cstdio>

namespace kit {

namespace {

std::vector<unsigned> wordValues(const PaletteWords& palette) {
  std::vector<unsigned> values;
  for (const ColourWord& w : palette) values.push_back(w.bits);
  return values;
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// A file name as comment text: no line end or other control character, and
// no end of a C comment, whatever the name holds.
std::string commentText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
      out += "* ";
    } else {
      out += c;
    }
  }
  return out;
}

std::string baseName(const std::string& file) {
  const std::size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// One asset's numbers, in the order both languages list them.
struct Constant {
  std::string name;
  unsigned value;
  std::string about;
};

// How the code speaks of each layer's assets.
struct LayerWords {
  const char* rom;         // "the sprite ROM"
  const char* count;       // "FRAME_COUNT"
  const char* countAbout;  // "frames in the map"
  const char* width;       // what WIDTH counts
  const char* height;      // what HEIGHT counts
};

const LayerWords& wordsOf(Layer layer) {
  static const LayerWords words[2] = {
      {"the sprite ROM", "FRAME_COUNT", "frames in the map", "strips per frame", "tiles per strip"},
      {"the fix ROM", "CELL_COUNT", "cells", "tiles across a cell", "tiles down a cell"}};
  return words[static_cast<std::size_t>(layer)];
}

std::vector<Constant> constants(const AssetMap& map, const AssetPlacement& s) {
  const std::string n = upperCase(map.name);
  const LayerWords& w = wordsOf(map.layer);
  std::vector<Constant> c = {
      {n + "_FIRST_TILE", s.firstTile, "the lowest tile it added"},
      {n + "_TILE_COUNT", s.tileCount, std::string("tiles it added to ") + w.rom},
      {n + "_" + w.count, static_cast<unsigned>(map.units.size()), w.countAbout},
      {n + "_WIDTH", static_cast<unsigned>(s.widthTiles), w.width},
      {n + "_HEIGHT", static_cast<unsigned>(s.heightTiles), w.height},
  };
  if (map.autoAnimation) c.push_back({n + "_PHASES", static_cast<unsigned>(map.autoAnimation), "auto-animation"});
  return c;
}

// The numbers of the whole set beside its palettes.
std::vector<Constant> setConstants(const Description& d) {
  std::vector<Constant> c;
  if (d.set.eyecatcherBank) {
    c.push_back({"GFX_EYECATCHER_BANK", *d.set.eyecatcherBank,
                 "byte 0x115 of the program header: the sprite bank of the startup logo"});
  }
  return c;
}

// A frame's or a cell's words in the map's order: a frame strip by strip, a
// pair per tile; a cell row by row, a word per tile.
std::vector<unsigned> unitWords(Layer layer, const UnitMap& unit) {
  std::vector<unsigned> words;
  for (const auto& line : unit.lines) {
    for (const MapEntry& entry : line) {
      const EntryWords w = entryWords(layer, entry);
      words.insert(words.end(), w.words.begin(), w.words.begin() + static_cast<std::ptrdiff_t>(w.count));
    }
  }
  return words;
}

// Writes the data in one language's words.
struct Language {
  std::string comment, commentEnd;        // around a comment
  std::string (*constant)(const Constant&);
  std::string label;                      // after a label's name
  std::string words;                      // the directive, with its indent
  std::string prefix;                     // before a hex number
};

// The values as words, eight to a line.
std::string lines(const Language& l, const std::vector<unsigned>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); i += 8) {
    out += l.words;
    for (std::size_t j = i; j < std::min(values.size(), i + 8); ++j) {
      out += (j > i ? ", " : " ") + l.prefix + hex(values[j], 4);
    }
    out += "\n";
  }
  return out;
}

std::string assembly(const Description& d, const BuiltSet& set, const Language& l) {
  std::string out = l.comment + " Made by gfxbuild from " + commentText(baseName(d.set.file)) + "; do not edit." +
                    l.commentEnd + "\n\n";
  out += l.constant({"GFX_PALETTE_COUNT", static_cast<unsigned>(set.palettes.size()), "palettes"});
  for (const Constant& c : setConstants(d)) out += l.constant(c);
  out += "\n";
  out += "gfx_palettes" + l.label + "\n";
  for (const PaletteWords& p : set.palettes) out += lines(l, wordValues(p));
  for (std::size_t a = 0; a < set.map.assets.size(); ++a) {
    const AssetMap& map = set.map.assets[a];
    const AssetPlacement& s = set.assets[a];
    if (map.layer == Layer::Sprite) {
      out += "\n" + l.comment + " sprite " + map.name + ": " + commentText(map.picture) +
             ", a word pair per tile, strip by strip" + l.commentEnd + "\n";
      for (const Constant& c : constants(map, s)) out += l.constant(c);
      out += map.name + "_palettes" + l.label + "\n";
      out += lines(l, std::vector<unsigned>(s.palettes.begin(), s.palettes.end()));
      for (std::size_t f = 0; f < map.units.size(); ++f) {
        out += map.name + "_frame" + std::to_string(f) + l.label + "\n";
        out += lines(l, unitWords(map.layer, map.units[f]));
      }
    } else {
      out += "\n" + l.comment + " fix " + map.name + ": " + commentText(map.picture) +
             ", a word per tile, cell by cell" + l.commentEnd + "\n";
      for (const Constant& c : constants(map, s)) out += l.constant(c);
      out += map.name + "_cells" + l.label + "\n";
      for (const UnitMap& cell : map.units) out += lines(l, unitWords(map.layer, cell));
    }
  }
  return out;
}

std::string cConstant(const Constant& c) {
  return "#define " + c.name + " " + std::to_string(c.value) + "  /* " + c.about + " */\n";
}

std::string gnuConstant(const Constant& c) { return ".equ " + c.name + ", " + std::to_string(c.value) + "\n"; }
std::string motorolaConstant(const Constant& c) { return c.name + " equ " + std::to_string(c.value) + "\n"; }

std::string cList(const std::vector<unsigned>& values, int digits, const std::string& indent) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += (i % 8 == 0 ? (i ? ",\n" : "") + indent : ", ") + "0x" + hex(values[i], digits);
  }
  return out;
}

}  // namespace

std::string cHeader(const Description& d, const BuiltSet& set) {
  std::string out = "/* Made by gfxbuild from " + commentText(baseName(d.set.file)) + "; do not edit. */\n";
  std::string guard = "GFXBUILD_";
  for (char c : upperCase(baseName(d.output("c_header")))) {
    guard += (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  }
  out += "#ifndef " + guard + "\n#define " + guard + "\n#include <stdint.h>\n\n";
  out += cConstant({"GFX_PALETTE_COUNT", static_cast<unsigned>(set.palettes.size()), "palettes"});
  for (const Constant& c : setConstants(d)) out += cConstant(c);
  out += "static const uint16_t gfx_palettes[" + std::to_string(set.palettes.size()) + "][16] = {\n";
  for (const PaletteWords& p : set.palettes) out += "  {\n" + cList(wordValues(p), 4, "    ") + "},\n";
  out += "};\n";
  for (std::size_t a = 0; a < set.map.assets.size(); ++a) {
    const AssetMap& map = set.map.assets[a];
    const AssetPlacement& s = set.assets[a];
    if (map.layer == Layer::Sprite) {
      out += "\n/* sprite " + map.name + ": " + commentText(map.picture) +
             "; each frame a word pair per tile, strip by strip */\n";
      for (const Constant& c : constants(map, s)) out += cConstant(c);
      out += "static const uint8_t " + map.name + "_palettes[] = {" +
             (s.palettes.empty() ? std::string("0") : cList({s.palettes.begin(), s.palettes.end()}, 2, "")) + "};\n";
      for (std::size_t f = 0; f < map.units.size(); ++f) {
        const std::vector<unsigned> words = unitWords(map.layer, map.units[f]);
        out += "static const uint16_t " + map.name + "_frame" + std::to_string(f) + "[" +
               std::to_string(words.size()) + "] = {\n" + cList(words, 4, "  ") + "};\n";
      }
      out += "static const uint16_t* const " + map.name + "_frames[" + std::to_string(map.units.size()) + "] = {";
      for (std::size_t f = 0; f < map.units.size(); ++f) {
        out += (f ? ", " : "") + map.name + "_frame" + std::to_string(f);
      }
      out += "};\n";
    } else {
      out += "\n/* fix " + map.name + ": " + commentText(map.picture) + "; each cell's words row by row */\n";
      for (const Constant& c : constants(map, s)) out += cConstant(c);
      const std::size_t perCell = static_cast<std::size_t>(s.widthTiles) * static_cast<std::size_t>(s.heightTiles);
      out += "static const uint16_t " + map.name + "_cells[" + std::to_string(map.units.size()) + "][" +
             std::to_string(perCell) + "] = {\n";
      for (const UnitMap& cell : map.units) out += "  {" + cList(unitWords(map.layer, cell), 4, "") + "},\n";
      out += "};\n";
    }
  }
  out += "\n#endif\n";
  return out;
}

std::string asmInclude(const Description& d, const BuiltSet& set) {
  if (d.asmSyntax == AsmSyntax::Motorola) {
    return assembly(d, set, Language{";", "", motorolaConstant, ":", "    dc.w", "$"});
  }
  return assembly(d, set, Language{"/*", " */", gnuConstant, ":", "    .word", "0x"});
}

}  // namespace kit
