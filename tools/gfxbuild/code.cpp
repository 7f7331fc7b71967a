#include "tools/gfxbuild/code.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "map/code_names.h"
#include "set/given_palettes.h"
#include "map/layers.h"
#include "tools/gfxbuild/symbols.h"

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
  std::int64_t value;
  std::string about;
};

// The C types a list of data may be written in, smallest first, and the
// assembler's directives for their sizes.
struct IntegerType {
  const char* c;
  std::int64_t least, most;
  const char* gnu;
  const char* motorola;
  bool bytes;  // one byte each: the words after them need aligning
};

constexpr IntegerType IntegerTypes[] = {
    {"int8_t", INT8_MIN, INT8_MAX, ".byte", "dc.b", true},
    {"uint8_t", 0, UINT8_MAX, ".byte", "dc.b", true},
    {"int16_t", INT16_MIN, INT16_MAX, ".word", "dc.w", false},
    {"uint16_t", 0, UINT16_MAX, ".word", "dc.w", false},
    {"int32_t", INT32_MIN, INT32_MAX, ".long", "dc.l", false},
};

// The smallest type that holds every value.
const IntegerType& typeFor(const std::vector<std::int64_t>& values) {
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  for (const IntegerType& type : IntegerTypes) {
    if (*least >= type.least && *most <= type.most) return type;
  }
  return IntegerTypes[std::size(IntegerTypes) - 1];
}

// The bytes of a text and its ending zero.
std::vector<std::int64_t> textBytes(const std::string& text) {
  std::vector<std::int64_t> bytes(text.begin(), text.end());
  for (std::int64_t& b : bytes) b &= 0xFF;
  bytes.push_back(0);
  return bytes;
}

// A text as a C string: quotes, backslashes and every byte outside printable
// ASCII escaped, in octal.
std::string cString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F || c == '?') {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", u);
      out += octal;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The numbers of an asset's data, for both languages: a whole number as it
// is, a list by its length.
std::vector<Constant> dataConstants(const AssetMap& map) {
  std::vector<Constant> c;
  for (const AssetData& d : map.data) {
    if (d.kind == AssetData::Kind::Number) c.push_back({dataNumberSymbol(map.name, d.key), d.numbers[0], "data"});
    if (d.kind == AssetData::Kind::Numbers) {
      c.push_back({dataCountSymbol(map.name, d.key), static_cast<std::int64_t>(d.numbers.size()), "data"});
    }
  }
  return c;
}


// A tile map's numbers for both languages.
std::vector<Constant> tileMapConstants(const TileMapWords& m) {
  const auto name = [&](TileMapSymbol symbol) { return tileMapSymbol(symbol, m.name); };
  std::vector<Constant> c = {
      {name(TileMapSymbol::Width), m.width, "cells across"},
      {name(TileMapSymbol::Height), m.height, "cells down"},
      {name(TileMapSymbol::WordCount), static_cast<std::int64_t>(m.words.size()), "words"},
  };
  if (m.screensAcross) {
    c.push_back({name(TileMapSymbol::ScreensAcross), m.screensAcross,
                 "screens of " + std::to_string(FixScreenWidth) + " x " + std::to_string(FixScreenHeight) + " cells across"});
    c.push_back({name(TileMapSymbol::ScreensDown), m.screensDown, "screens down"});
  }
  if (!m.objects.empty()) {
    c.push_back({name(TileMapSymbol::ObjectCount), static_cast<std::int64_t>(m.objects.size()), "objects"});
  }
  for (std::size_t i = 0; i < m.objects.size(); ++i) {
    for (const MapProperty& p : m.objects[i].properties) {
      if (!p.text) {
        c.push_back({objectNumberSymbol(m.name, i, p.name), p.number, "object '" + commentText(m.objects[i].name) + "'"});
      }
    }
  }
  return c;
}

// What a tile map's words are, for the comment above them.
std::string tileMapAbout(const TileMapWords& m) {
  const std::string source = commentText(m.file) + ", layer '" + commentText(m.layer) + "'";
  if (m.target == Layer::Sprite) {
    return "tilemap " + m.name + ": " + source +
           "; sprite strips: a word pair per cell, column by column, each from the top";
  }
  return "tilemap " + m.name + ": " + source + "; the fix layer: a word per cell, " +
         (m.rows ? "row by row" : "column by column") + (m.screensAcross ? ", screen after screen" : "");
}

// Whether the description makes the asset a tileset.
// The set's tilesets, found once: the code asks of every asset.
class Tilesets {
 public:
  explicit Tilesets(const Description& d) {
    for (const AssetDescription& a : d.set.assets) {
      if (a.tiles) names_.insert({a.layer, a.name});
    }
  }
  bool has(const AssetMap& map) const { return names_.contains({map.layer, map.name}); }

 private:
  std::set<std::pair<Layer, std::string_view>> names_;
};

// How the code speaks of each layer's assets.
struct LayerWords {
  const char* rom;         // "the sprite ROM"
  const char* countAbout;  // "frames in the map"
  const char* width;       // what WIDTH counts
  const char* height;      // what HEIGHT counts
};

const LayerWords& wordsOf(Layer layer) {
  static const LayerWords words[2] = {
      {"the sprite ROM", "frames in the map", "strips per frame", "tiles per strip"},
      {"the fix ROM", "cells", "tiles across a cell", "tiles down a cell"}};
  return words[static_cast<std::size_t>(layer)];
}

std::vector<Constant> constants(const AssetMap& map, const AssetPlacement& s) {
  const LayerWords& w = wordsOf(map.layer);
  const auto name = [&](AssetSymbol symbol) { return assetSymbol(symbol, map.name, map.layer); };
  std::vector<Constant> c = {
      {name(AssetSymbol::FirstTile), s.firstTile, "the lowest tile it added"},
      {name(AssetSymbol::TileCount), s.tileCount, std::string("tiles it added to ") + w.rom},
      {name(AssetSymbol::UnitCount), static_cast<unsigned>(map.units.size()), w.countAbout},
      {name(AssetSymbol::Width), static_cast<unsigned>(s.widthTiles), w.width},
      {name(AssetSymbol::Height), static_cast<unsigned>(s.heightTiles), w.height},
  };
  if (map.autoAnimation) {
    c.push_back({name(AssetSymbol::Phases), static_cast<unsigned>(map.autoAnimation), "auto-animation"});
  }
  return c;
}

// The numbers of the whole set beside its palettes: each named palette's
// and its variants'.
std::vector<Constant> setConstants(const Description& d, const BuiltSet& set) {
  std::vector<Constant> c;
  for (const NamedPalette& p : set.map.namedPalettes) {
    c.push_back({paletteSymbol(p.name), p.number, "palette '" + p.name + "'"});
    for (const NamedPalette::Variant& v : p.variants) {
      c.push_back({paletteVariantSymbol(p.name, v.name), v.number,
                   "palette '" + p.name + "', variant '" + v.name + "'"});
    }
  }
  if (set.autoAnimationTicks) {
    c.push_back({setSymbol(SetSymbol::AutoAnimationTicks), *set.autoAnimationTicks,
                 "video frames a phase of the tile maps' auto-animated tiles; the display mode register's speed is "
                 "one less"});
  }
  if (d.set.eyecatcherBank) {
    c.push_back({setSymbol(SetSymbol::EyecatcherBank), *d.set.eyecatcherBank,
                 "byte 0x115 of the program header: the sprite bank of the startup logo"});
  }
  return c;
}

// A frame's or a cell's words in the map's order: a frame strip by strip, a
// pair per tile; a cell row by row, a word per tile.
std::vector<unsigned> unitWords(Layer layer, const UnitMap& unit) {
  std::vector<unsigned> words;
  forEachEntry(unit, [&](const MapEntry& entry) {
    const EntryWords w = entryWords(layer, entry);
    words.insert(words.end(), w.words.begin(), w.words.begin() + static_cast<std::ptrdiff_t>(w.count));
  });
  return words;
}

// Writes the data in one language's words.
struct Language {
  std::string comment, commentEnd;        // around a comment
  std::string (*constant)(const Constant&);
  std::string label;                      // after a label's name
  std::string words;                      // the directive, with its indent
  std::string prefix;                     // before a hex number
  std::string align;                      // to an even address, with its indent
  bool motorola;
};

// The lists and texts of an asset's data, in the assembler's words: each a
// label and its values, a text as its bytes and a zero; after bytes, what
// follows is aligned to an even address, as the 68000 reads words.
// The data's labels are the asset's data keys' names, or, with `keyIsName`,
// the keys themselves.
std::string assemblyData(const Language& l, const AssetMap& map, bool keyIsName = false) {
  std::string out;
  for (const AssetData& d : map.data) {
    if (d.kind == AssetData::Kind::Number) continue;
    const std::vector<std::int64_t> values = d.kind == AssetData::Kind::Text ? textBytes(d.text) : d.numbers;
    const IntegerType& type = typeFor(values);
    out += (keyIsName ? d.key : dataArraySymbol(map.name, d.key)) + l.label;
    if (d.kind == AssetData::Kind::Text) out += "  " + l.comment + " " + commentText(d.text) + l.commentEnd;
    out += "\n";
    for (std::size_t i = 0; i < values.size(); i += 8) {
      out += "    " + std::string(l.motorola ? type.motorola : type.gnu);
      for (std::size_t j = i; j < std::min(values.size(), i + 8); ++j) {
        out += (j > i ? ", " : " ") + std::to_string(values[j]);
      }
      out += "\n";
    }
    if (type.bytes) out += l.align + "\n";
  }
  return out;
}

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
  out += l.constant({setSymbol(SetSymbol::PaletteCount), static_cast<unsigned>(set.palettes.size()), "palettes"});
  for (const Constant& c : setConstants(d, set)) out += l.constant(c);
  out += "\n";
  out += std::string(setSymbol(SetSymbol::Palettes)) + l.label + "\n";
  for (const PaletteWords& p : set.palettes) out += lines(l, wordValues(p));
  const Tilesets tilesets(d);
  for (std::size_t a = 0; a < set.map.assets.size(); ++a) {
    const AssetMap& map = set.map.assets[a];
    const AssetPlacement& s = set.assets[a];
    const bool sprite = map.layer == Layer::Sprite;
    out += "\n" + l.comment + (sprite ? " sprite " : " fix ") + map.name + ": " + commentText(map.picture) +
           (sprite ? ", a word pair per tile, strip by strip" : ", a word per tile, cell by cell") + l.commentEnd + "\n";
    for (const Constant& c : constants(map, s)) out += l.constant(c);
    for (const Constant& c : dataConstants(map)) out += l.constant(c);
    out += assemblyData(l, map);
    if (tilesets.has(map)) {
      out += assetSymbol(AssetSymbol::Tiles, map.name, map.layer) + l.label + "\n";
      for (const UnitMap& tile : map.units) out += lines(l, unitWords(map.layer, tile));
    } else if (sprite) {
      out += assetSymbol(AssetSymbol::Palettes, map.name, map.layer) + l.label + "\n";
      out += lines(l, std::vector<unsigned>(s.palettes.begin(), s.palettes.end()));
      for (std::size_t f = 0; f < map.units.size(); ++f) {
        out += frameSymbol(map.name, f) + l.label + "\n";
        out += lines(l, unitWords(map.layer, map.units[f]));
      }
    } else {
      out += assetSymbol(AssetSymbol::Cells, map.name, map.layer) + l.label + "\n";
      for (const UnitMap& cell : map.units) out += lines(l, unitWords(map.layer, cell));
    }
  }
  for (const TileMapWords& m : set.map.tileMaps) {
    out += "\n" + l.comment + " " + tileMapAbout(m) + l.commentEnd + "\n";
    for (const Constant& c : tileMapConstants(m)) out += l.constant(c);
    out += tileMapSymbol(TileMapSymbol::Words, m.name) + l.label + "\n";
    out += lines(l, std::vector<unsigned>(m.words.begin(), m.words.end()));
    if (m.objects.empty()) continue;
    // Each object: x, y, width and height, then its name, type and texts.
    out += tileMapSymbol(TileMapSymbol::Objects, m.name) + l.label + "  " + l.comment + " x, y, width, height of each" + l.commentEnd + "\n";
    for (const MapObject& o : m.objects) {
      out += "    " + std::string(l.motorola ? "dc.w" : ".word") + " " + std::to_string(o.x) + ", " +
             std::to_string(o.y) + ", " + std::to_string(o.width) + ", " + std::to_string(o.height) + "\n";
    }
    AssetMap texts;
    for (std::size_t i = 0; i < m.objects.size(); ++i) {
      const auto text = [&](const std::string& field, const std::string& value) {
        AssetData d;
        d.key = objectTextSymbol(m.name, i, field);
        d.kind = AssetData::Kind::Text;
        d.text = value;
        texts.data.push_back(std::move(d));
      };
      text("name", m.objects[i].name);
      text("type", m.objects[i].type);
      for (const MapProperty& p : m.objects[i].properties) {
        if (p.text) text(objectPropertyField(p.name), p.value);
      }
    }
    out += assemblyData(l, texts, true);
  }
  return out;
}

std::string cConstant(const Constant& c) {
  const std::string value = c.value < 0 ? "(" + std::to_string(c.value) + ")" : std::to_string(c.value);
  return "#define " + c.name + " " + value + "  /* " + c.about + " */\n";
}

// The lists and texts of an asset's data as C arrays.
std::string cData(const AssetMap& map) {
  std::string out;
  for (const AssetData& d : map.data) {
    if (d.kind == AssetData::Kind::Text) {
      out += "static const char " + dataArraySymbol(map.name, d.key) + "[] = " + cString(d.text) + ";\n";
    } else if (d.kind == AssetData::Kind::Numbers) {
      out += "static const " + std::string(typeFor(d.numbers).c) + " " + dataArraySymbol(map.name, d.key) + "[" +
             std::to_string(d.numbers.size()) + "] = {";
      for (std::size_t i = 0; i < d.numbers.size(); ++i) {
        out += (i ? ", " : "") + std::to_string(d.numbers[i]);
      }
      out += "};\n";
    }
  }
  return out;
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

// The macro that keeps the header from being read twice.
std::string headerGuard(const Description& d) { return headerGuardSymbol(d.output("c_header")); }

}  // namespace

std::string cHeader(const Description& d, const BuiltSet& set) {
  std::string out = "/* Made by gfxbuild from " + commentText(baseName(d.set.file)) + "; do not edit. */\n";
  const std::string guard = headerGuard(d);
  out += "#ifndef " + guard + "\n#define " + guard + "\n#include <stdint.h>\n\n";
  out += cConstant({setSymbol(SetSymbol::PaletteCount), static_cast<unsigned>(set.palettes.size()), "palettes"});
  for (const Constant& c : setConstants(d, set)) out += cConstant(c);
  out += "static const uint16_t " + std::string(setSymbol(SetSymbol::Palettes)) + "[" + std::to_string(set.palettes.size()) + "][16] = {\n";
  for (const PaletteWords& p : set.palettes) out += "  {\n" + cList(wordValues(p), 4, "    ") + "},\n";
  out += "};\n";
  const Tilesets tilesets(d);
  for (std::size_t a = 0; a < set.map.assets.size(); ++a) {
    const AssetMap& map = set.map.assets[a];
    const AssetPlacement& s = set.assets[a];
    if (tilesets.has(map)) {
      const bool sprite = map.layer == Layer::Sprite;
      out += std::string("\n/* ") + (sprite ? "sprite" : "fix") + " tileset " + map.name + ": " +
             commentText(map.picture) + "; each tile's " + (sprite ? "word pair" : "word") + ", row by row */\n";
      for (const Constant& c : constants(map, s)) out += cConstant(c);
      for (const Constant& c : dataConstants(map)) out += cConstant(c);
      out += cData(map);
      // An entry of a block of tiles gives the block's, strip by strip (the
      // fix layer's row by row).
      const std::size_t block = static_cast<std::size_t>(s.widthTiles) * static_cast<std::size_t>(s.heightTiles);
      out += "static const uint16_t " + assetSymbol(AssetSymbol::Tiles, map.name, map.layer) + "[" +
             std::to_string(map.units.size()) + "]" +
             (block > 1 ? "[" + std::to_string(block) + "]" : "") + (sprite ? "[2]" : "") + " = {\n";
      for (const UnitMap& tile : map.units) {
        const std::vector<unsigned> words = unitWords(map.layer, tile);
        if (block == 1) {
          out += sprite ? "  {" + cList(words, 4, "") + "},\n" : cList(words, 4, "  ") + ",\n";
          continue;
        }
        out += "  {";
        for (std::size_t k = 0; k < block; ++k) {
          const std::size_t n = sprite ? 2 : 1;
          const std::vector<unsigned> one(words.begin() + static_cast<std::ptrdiff_t>(k * n),
                                          words.begin() + static_cast<std::ptrdiff_t>((k + 1) * n));
          out += (k ? ", " : "") + (sprite ? "{" + cList(one, 4, "") + "}" : cList(one, 4, ""));
        }
        out += "},\n";
      }
      out += "};\n";
    } else if (map.layer == Layer::Sprite) {
      out += "\n/* sprite " + map.name + ": " + commentText(map.picture) +
             "; each frame a word pair per tile, strip by strip */\n";
      for (const Constant& c : constants(map, s)) out += cConstant(c);
      for (const Constant& c : dataConstants(map)) out += cConstant(c);
      out += cData(map);
      out += "static const uint8_t " + assetSymbol(AssetSymbol::Palettes, map.name, map.layer) + "[] = {" +
             (s.palettes.empty() ? std::string("0") : cList({s.palettes.begin(), s.palettes.end()}, 2, "")) + "};\n";
      for (std::size_t f = 0; f < map.units.size(); ++f) {
        const std::vector<unsigned> words = unitWords(map.layer, map.units[f]);
        out += "static const uint16_t " + frameSymbol(map.name, f) + "[" +
               std::to_string(words.size()) + "] = {\n" + cList(words, 4, "  ") + "};\n";
      }
      out += "static const uint16_t* const " + assetSymbol(AssetSymbol::Frames, map.name, map.layer) + "[" +
             std::to_string(map.units.size()) + "] = {";
      for (std::size_t f = 0; f < map.units.size(); ++f) out += (f ? ", " : "") + frameSymbol(map.name, f);
      out += "};\n";
    } else {
      out += "\n/* fix " + map.name + ": " + commentText(map.picture) + "; each cell's words row by row */\n";
      for (const Constant& c : constants(map, s)) out += cConstant(c);
      for (const Constant& c : dataConstants(map)) out += cConstant(c);
      out += cData(map);
      const std::size_t perCell = static_cast<std::size_t>(s.widthTiles) * static_cast<std::size_t>(s.heightTiles);
      out += "static const uint16_t " + assetSymbol(AssetSymbol::Cells, map.name, map.layer) + "[" +
             std::to_string(map.units.size()) + "][" +
             std::to_string(perCell) + "] = {\n";
      for (const UnitMap& cell : map.units) out += "  {" + cList(unitWords(map.layer, cell), 4, "") + "},\n";
      out += "};\n";
    }
  }
  const bool objects = std::any_of(set.map.tileMaps.begin(), set.map.tileMaps.end(),
                                  [](const TileMapWords& m) { return !m.objects.empty(); });
  if (objects) {
    out += "\n/* An object of a tile map: its name and type, its top left corner and its size in pixels. */\n"
           "typedef struct {\n  const char* name;\n  const char* type;\n  int16_t x, y, width, height;\n} " +
           std::string(setSymbol(SetSymbol::MapObjectType)) + ";\n";
  }
  for (const TileMapWords& m : set.map.tileMaps) {
    out += "\n/* " + tileMapAbout(m) + " */\n";
    for (const Constant& c : tileMapConstants(m)) out += cConstant(c);
    out += "static const uint16_t " + tileMapSymbol(TileMapSymbol::Words, m.name) + "[" + std::to_string(m.words.size()) +
           "] = {\n" +
           cList(std::vector<unsigned>(m.words.begin(), m.words.end()), 4, "  ") + "};\n";
    if (m.objects.empty()) continue;
    out += "static const " + std::string(setSymbol(SetSymbol::MapObjectType)) + " " +
           tileMapSymbol(TileMapSymbol::Objects, m.name) + "[" + std::to_string(m.objects.size()) + "] = {\n";
    for (const MapObject& o : m.objects) {
      out += "  {" + cString(o.name) + ", " + cString(o.type) + ", " + std::to_string(o.x) + ", " +
             std::to_string(o.y) + ", " + std::to_string(o.width) + ", " + std::to_string(o.height) + "},\n";
    }
    out += "};\n";
    for (std::size_t i = 0; i < m.objects.size(); ++i) {
      for (const MapProperty& p : m.objects[i].properties) {
        if (p.text) {
          out += "static const char " + objectTextSymbol(m.name, i, objectPropertyField(p.name)) + "[] = " +
                 cString(p.value) + ";\n";
        }
      }
    }
  }
  out += "\n#endif\n";
  return out;
}

Status checkGeneratedNames(const Description& d, const BuiltSet* set) {
  struct Owner {
    std::string what, where;
  };
  std::map<std::string, Owner> taken;
  std::set<std::string> frameLists;  // "hero_frame": hero_frame0, hero_frame1, ...
  // A frame's name is its list's prefix (which ends in "_frame") and digits.
  const auto frameListOf = [&](const std::string& symbol) -> const std::string* {
    const std::size_t digits = symbol.find_last_not_of("0123456789") + 1;
    if (digits == symbol.size()) return nullptr;
    const auto found = frameLists.find(symbol.substr(0, digits));
    return found == frameLists.end() ? nullptr : &*found;
  };
  std::optional<Failure> clash;
  // `thing` as the later one's message calls it, `what` as a later clash's.
  const auto take = [&](const std::string& symbol, const std::string& thing, const std::string& what,
                        const std::string& at, const std::string& remedy) {
    if (clash) return;
    const std::string would = at + ": " + thing + " would be named " + symbol + ", which is ";
    if (const auto found = taken.find(symbol); found != taken.end()) {
      clash = Failure{would + "already " + found->second.what +
                      (found->second.where.empty() ? "" : " (" + found->second.where + ")") + "; " + remedy};
    } else if (const std::string* frames = frameListOf(symbol)) {
      clash = Failure{would + "the name of a frame (" + *frames + "0, 1, ...); " + remedy};
    } else {
      taken[symbol] = {what, at.substr(0, at.find(": "))};
    }
  };
  for (const SetSymbolRow& row : SetSymbols) {
    if (row.symbol != SetSymbol::MapObjectType) take(row.name, "", row.what, "", "");
  }
  if (!d.output("c_header").empty()) take(headerGuard(d), "", "the header's guard", "", "");
  for (const PaletteDescription& p : d.set.givenPalettes) {
    const std::string at = p.where + ": palette '" + p.name + "'";
    take(paletteSymbol(p.name), "its number", "palette '" + p.name + "'", at, "give the palette another name");
    std::vector<std::string> variants = p.variantNames;
    if (set != nullptr) {
      variants.clear();
      for (const NamedPalette& named : set->map.namedPalettes) {
        if (named.name != p.name) continue;
        for (const NamedPalette::Variant& v : named.variants) variants.push_back(v.name);
      }
    } else if (variants.empty()) {
      for (const std::string& file : p.variants) variants.push_back(variantNameOf(file, p.name));
    }
    for (const std::string& v : variants) {
      take(paletteVariantSymbol(p.name, v), "its variant '" + v + "'", "palette '" + p.name + "''s variant '" + v + "'",
           at, "name the variants with names = [...]");
    }
  }
  // The built set's data of each asset, which its pictures' files may add to.
  std::map<std::pair<Layer, std::string_view>, const std::vector<AssetData>*> builtData;
  if (set != nullptr) {
    for (const AssetMap& mapped : set->map.assets) builtData[{mapped.layer, mapped.name}] = &mapped.data;
  }
  for (const AssetDescription& a : d.set.assets) {
    const LayerRules& rules = layerRules(a.layer);
    const std::string label = std::string(rules.name) + " '" + a.name + "'";
    const std::string at = a.where + ": " + label;
    const std::string remedy = "give the asset another name";
    for (const AssetSymbolRow& row : AssetSymbols) {
      if (!assetHasSymbol(row.symbol, a.layer, a.tiles, a.autoAnimation != 0)) continue;
      const std::string symbol = assetSymbol(row.symbol, a.name, a.layer);
      const std::string thing = std::string(row.thing) + (row.symbol == AssetSymbol::UnitCount ? std::string(rules.units) : "");
      if (row.symbol != AssetSymbol::Frame) {
        take(symbol, "its " + thing, label + "'s " + thing, at, remedy);
        continue;
      }
      // The frames' names: the prefix and each frame's number.
      for (auto it = taken.lower_bound(symbol); !clash && it != taken.end() && it->first.starts_with(symbol); ++it) {
        const std::string& other = it->first;
        if (other.size() > symbol.size() && other.find_first_not_of("0123456789", symbol.size()) == std::string::npos) {
          clash = Failure{at + ": its frames would be named " + symbol + "0, 1, ..., and " + other + " is already " +
                          it->second.what + "; " + remedy};
        }
      }
      frameLists.insert(symbol);
    }
    const std::vector<AssetData>* data_ = &a.data;
    if (const auto mapped = builtData.find({a.layer, a.name}); mapped != builtData.end()) data_ = mapped->second;
    for (const AssetData& data : *data_) {
      const std::string dataAt = data.where + ": " + label;
      const std::string thing = "data." + data.key, what = label + "'s data." + data.key;
      const std::string rename = "give the data another key";
      if (data.kind == AssetData::Kind::Number) take(dataNumberSymbol(a.name, data.key), thing, what, dataAt, rename);
      if (data.kind == AssetData::Kind::Numbers) take(dataCountSymbol(a.name, data.key), thing, what, dataAt, rename);
      if (data.kind != AssetData::Kind::Number) take(dataArraySymbol(a.name, data.key), thing, what, dataAt, rename);
    }
  }
  if (std::any_of(d.set.tileMaps.begin(), d.set.tileMaps.end(), [](const TileMapDescription& m) { return !m.objects.empty(); })) {
    const SetSymbolRow& row = SetSymbols[static_cast<std::size_t>(SetSymbol::MapObjectType)];
    take(row.name, "", row.what, "", "");
  }
  for (std::size_t i = 0; i < d.set.tileMaps.size(); ++i) {
    const TileMapDescription& m = d.set.tileMaps[i];
    const std::string label = "tilemap '" + m.name + "'";
    const std::string at = m.where + ": " + label;
    for (const TileMapSymbolRow& row : TileMapSymbols) {
      if (!tileMapHasSymbol(row.symbol, m.screens, !m.objects.empty())) continue;
      const std::string thing = row.thing;
      take(tileMapSymbol(row.symbol, m.name), "its " + thing, label + "'s " + thing, at, "give the tile map another name");
    }
    // With the built set, every object's names and properties.
    if (set == nullptr || i >= set->map.tileMaps.size()) continue;
    const TileMapWords& built = set->map.tileMaps[i];
    for (std::size_t o = 0; o < built.objects.size(); ++o) {
      const std::string what = "object " + std::to_string(o) + " ('" + built.objects[o].name + "')";
      const std::string rename = "rename the property in Tiled";
      take(objectTextSymbol(m.name, o, "name"), "the name of its " + what, label + "'s " + what, at, rename);
      take(objectTextSymbol(m.name, o, "type"), "the type of its " + what, label + "'s " + what, at, rename);
      for (const MapProperty& p : built.objects[o].properties) {
        const std::string symbol = p.text ? objectTextSymbol(m.name, o, objectPropertyField(p.name))
                                          : objectNumberSymbol(m.name, o, p.name);
        take(symbol, "the property '" + p.name + "' of its " + what, label + "'s property '" + p.name + "'", at,
             rename);
      }
    }
  }
  if (clash) return *clash;
  return {};
}

std::string asmInclude(const Description& d, const BuiltSet& set) {
  if (d.asmSyntax == AsmSyntax::Motorola) {
    return assembly(d, set, Language{";", "", motorolaConstant, ":", "    dc.w", "$", "    even", true});
  }
  return assembly(d, set, Language{"/*", " */", gnuConstant, ":", "    .word", "0x", "    .balign 2", false});
}

}  // namespace kit
