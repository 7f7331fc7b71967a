/*
 * Turns a GraphicsMap into JSON text and reads such text back. The writing half appends to one
 * string by hand, which keeps each frame or cell on a line of its own; the JSON library is used
 * there only to quote strings. The reading half parses the whole text first, then fills a
 * GraphicsMap field by field. Its helpers throw on a wrong type, a missing key or a number out of
 * range, and parseGraphicsMap turns those exceptions into a Failure. A key renamed in one half
 * must be renamed in the other.
 */
#include "convert/graphics_map.h"

#include <nlohmann/json.hpp>

namespace kit {

namespace {

using nlohmann::json;

// The library adds the quotes and the escapes, so one backslash in a path comes out as two. dump
// throws on text that is not UTF-8 and the writers here do not catch it, so the map's strings must
// be UTF-8.
std::string quoted(const std::string& text) { return json(text).dump(); }

// Puts the items on one line; an empty vector gives []. `write` receives only the item and appends
// to the same `out` through its capture, which lets one list be nested in another.
template <typename Item, typename Write>
void list(std::string& out, const std::vector<Item>& items, Write write) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    write(items[i]);
  }
  out += ']';
}

// Two strips, the first of two pairs and the second of one, come out as [[[1, 2], [3, 4]], [[5,
// 6]]]. The "phases" key is left out when there are none, and the parser reads its absence as an
// empty list.
void writeFrame(std::string& out, const SpriteFrameMap& frame) {
  out += "{\"x\": " + std::to_string(frame.x) + ", \"y\": " + std::to_string(frame.y);
  if (!frame.phases.empty()) {
    out += ", \"phases\": ";
    list(out, frame.phases, [&](const std::array<std::int32_t, 2>& at) {
      out += '[' + std::to_string(at[0]) + ", " + std::to_string(at[1]) + ']';
    });
  }
  out += ", \"strips\": ";
  list(out, frame.strips, [&](const std::vector<WordPair>& strip) {
    list(out, strip, [&](const WordPair& pair) {
      out += '[' + std::to_string(pair[0]) + ", " + std::to_string(pair[1]) + ']';
    });
  });
  out += '}';
}

void writeCell(std::string& out, const FixCellMap& cell) {
  out += "{\"x\": " + std::to_string(cell.x) + ", \"y\": " + std::to_string(cell.y) + ", \"words\": ";
  list(out, cell.words, [&](const std::vector<std::uint16_t>& row) {
    list(out, row, [&](std::uint16_t word) { out += std::to_string(word); });
  });
  out += '}';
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
    // Appends the indent less two characters, so `indent` must hold at least two. Frames at six
    // spaces close at four, in line with the sprite they belong to.
    out.append(indent, 0, indent.size() - 2);
  }
  out += ']';
}

void writeSprite(std::string& out, const SpriteAssetMap& a) {
  out += "{\"name\": " + quoted(a.name) + ", \"picture\": " + quoted(a.picture) +
         ", \"frame_width\": " + std::to_string(a.frameWidth) + ", \"frame_height\": " + std::to_string(a.frameHeight) +
         ", \"autoanim\": " + std::to_string(a.autoAnimation) + ", \"frames\": ";
  lines(out, a.frames, "      ", writeFrame);
  out += '}';
}

void writeFix(std::string& out, const FixAssetMap& a) {
  out += "{\"name\": " + quoted(a.name) + ", \"picture\": " + quoted(a.picture) +
         ", \"cell_width\": " + std::to_string(a.cellWidth) + ", \"cell_height\": " + std::to_string(a.cellHeight) +
         ", \"cells\": ";
  lines(out, a.cells, "      ", writeCell);
  out += '}';
}

// A whole number from 0 to `most`; `what` names it in the refusal.
template <typename T>
T whole(const json& v, const std::string& what, std::uint64_t most) {
  // The order of the tests matters. A string or 3.0 fails the first, before any conversion; -1 is
  // caught while read as signed, since as unsigned it would be a huge number. The limit itself is
  // allowed: with `most` 65535, 65535 passes and 65536 is refused.
  if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::uint64_t>() > most) {
    throw std::out_of_range(what + " is not a whole number from 0 to " + std::to_string(most));
  }
  // The cast keeps the value only while `most` fits in T, so a new caller has to choose the two
  // together.
  return static_cast<T>(v.get<std::uint64_t>());
}

// A missing key throws the library's own exception from `at`; a bad value throws out_of_range with
// the key in the message, as in: 'count' is not a whole number from 0 to 256.
template <typename T>
T number(const json& object, const char* key, std::uint64_t most) {
  return whole<T>(object.at(key), std::string("'") + key + "'", most);
}

std::uint16_t word(const json& v) { return whole<std::uint16_t>(v, "a word", 0xFFFF); }

// Bounds places as well as sizes, and is itself an accepted value.
constexpr std::int32_t Side = 1 << 16;  // larger than any picture the kit reads

}  // namespace

std::string graphicsMapJson(const GraphicsMap& map) {
  std::string out = "{\n  \"root\": " + quoted(map.root) + ",\n";
  out += "  \"palettes\": {\"file\": " + quoted(map.palettes) + ", \"count\": " + std::to_string(map.paletteCount) +
         "},\n";
  out += "  \"sprite_rom\": {\"c1\": " + quoted(map.c1) + ", \"c2\": " + quoted(map.c2) +
         ", \"image_bytes\": " + std::to_string(map.imageBytes) + ", \"tiles\": " + std::to_string(map.spriteTiles) +
         "},\n";
  out += "  \"fix_rom\": {\"s1\": " + quoted(map.s1) + ", \"tiles\": " + std::to_string(map.fixTiles) + "},\n";
  out += "  \"sprites\": ";
  lines(out, map.sprites, "    ", writeSprite);
  out += ",\n  \"fixes\": ";
  lines(out, map.fixes, "    ", writeFix);
  out += "\n}\n";
  return out;
}

Result<GraphicsMap> parseGraphicsMap(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value instead of a throw, which
  // matters because this call stands outside the try block.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Failure{"not JSON"};
  GraphicsMap map;
  try {
    // The one top-level key that may be absent. A document that is valid JSON but not an object,
    // such as [1], throws here and is refused below.
    map.root = doc.value("root", std::string("."));
    map.palettes = doc.at("palettes").at("file").get<std::string>();
    map.paletteCount = number<std::uint32_t>(doc.at("palettes"), "count", 256);
    const json& sprite = doc.at("sprite_rom");
    map.c1 = sprite.at("c1").get<std::string>();
    map.c2 = sprite.at("c2").get<std::string>();
    map.imageBytes = number<std::uint64_t>(sprite, "image_bytes", std::uint64_t{1} << 26);
    map.spriteTiles = number<std::uint32_t>(sprite, "tiles", std::uint32_t{1} << 20);
    map.s1 = doc.at("fix_rom").at("s1").get<std::string>();
    map.fixTiles = number<std::uint32_t>(doc.at("fix_rom"), "tiles", 4096);
    for (const json& a : doc.at("sprites")) {
      SpriteAssetMap asset;
      asset.name = a.at("name").get<std::string>();
      asset.picture = a.at("picture").get<std::string>();
      asset.frameWidth = number<std::int32_t>(a, "frame_width", Side);
      asset.frameHeight = number<std::int32_t>(a, "frame_height", Side);
      asset.autoAnimation = number<int>(a, "autoanim", 8);
      for (const json& f : a.at("frames")) {
        SpriteFrameMap frame;
        frame.x = number<std::int32_t>(f, "x", Side);
        frame.y = number<std::int32_t>(f, "y", Side);
        if (f.contains("phases")) {
          for (const json& p : f.at("phases")) {
            if (!p.is_array() || p.size() != 2) throw std::out_of_range("a phase is not [x, y]");
            frame.phases.push_back({whole<std::int32_t>(p[0], "a phase's x", Side),
                                    whole<std::int32_t>(p[1], "a phase's y", Side)});
          }
        }
        for (const json& s : f.at("strips")) {
          std::vector<WordPair> strip;
          for (const json& pair : s) {
            if (!pair.is_array() || pair.size() != 2) throw std::out_of_range("a strip entry is not [word, word]");
            strip.push_back({word(pair[0]), word(pair[1])});
          }
          frame.strips.push_back(std::move(strip));
        }
        asset.frames.push_back(std::move(frame));
      }
      map.sprites.push_back(std::move(asset));
    }
    for (const json& a : doc.at("fixes")) {
      FixAssetMap asset;
      asset.name = a.at("name").get<std::string>();
      asset.picture = a.at("picture").get<std::string>();
      asset.cellWidth = number<std::int32_t>(a, "cell_width", Side);
      asset.cellHeight = number<std::int32_t>(a, "cell_height", Side);
      for (const json& c : a.at("cells")) {
        FixCellMap cell;
        cell.x = number<std::int32_t>(c, "x", Side);
        cell.y = number<std::int32_t>(c, "y", Side);
        for (const json& row : c.at("words")) {
          std::vector<std::uint16_t> words;
          for (const json& w : row) words.push_back(word(w));
          cell.words.push_back(std::move(words));
        }
        asset.cells.push_back(std::move(cell));
      }
      map.fixes.push_back(std::move(asset));
    }
  } catch (const json::exception& e) {
    // Both handlers are needed: json::exception does not derive from std::out_of_range, which the
    // range and shape checks throw.
    return Failure{std::string("not a graphics map: ") + e.what()};
  } catch (const std::out_of_range& e) {
    return Failure{std::string("not a graphics map: ") + e.what()};
  }
  return map;
}

}  // namespace kit
