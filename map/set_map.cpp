/*
 * Writes a set's map as JSON and reads it back, checking it strictly. setMapJson builds the text
 * by hand through the write functions, and parseSetMap walks the parsed document through a
 * matching reader for each part, so a change to a key or a shape must be made on both sides. The
 * readers carry the path of the value they stand on; a mistake throws Refusal with that path, and
 * parseSetMap turns it into a Failure. The remaining functions convert map entries to hardware
 * words and back, find a tile map's words and pair up an asset's animation lists.
 */
#include "map/set_map.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "formats/fix_tile.h"
#include "formats/map_words.h"
#include "formats/neogeo_machine.h"
#include "formats/tile_kinds.h"
#include "map/layers.h"

namespace kit {

namespace {

// Objects keep the order of their keys, as the data of an asset is given.
using json = nlohmann::ordered_json;

// How the map names each layer's assets and their parts.
struct LayerKeys {
  const char* list;    // "sprites"
  const char* units;   // "frames"
  const char* width;   // "frame_width"
  const char* height;  // "frame_height"
  const char* lines;   // "strips"
};

// The table is indexed by the value of Layer, so its rows must stand in the order of that enum:
// Sprite, then Fix. The writer and the reader both take their keys from here.
const LayerKeys& keysOf(Layer layer) {
  static const LayerKeys keys[2] = {{"sprites", "frames", "frame_width", "frame_height", "strips"},
                                    {"fixes", "cells", "cell_width", "cell_height", "words"}};
  return keys[static_cast<std::size_t>(layer)];
}

// Larger than any side of a picture the kit reads.
constexpr std::int64_t MostPlace = (1 << 16) - 1;

// The readers let only UTF-8 through; were a text to slip past them, its
// stray bytes become U+FFFD rather than an exception out of the writer.
std::string quoted(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

// Items on one line. Here write gets the item alone and appends to the string through its own
// capture, while the write of lines below is handed the string as well.
template <typename Item, typename Write>
void list(std::string& out, const std::vector<Item>& items, Write write) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    write(items[i]);
  }
  out += ']';
}

// Items one per line at `indent`, the closing bracket one level out.
template <typename Item, typename Write>
void lines(std::string& out, const std::vector<Item>& items, const std::string& indent, Write write) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i > 0 ? ",\n" : "\n";
    out += indent;
    write(out, items[i]);
  }
  if (!items.empty()) {
    out += '\n';
    // Two spaces fewer than the items, so indent must hold at least two: items at six spaces close
    // with a bracket at four. An empty list skips this and stays "[]".
    out.append(indent, 0, indent.size() - 2);
  }
  out += ']';
}

// A fix entry becomes a bare number and a sprite entry a pair in brackets; entry() below expects
// just these two shapes.
void writeEntry(std::string& out, Layer layer, const MapEntry& entry) {
  const EntryWords w = entryWords(layer, entry);
  if (w.count == 1) {
    out += std::to_string(w.words[0]);
  } else {
    out += '[' + std::to_string(w.words[0]) + ", " + std::to_string(w.words[1]) + ']';
  }
}

void writeUnit(std::string& out, Layer layer, const UnitMap& unit) {
  out += "{\"x\": " + std::to_string(unit.x) + ", \"y\": " + std::to_string(unit.y);
  // Left out for a unit without phases, since the reader takes a missing list to mean no
  // auto-animation and checks that against the asset.
  if (!unit.phases.empty()) {
    out += ", \"phases\": ";
    list(out, unit.phases, [&](const std::array<std::int32_t, 2>& at) {
      out += '[' + std::to_string(at[0]) + ", " + std::to_string(at[1]) + ']';
    });
  }
  out += std::string(", \"") + keysOf(layer).lines + "\": ";
  list(out, unit.lines, [&](const std::vector<MapEntry>& line) {
    list(out, line, [&](const MapEntry& entry) { writeEntry(out, layer, entry); });
  });
  out += '}';
}

void writeAsset(std::string& out, const AssetMap& a) {
  const LayerKeys& keys = keysOf(a.layer);
  out += "{\"name\": " + quoted(a.name) + ", \"picture\": " + quoted(a.picture) + ", \"" + keys.width +
         "\": " + std::to_string(a.unitWidth) + ", \"" + keys.height + "\": " + std::to_string(a.unitHeight);
  // The reader demands this key for a layer whose rules allow auto-animation and does not look at
  // it for others, so both sides must ask the same rule.
  if (layerRules(a.layer).autoAnimation) out += ", \"autoanim\": " + std::to_string(a.autoAnimation);
  if (!a.data.empty()) {
    out += ", \"data\": {";
    for (std::size_t i = 0; i < a.data.size(); ++i) {
      const AssetData& d = a.data[i];
      out += (i ? ", " : "") + quoted(d.key) + ": ";
      // No kind is written: the reader tells it from the JSON type. A list of one number is
      // therefore still written in brackets, or it would come back as a Number.
      if (d.kind == AssetData::Kind::Text) {
        out += quoted(d.text);
      } else if (d.kind == AssetData::Kind::Number) {
        out += std::to_string(d.numbers[0]);
      } else {
        list(out, d.numbers, [&](std::int64_t n) { out += std::to_string(n); });
      }
    }
    out += '}';
  }
  out += std::string(", \"") + keys.units + "\": ";
  lines(out, a.units, "      ", [&](std::string& o, const UnitMap& unit) { writeUnit(o, a.layer, unit); });
  out += '}';
}

void writeTileMap(std::string& out, const TileMapWords& m) {
  out += "{\"name\": " + quoted(m.name) + ", \"file\": " + quoted(m.file) + ", \"layer\": " + quoted(m.layer) +
         ", \"target\": " + (m.target == Layer::Sprite ? "\"sprites\"" : "\"fix\"") +
         ", \"width\": " + std::to_string(m.width) + ", \"height\": " + std::to_string(m.height);
  if (m.target == Layer::Fix) {
    out += std::string(", \"order\": ") + (m.rows ? "\"rows\"" : "\"columns\"");
    // Zero screens across marks a map that is not cut into screens; the key is then left out,
    // because the reader refuses a zero in it.
    if (m.screensAcross) {
      out += ", \"screens\": [" + std::to_string(m.screensAcross) + ", " + std::to_string(m.screensDown) + "]";
    }
  }
  out += ",\n      \"words\": ";
  list(out, m.words, [&](std::uint16_t w) { out += std::to_string(w); });
  if (!m.objects.empty()) {
    out += ",\n      \"objects\": ";
    lines(out, m.objects, "        ", [](std::string& o, const MapObject& object) {
      o += "{\"name\": " + quoted(object.name) + ", \"type\": " + quoted(object.type) + ", \"x\": " +
           std::to_string(object.x) + ", \"y\": " + std::to_string(object.y) + ", \"width\": " +
           std::to_string(object.width) + ", \"height\": " + std::to_string(object.height) + ", \"properties\": ";
      // A property carries either "text" or "number", and which key is present is all the reader
      // has to tell them apart by.
      list(o, object.properties, [&](const MapProperty& p) {
        o += "{\"name\": " + quoted(p.name) + ", " +
             (p.text ? "\"text\": " + quoted(p.value) : "\"number\": " + std::to_string(p.number)) + "}";
      });
      o += '}';
    });
  }
  out += '}';
}

// The kind is stored by name and found again with romKindNamed, so renaming a kind makes maps
// already written unreadable.
void writeRom(std::string& out, const RomMap& rom) {
  out += "{\"kind\": " + quoted(std::string(rom.kind->name)) + ", \"files\": ";
  list(out, rom.files, [&](const std::string& file) { out += quoted(file); });
  out += ", \"first_tile\": " + std::to_string(rom.firstTile) + ", \"tiles\": " + std::to_string(rom.tiles) + '}';
}

// An item has no key for its kind; viewerLayout works it out from the keys present. An animation
// shares the key "sprite" with a frame and is told apart by "animation".
void writePageItem(std::string& out, const PageItem& i) {
  out += '{';
  switch (i.kind) {
    case PageItem::Kind::Text:
      out += "\"text\": " + quoted(i.text);
      break;
    case PageItem::Kind::Frame:
      out += std::string("\"") + (i.layer == Layer::Sprite ? "sprite" : "fix") + "\": " + quoted(i.name) +
             ", \"frame\": " + std::to_string(i.frame);
      break;
    case PageItem::Kind::Animation:
      out += "\"sprite\": " + quoted(i.name) + ", \"animation\": " + quoted(i.animation) + ", \"steps\": ";
      list(out, i.steps, [&](const std::array<std::uint32_t, 2>& s) {
        out += '[' + std::to_string(s[0]) + ", " + std::to_string(s[1]) + ']';
      });
      break;
    case PageItem::Kind::TileMap:
      out += "\"tilemap\": " + quoted(i.name) + ", \"across\": " + std::to_string(i.across) +
             ", \"down\": " + std::to_string(i.down);
      break;
    case PageItem::Kind::Palettes:
      out += "\"palettes\": ";
      list(out, i.palettes, [&](std::uint32_t p) { out += std::to_string(p); });
      break;
  }
  out += ", \"x\": " + std::to_string(i.x) + ", \"y\": " + std::to_string(i.y) + '}';
}

void writeViewer(std::string& out, const ViewerLayout& v) {
  out += "{\"host\": " + quoted(v.host) + ", \"speed\": " + std::to_string(v.speed) +
         ", \"backdrop\": " + std::to_string(v.backdrop) + ", \"text_colour\": " + std::to_string(v.textColour) +
         ", \"text\": " + (v.text ? "true" : "false") + ", \"variants\": ";
  list(out, v.variants, [&](const std::string& name) { out += quoted(name); });
  out += ",\n    \"pages\": ";
  // A page is itself a list, so its items are indented two deeper than the pages.
  lines(out, v.pages, "      ", [](std::string& o, const ViewerPage& page) {
    lines(o, page.items, "        ", writePageItem);
  });
  out += '}';
}

// A mistake in the map, at the path of its key.
[[noreturn]] void refuse(const std::string& path, const std::string& why) { throw Refusal{path + ": " + why}; }

// The variants are written even when there are none, since the reader requires the list.
void writeNamedPalette(std::string& out, const NamedPalette& p) {
  out += "{\"name\": " + quoted(p.name) + ", \"number\": " + std::to_string(p.number) + ", \"variants\": [";
  for (std::size_t v = 0; v < p.variants.size(); ++v) {
    out += (v ? ", " : "") + std::string("{\"name\": ") + quoted(p.variants[v].name) +
           ", \"number\": " + std::to_string(p.variants[v].number) + "}";
  }
  out += "]}";
}

// An empty path stands for the document itself: at("", "roms") gives "roms", and at("palettes",
// "file") gives "palettes.file".
std::string at(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
// Counts from 0, as in "roms[2]" for the third ROM.
std::string item(const std::string& path, std::size_t index) { return path + "[" + std::to_string(index) + "]"; }

// The result refers into the document and lives no longer than it. Checking for an object first
// lets callers pass on any value, whatever its type, and still get a refusal with a path.
const json& member(const json& object, const std::string& path, const char* key) {
  if (!object.is_object()) refuse(path, "not an object");
  const auto found = object.find(key);
  if (found == object.end()) refuse(at(path, key), "missing");
  return *found;
}

const json& array(const json& object, const std::string& path, const char* key) {
  const json& value = member(object, path, key);
  if (!value.is_array()) refuse(at(path, key), "not a list");
  return value;
}

std::string text(const json& object, const std::string& path, const char* key) {
  const json& value = member(object, path, key);
  if (!value.is_string()) refuse(at(path, key), "not a text");
  return value.get<std::string>();
}

// Numbers written with a fraction are refused, even 5.0. The unsigned comparison comes first
// because a value above the signed range would wrap: 18446744073709551615 reads as -1, which a
// least of INT32_MIN would let through. A most of -1, as an empty list of frames gives, refuses
// everything when least is 0.
std::int64_t whole(const json& value, const std::string& path, std::int64_t least, std::int64_t most) {
  if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(most)) ||
      value.get<std::int64_t>() < least || value.get<std::int64_t>() > most) {
    refuse(path, "not a whole number from " + std::to_string(least) + " to " + std::to_string(most));
  }
  return value.get<std::int64_t>();
}

std::int64_t number(const json& object, const std::string& path, const char* key, std::int64_t least,
                    std::int64_t most) {
  return whole(member(object, path, key), at(path, key), least, most);
}

// A side of a frame or a cell: a whole number of tiles.
std::int32_t unitSide(const json& object, const std::string& path, const char* key, int side, std::int64_t most) {
  // The least value is one tile, so 0 is refused here and not passed as a multiple. With a side of
  // 16, 48 is taken and 40 is refused, as it leaves 8.
  const std::int64_t value = number(object, path, key, side, most);
  if (value % side != 0) refuse(at(path, key), std::to_string(value) + " is not a multiple of " + std::to_string(side));
  return static_cast<std::int32_t>(value);
}

std::string counted(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// Reads what writeEntry wrote. For the fix layer the second word stays 0, and entryOfWords does
// not look at it.
MapEntry entry(Layer layer, const json& value, const std::string& path) {
  std::uint16_t words[2] = {0, 0};
  if (layer == Layer::Fix) {
    words[0] = static_cast<std::uint16_t>(whole(value, path, 0, 0xFFFF));
  } else {
    if (!value.is_array() || value.size() != 2) refuse(path, "not a pair of words [first, second]");
    words[0] = static_cast<std::uint16_t>(whole(value[0], item(path, 0), 0, 0xFFFF));
    words[1] = static_cast<std::uint16_t>(whole(value[1], item(path, 1), 0, 0xFFFF));
  }
  return entryOfWords(layer, words);
}

// Needs the asset's layer, sizes and auto-animation filled in already, as the phases and the lines
// are checked against them.
UnitMap unit(const AssetMap& asset, const json& u, const std::string& path) {
  const LayerRules& rules = layerRules(asset.layer);
  const LayerKeys& keys = keysOf(asset.layer);
  UnitMap out;
  out.x = static_cast<std::int32_t>(number(u, path, "x", 0, MostPlace));
  out.y = static_cast<std::int32_t>(number(u, path, "y", 0, MostPlace));
  if (u.contains("phases")) {
    const json& phases = array(u, path, "phases");
    const std::string where = at(path, "phases");
    // There must be one place per phase, so an asset without auto-animation may at most give an
    // empty list.
    if (phases.size() != std::size_t(asset.autoAnimation)) {
      refuse(where, counted(phases.size(), "phase") + ", the asset's auto-animation has " +
                        std::to_string(asset.autoAnimation));
    }
    for (std::size_t k = 0; k < phases.size(); ++k) {
      const json& p = phases[k];
      if (!p.is_array() || p.size() != 2) refuse(item(where, k), "not a place [x, y]");
      out.phases.push_back({static_cast<std::int32_t>(whole(p[0], item(item(where, k), 0), 0, MostPlace)),
                            static_cast<std::int32_t>(whole(p[1], item(item(where, k), 1), 0, MostPlace))});
    }
  } else if (asset.autoAnimation != 0) {
    refuse(at(path, "phases"), "missing: the asset is auto-animated");
  }
  // A frame is as many strips as it is tiles wide, each as many tiles as it
  // is tall; a cell as many rows as it is tiles tall, each as wide as it.
  const std::size_t across = std::size_t(asset.unitWidth / rules.side);
  // With a side of 16, a frame of 32 x 48 is 2 across and 3 down: strips first, that is two lines
  // of three entries. A cell of 16 x 24 with a side of 8 has the same counts, but is three lines
  // of two.
  const std::size_t down = std::size_t(asset.unitHeight / rules.side);
  const std::size_t lineCount = rules.stripsFirst ? across : down;
  const std::size_t lineLength = rules.stripsFirst ? down : across;
  const char* lineName = rules.stripsFirst ? "strip" : "row";
  const json& lines = array(u, path, keys.lines);
  const std::string where = at(path, keys.lines);
  if (lines.size() != lineCount) {
    refuse(where, counted(lines.size(), lineName) + ", the " + std::string(rules.unit) + " is " +
                      counted(lineCount, "tile") + (rules.stripsFirst ? " wide" : " tall"));
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const json& line = lines[l];
    // Checked before the size, because a JSON value that is no list has a size too: a number
    // counts as 1.
    if (!line.is_array()) refuse(item(where, l), "not a list");
    if (line.size() != lineLength) {
      refuse(item(where, l), counted(line.size(), "tile") + ", the " + std::string(rules.unit) + " is " +
                               counted(lineLength, "tile") + (rules.stripsFirst ? " tall" : " wide"));
    }
    std::vector<MapEntry> entries;
    for (std::size_t i = 0; i < line.size(); ++i) entries.push_back(entry(asset.layer, line[i], item(item(where, l), i)));
    out.lines.push_back(std::move(entries));
  }
  return out;
}

AssetMap asset(Layer layer, const json& a, const std::string& path) {
  const LayerRules& rules = layerRules(layer);
  const LayerKeys& keys = keysOf(layer);
  AssetMap out;
  out.layer = layer;
  out.name = text(a, path, "name");
  out.picture = text(a, path, "picture");
  // The sides are read before the units, which are measured by them.
  out.unitWidth = unitSide(a, path, keys.width, rules.side, 8192);
  out.unitHeight = unitSide(a, path, keys.height, rules.side, rules.mostUnitHeight);
  if (rules.autoAnimation) {
    out.autoAnimation = static_cast<int>(number(a, path, "autoanim", 0, 8));
    // The range above lets 1 to 8 through; this narrows it to the phase counts that exist.
    if (out.autoAnimation != 0 && out.autoAnimation != 4 && out.autoAnimation != 8) {
      refuse(at(path, "autoanim"), "not 0, 4 or 8");
    }
  }
  if (a.contains("data")) {
    const json& data = member(a, path, "data");
    const std::string where = at(path, "data");
    if (!data.is_object()) refuse(where, "not an object");
    // The entries come in the order of the text because json is the ordered kind here; the plain
    // nlohmann type would sort them by key.
    for (const auto& [key, value] : data.items()) {
      AssetData d;
      d.key = key;
      if (value.is_string()) {
        d.kind = AssetData::Kind::Text;
        d.text = value.get<std::string>();
      } else if (value.is_array() && !value.empty()) {
        d.kind = AssetData::Kind::Numbers;
        for (std::size_t i = 0; i < value.size(); ++i) {
          d.numbers.push_back(whole(value[i], item(at(where, key.c_str()), i), INT32_MIN, INT32_MAX));
        }
      } else {
        // The kind stays Number, the default of AssetData, whose numbers then hold exactly one
        // value, as writeAsset relies on.
        d.numbers.push_back(whole(value, at(where, key.c_str()), INT32_MIN, INT32_MAX));
      }
      out.data.push_back(std::move(d));
    }
  }
  const json& units = array(a, path, keys.units);
  // The asset is handed over half built: its own fields are done and its list of units is still
  // growing.
  for (std::size_t i = 0; i < units.size(); ++i) out.units.push_back(unit(out, units[i], item(at(path, keys.units), i)));
  return out;
}

TileMapWords tileMap(const json& t, const std::string& path) {
  TileMapWords m;
  m.name = text(t, path, "name");
  m.file = text(t, path, "file");
  m.layer = text(t, path, "layer");
  const std::string target = text(t, path, "target");
  if (target != "sprites" && target != "fix") refuse(at(path, "target"), "not \"sprites\" or \"fix\"");
  m.target = target == "fix" ? Layer::Fix : Layer::Sprite;
  m.width = static_cast<std::int32_t>(number(t, path, "width", 0, MostPlace));
  m.height = static_cast<std::int32_t>(number(t, path, "height", 0, MostPlace));
  // Multiplied in 64 bits, because two sides of 65535 give 4294836225, more than 32 signed bits
  // hold.
  std::int64_t cells = std::int64_t{m.width} * m.height;
  if (m.target == Layer::Fix) {
    // Without the key the words go column by column, and so does any text other than "rows".
    m.rows = t.contains("order") && text(t, path, "order") == "rows";
    if (t.contains("screens")) {
      const json& screens = array(t, path, "screens");
      if (screens.size() != 2) refuse(at(path, "screens"), "not [across, down]");
      m.screensAcross = static_cast<std::int32_t>(whole(screens[0], at(path, "screens"), 1, MostPlace));
      m.screensDown = static_cast<std::int32_t>(whole(screens[1], at(path, "screens"), 1, MostPlace));
      // Whole screens are counted here, replacing width times height, so a map that fills its last
      // screen partly still has words for all of that screen. tileMapWordOf relies on this when it
      // steps over full screens.
      cells = std::int64_t{m.screensAcross} * m.screensDown * FixScreenWidth * FixScreenHeight;
    }
  }
  const json& words = array(t, path, "words");
  // A sprite cell takes two words and a fix cell one: 20 x 14 sprite cells need 560 words. The
  // exact match is what keeps the indices of tileMapWordOf inside the list for cells of the map.
  const std::int64_t expected = cells * (m.target == Layer::Sprite ? 2 : 1);
  if (static_cast<std::int64_t>(words.size()) != expected) {
    refuse(at(path, "words"), counted(words.size(), "word") + ", and the map's cells take " + std::to_string(expected));
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    m.words.push_back(static_cast<std::uint16_t>(whole(words[i], item(at(path, "words"), i), 0, 65535)));
  }
  if (t.contains("objects")) {
    const json& objects = array(t, path, "objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const std::string o = item(at(path, "objects"), i);
      MapObject object;
      object.name = text(objects[i], o, "name");
      object.type = text(objects[i], o, "type");
      // Unlike the places of frames, those of objects may be negative.
      object.x = static_cast<std::int32_t>(number(objects[i], o, "x", INT32_MIN, INT32_MAX));
      object.y = static_cast<std::int32_t>(number(objects[i], o, "y", INT32_MIN, INT32_MAX));
      object.width = static_cast<std::int32_t>(number(objects[i], o, "width", INT32_MIN, INT32_MAX));
      object.height = static_cast<std::int32_t>(number(objects[i], o, "height", INT32_MIN, INT32_MAX));
      const json& properties = array(objects[i], o, "properties");
      for (std::size_t k = 0; k < properties.size(); ++k) {
        const std::string pp = item(at(o, "properties"), k);
        MapProperty p;
        p.name = text(properties[k], pp, "name");
        // The key "text" decides and wins if both are there; without it "number" is required.
        p.text = properties[k].contains("text");
        if (p.text) {
          p.value = text(properties[k], pp, "text");
        } else {
          // The bounds are those of the type, so what is refused is a value that is not whole or
          // does not fit 64 signed bits.
          p.number = number(properties[k], pp, "number", INT64_MIN, INT64_MAX);
        }
        object.properties.push_back(std::move(p));
      }
      m.objects.push_back(std::move(object));
    }
  }
  return m;
}

RomMap rom(const json& r, const std::string& path) {
  RomMap out;
  const std::string kind = text(r, path, "kind");
  // The kind comes first because it sets how many files there must be and how many tile numbers
  // the layer has.
  out.kind = romKindNamed(kind);
  if (out.kind == nullptr) {
    std::string known;
    for (const RomKind& k : RomKinds) known += (known.empty() ? "" : ", ") + std::string(k.name);
    refuse(at(path, "kind"), "'" + kind + "' is not a kind of ROM this kit knows (" + known + ")");
  }
  const json& files = array(r, path, "files");
  const std::size_t count = tileKind(out.kind->tiles).files;
  // The count must match exactly: SetFiles::decode indexes a ROM's files up to the number its tile
  // kind names, and readTiles looks at the first without asking.
  if (files.size() != count) {
    refuse(at(path, "files"), counted(files.size(), "file") + ", a " + std::string(out.kind->name) + " ROM has " +
                                  std::to_string(count));
  }
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (!files[f].is_string()) refuse(item(at(path, "files"), f), "not a text");
    out.files.push_back(files[f].get<std::string>());
  }
  const std::int64_t most = layerRules(out.kind->layer).tileNumbers;
  out.firstTile = static_cast<std::uint32_t>(number(r, path, "first_tile", 0, most));
  // The limit shrinks by the first tile, so the range cannot run past the layer's numbers. Were
  // there 4096 of them, a first tile of 4000 would leave room for 96.
  out.tiles = static_cast<std::uint32_t>(number(r, path, "tiles", 0, most - out.firstTile));
  return out;
}

// A map of version 1 named its ROMs by fixed keys; an empty name was a ROM
// that was not written.
void romsOfVersion1(const json& doc, SetMap& map) {
  const json& sprite = member(doc, "", "sprite_rom");
  const std::string c1 = text(sprite, "sprite_rom", "c1"), c2 = text(sprite, "sprite_rom", "c2");
  // Checked even when no ROM is named, so a bad count is refused either way.
  const auto spriteTiles = number(sprite, "sprite_rom", "tiles", 0, SpriteTileNumbers);
  // One name is enough to make a ROM; it is left out when both are empty. ROMs of this version
  // start at tile 0.
  if (!c1.empty() || !c2.empty()) {
    map.roms.push_back({romKindNamed("cartridge-sprite"), {c1, c2}, 0, static_cast<std::uint32_t>(spriteTiles)});
  }
  const json& fix = member(doc, "", "fix_rom");
  const std::string s1 = text(fix, "fix_rom", "s1");
  const auto fixTiles = number(fix, "fix_rom", "tiles", 0, FixRomTiles);
  if (!s1.empty()) map.roms.push_back({romKindNamed("cartridge-fix"), {s1}, 0, static_cast<std::uint32_t>(fixTiles)});
}

// The viewer's pages: every name one of the map's, every place on the screen.
ViewerLayout viewerLayout(const json& v, const SetMap& map) {
  const std::string path = "viewer";
  ViewerLayout out;
  out.host = text(v, path, "host");
  out.speed = static_cast<std::uint16_t>(number(v, path, "speed", 0, 255));
  out.backdrop = static_cast<std::uint16_t>(number(v, path, "backdrop", 0, 0xFFFF));
  out.textColour = static_cast<std::uint16_t>(number(v, path, "text_colour", 0, 0xFFFF));
  const json& shown = member(v, path, "text");
  if (!shown.is_boolean()) refuse(at(path, "text"), "not true or false");
  out.text = shown.get<bool>();
  const json& variants = array(v, path, "variants");
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (!variants[i].is_string()) refuse(item(at(path, "variants"), i), "not a text");
    out.variants.push_back(variants[i].get<std::string>());
  }
  const json& pages = array(v, path, "pages");
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::string pagePath = item(at(path, "pages"), p);
    if (!pages[p].is_array()) refuse(pagePath, "not a list");
    ViewerPage page;
    for (std::size_t k = 0; k < pages[p].size(); ++k) {
      const json& i = pages[p][k];
      const std::string where = item(pagePath, k);
      // This out is the item, and it hides the layout of the same name until the end of the loop's
      // body, where the item is moved into its page.
      PageItem out;
      out.x = static_cast<std::int32_t>(number(i, where, "x", 0, ScreenWidth - 1));
      out.y = static_cast<std::int32_t>(number(i, where, "y", 0, ScreenHeight - 1));
      // Besides finding the asset, this sets the item's layer and name, which the grid checks
      // further down depend on. The result refers into the map. refuse does not return, so there
      // is no path without a result.
      const auto assetNamed = [&](Layer layer, const char* key) -> const AssetMap& {
        out.layer = layer;
        out.name = text(i, where, key);
        for (const AssetMap& a : map.assets) {
          if (a.layer == layer && a.name == out.name) return a;
        }
        refuse(at(where, key), "the map has no such asset");
      };
      if (i.contains("text")) {
        out.kind = PageItem::Kind::Text;
        out.text = text(i, where, "text");
        if (out.x % 8 != 0 || out.y % 8 != 0) refuse(where, "text stands on the fix layer's cells of 8 x 8");
      } else if (i.contains("animation")) {
        const AssetMap& a = assetNamed(Layer::Sprite, "sprite");
        out.kind = PageItem::Kind::Animation;
        out.animation = text(i, where, "animation");
        const json& steps = array(i, where, "steps");
        for (std::size_t s = 0; s < steps.size(); ++s) {
          // Hides the function at inside this loop; the check after the loop uses the function
          // again.
          const std::string at = item(where + ".steps", s);
          if (!steps[s].is_array() || steps[s].size() != 2) refuse(at, "not a step [frame, video frames]");
          out.steps.push_back(
              {static_cast<std::uint32_t>(whole(steps[s][0], item(at, 0), 0, std::int64_t(a.units.size()) - 1)),
               static_cast<std::uint32_t>(whole(steps[s][1], item(at, 1), 1, 0xFFFF))});
        }
        // An animation must have something to show, so an empty list of steps is refused.
        if (out.steps.empty()) refuse(at(where, "steps"), "none");
      } else if (i.contains("sprite") || i.contains("fix")) {
        // With both keys present the sprite is taken. The frame is then checked against that
        // asset's own units, and an asset without units has no frame that passes.
        const AssetMap& a = i.contains("sprite") ? assetNamed(Layer::Sprite, "sprite") : assetNamed(Layer::Fix, "fix");
        out.kind = PageItem::Kind::Frame;
        out.frame = static_cast<std::uint32_t>(number(i, where, "frame", 0, std::int64_t(a.units.size()) - 1));
      } else if (i.contains("tilemap")) {
        out.kind = PageItem::Kind::TileMap;
        out.name = text(i, where, "tilemap");
        const auto m = std::find_if(map.tileMaps.begin(), map.tileMaps.end(),
                                    [&](const TileMapWords& t) { return t.name == out.name; });
        if (m == map.tileMaps.end()) refuse(at(where, "tilemap"), "the map has no such tile map");
        // The item takes the tile map's target as its layer, so a map of sprites is held to the
        // coarser grid below.
        out.layer = m->target;
        out.across = static_cast<std::int32_t>(number(i, where, "across", 0, m->width));
        out.down = static_cast<std::int32_t>(number(i, where, "down", 0, m->height));
      } else if (i.contains("palettes")) {
        out.kind = PageItem::Kind::Palettes;
        const json& palettes = array(i, where, "palettes");
        for (std::size_t n = 0; n < palettes.size(); ++n) {
          out.palettes.push_back(static_cast<std::uint32_t>(whole(palettes[n], item(where + ".palettes", n), 0, 255)));
        }
      } else {
        refuse(where, "not text, a frame, an animation, a tile map or palettes");
      }
      // Sprites stand on the grid of 16 x 16 below the first line, the fix
      // layer's words on its cells of 8 x 8.
      if (out.kind != PageItem::Kind::Text && out.layer == Layer::Sprite &&
          (out.x % 16 != 0 || out.y < ArtTop || (out.y - ArtTop) % 16 != 0)) {
        refuse(where, "sprites stand on the cells of 16 x 16 from (0, " + std::to_string(ArtTop) + ")");
      }
      if (out.kind != PageItem::Kind::Text && out.layer == Layer::Fix && (out.x % 8 != 0 || out.y % 8 != 0)) {
        refuse(where, "the fix layer's words stand on its cells of 8 x 8");
      }
      page.items.push_back(std::move(out));
    }
    out.pages.push_back(std::move(page));
  }
  return out;
}

}  // namespace

// Packs an entry for the hardware; a fix entry drops its flips and auto-animation, and its second
// word is 0. The sprite's fields are given by position, with the vertical flip before the
// horizontal one, the reverse of their order in MapEntry. Mixing these up would mirror tiles the
// wrong way.
EntryWords entryWords(Layer layer, const MapEntry& e) {
  if (layer == Layer::Fix) return {{fixWord(e.palette, e.tile), 0}, 1};
  return {spriteEntryWords({e.tile, e.palette, e.autoAnimation, e.verticalFlip, e.horizontalFlip}), 2};
}

// The inverse of entryWords. It reads one word for the fix layer and two for sprites, so the
// caller must supply that many.
MapEntry entryOfWords(Layer layer, const std::uint16_t* words) {
  if (layer == Layer::Fix) {
    const FixEntry f = fixEntryOf(words[0]);
    return {f.tile, static_cast<std::uint8_t>(f.palette), false, false, 0};
  }
  const SpriteEntry s = spriteEntryOf(words[0], words[1]);
  return {s.tile, s.palette, s.horizontalFlip, s.verticalFlip, s.autoAnimation};
}

// Gives the index of a cell's first word. The place is not checked, so x and y must lie within the
// map and must not be negative, as the casts would make them huge.
std::size_t tileMapWordOf(const TileMapWords& m, std::int32_t x, std::int32_t y) {
  const auto ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y);
  // Column by column, two words a cell: in a map 14 high, cell (3, 5) starts at 2 * (3 * 14 + 5) =
  // 94.
  if (m.target == Layer::Sprite) return 2 * (ux * static_cast<std::size_t>(m.height) + uy);
  if (m.screensAcross == 0) {
    // In a map 10 wide and 6 high, cell (3, 2) is word 2 * 10 + 3 = 23 by rows, and 3 * 6 + 2 = 20
    // by columns.
    return m.rows ? uy * static_cast<std::size_t>(m.width) + ux : ux * static_cast<std::size_t>(m.height) + uy;
  }
  const std::size_t w = FixScreenWidth, h = FixScreenHeight;
  // Screens are numbered left to right, then down. With two across, cell (w + 1, 2) lies in screen
  // 1, and by columns its word is w * h + h + 2: one full screen, one column, two cells.
  const std::size_t screen = (uy / h) * static_cast<std::size_t>(m.screensAcross) + ux / w;
  return screen * w * h + (m.rows ? (uy % h) * w + ux % w : (ux % w) * h + uy % h);
}

// Writes version 2 whatever version the map was read from, so a map of version 1 that is read and
// written again is brought up to date.
std::string setMapJson(const SetMap& map) {
  std::string out = "{\n  \"version\": 2,\n  \"root\": " + quoted(map.root) + ",\n";
  out += "  \"palettes\": {\"file\": " + quoted(map.palettes) + ", \"count\": " + std::to_string(map.paletteCount);
  if (!map.namedPalettes.empty()) {
    out += ", \"named\": ";
    lines(out, map.namedPalettes, "      ", writeNamedPalette);
  }
  out += "},\n";
  out += "  \"roms\": ";
  lines(out, map.roms, "    ", writeRom);
  // Assets are sorted into one list per layer, keeping their order within it. Both lists are
  // written even when empty, as the reader requires them; the order between assets of different
  // layers is not kept.
  for (const LayerRules& rules : LayerTable) {
    std::vector<AssetMap> assets;
    for (const AssetMap& a : map.assets) {
      if (a.layer == rules.layer) assets.push_back(a);
    }
    out += std::string(",\n  \"") + keysOf(rules.layer).list + "\": ";
    lines(out, assets, "    ", writeAsset);
  }
  if (!map.tileMaps.empty()) {
    out += ",\n  \"tilemaps\": ";
    lines(out, map.tileMaps, "    ", writeTileMap);
  }
  if (map.viewer) {
    out += ",\n  \"viewer\": ";
    writeViewer(out, *map.viewer);
  }
  out += "\n}\n";
  return out;
}

Result<SetMap> parseSetMap(std::string_view source) {
  json doc;
  try {
    doc = json::parse(source);
  } catch (const json::parse_error& e) {
    return Failure{"not JSON (at byte " + std::to_string(e.byte) + ")"};
  } catch (const json::exception&) {
    // A number beyond what a double holds.
    return Failure{"not a map: it holds a number out of range"};
  }
  SetMap map;
  // Refusal is the one exception caught below, so a reader has to check a value's type before it
  // calls get on it; an exception from the JSON library would leave this function.
  try {
    // Tested here although member would do it too, so that the message has a subject instead of an
    // empty path.
    if (!doc.is_object()) refuse("the map", "not an object");
    // A map without a version is one of version 1, and a version above 2 is refused rather than
    // half understood.
    const std::int64_t version = doc.contains("version") ? number(doc, "", "version", 1, 2) : 1;
    map.root = doc.contains("root") ? text(doc, "", "root") : ".";
    const json& palettes = member(doc, "", "palettes");
    map.palettes = text(palettes, "palettes", "file");
    map.paletteCount = static_cast<std::uint32_t>(number(palettes, "palettes", "count", 0, 256));
    if (palettes.contains("named")) {
      const json& named = array(palettes, "palettes", "named");
      for (std::size_t i = 0; i < named.size(); ++i) {
        const std::string path = item("palettes.named", i);
        NamedPalette p;
        p.name = text(named[i], path, "name");
        p.number = static_cast<std::uint32_t>(number(named[i], path, "number", 0, 255));
        const json& variants = array(named[i], path, "variants");
        for (std::size_t v = 0; v < variants.size(); ++v) {
          // Hides the function at inside this loop, as the name path is already taken by the
          // palette.
          const std::string at = item(path + ".variants", v);
          p.variants.push_back({text(variants[v], at, "name"),
                                static_cast<std::uint32_t>(number(variants[v], at, "number", 0, 255))});
        }
        map.namedPalettes.push_back(std::move(p));
      }
    }
    if (version == 1) {
      romsOfVersion1(doc, map);
    } else {
      const json& roms = array(doc, "", "roms");
      for (std::size_t i = 0; i < roms.size(); ++i) map.roms.push_back(rom(roms[i], item("roms", i)));
    }
    // The assets are gathered in the order of LayerTable, not in that of the keys in the text.
    for (const LayerRules& rules : LayerTable) {
      const char* key = keysOf(rules.layer).list;
      const json& assets = array(doc, "", key);
      for (std::size_t i = 0; i < assets.size(); ++i) {
        map.assets.push_back(asset(rules.layer, assets[i], item(key, i)));
      }
    }
    if (doc.contains("tilemaps")) {
      const json& maps = array(doc, "", "tilemaps");
      for (std::size_t i = 0; i < maps.size(); ++i) map.tileMaps.push_back(tileMap(maps[i], item("tilemaps", i)));
    }
    // Must come after the assets and the tile maps, because the pages refer to them by name and
    // are checked against their sizes.
    if (doc.contains("viewer")) map.viewer = viewerLayout(member(doc, "", "viewer"), map);
  } catch (const Refusal& mistake) {
    return Failure{mistake.text};
  }
  return map;
}

// Finds animations by the names of an asset's data: "walk_frames" [0, 1, 2] with "walk_ticks" [6,
// 6, 8] gives "walk" with the steps (0, 6), (1, 6) and (2, 8). The data is free for the game's
// code to use as it likes, so lists that do not pair up are passed over without a message.
std::vector<AssetAnimation> animationsOf(const AssetMap& asset) {
  std::vector<AssetAnimation> out;
  constexpr std::string_view Frames = "_frames", Ticks = "_ticks";
  for (const AssetData& d : asset.data) {
    // A key that is just "_frames" leaves no name and is skipped. A single number is not a list,
    // so it is skipped as well.
    if (d.kind != AssetData::Kind::Numbers || d.key.size() <= Frames.size() || !d.key.ends_with(Frames)) continue;
    const std::string name = d.key.substr(0, d.key.size() - Frames.size());
    const auto ticks = std::find_if(asset.data.begin(), asset.data.end(), [&](const AssetData& t) {
      return t.kind == AssetData::Kind::Numbers && t.key == name + std::string(Ticks);
    });
    // The lengths must agree, because the loop below reads both lists with one index.
    if (ticks == asset.data.end() || ticks->numbers.size() != d.numbers.size() || d.numbers.empty()) continue;
    AssetAnimation animation{name, {}};
    for (std::size_t i = 0; i < d.numbers.size(); ++i) {
      // The sign is tested before the cast, which would turn a negative number into a huge one.
      // One frame the asset does not have drops the whole animation, not just that step.
      if (d.numbers[i] < 0 || static_cast<std::uint64_t>(d.numbers[i]) >= asset.units.size()) {
        animation.steps.clear();
        break;
      }
      // Kept within the range viewerLayout accepts for a step: 0 becomes 1, and 70000 becomes
      // 65535.
      const std::int64_t frames = std::clamp<std::int64_t>(ticks->numbers[i], 1, 0xFFFF);
      animation.steps.push_back({static_cast<std::uint32_t>(d.numbers[i]), static_cast<std::uint32_t>(frames)});
    }
    if (!animation.steps.empty()) out.push_back(std::move(animation));
  }
  return out;
}

}  // namespace kit
