// Tiled's JSON forms: the map (.tmj) and the tileset (.tsj).
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "tilemap/tiled.h"

namespace kit::tiled {

namespace {

using json = nlohmann::json;

// The reference points into the document and is good only as long as that lives. The key is tested
// first because operator[] on a const object must not be given a missing one.
const json& member(const json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) throw Refusal{where + key + ": missing"};
  return object[key];
}

// `otherwise` stands for an absent key only; a value of the wrong type is refused. Callers whose
// key is required pass a number that the later range check rejects, such as 0 for a tile width
// that must be at least 1.
std::int64_t whole(const json& object, const char* key, const std::string& where, std::int64_t otherwise) {
  if (!object.is_object() || !object.contains(key)) return otherwise;
  const json& v = object[key];
  // The library keeps non-negative numbers as unsigned 64 bits and also counts them as integers,
  // so without this test a number above INT64_MAX would turn negative below.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    throw Refusal{where + key + ": too large"};
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  // A whole number Tiled wrote as 2.0; one beyond 64 bits (or not a number
  // at all) is refused before it is converted.
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The upper bound is 2 to the 63rd, which a double holds exactly but an int64 does not, hence
    // the strict comparison. Written as a negation so that NaN fails as well.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) throw Refusal{where + key + ": too large"};
    // 2.0 passes as 2, while 2.5 falls through to the refusal.
    if (d == std::trunc(d)) return static_cast<std::int64_t>(d);
  }
  throw Refusal{where + key + ": not a whole number"};
}

// Positions and sizes of objects may have fractions, so they skip whole's check; an absent one
// counts as 0.
double real(const json& object, const char* key, const std::string& where) {
  if (!object.contains(key)) return 0;
  const json& v = object[key];
  if (!v.is_number()) throw Refusal{where + key + ": not a number"};
  return v.get<double>();
}

// An absent key gives an empty text, which callers take as not given. A key that is present but
// null is refused, as null is not a string.
std::string text(const json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) return {};
  const json& v = object[key];
  if (!v.is_string()) throw Refusal{where + key + ": not a text"};
  return v.get<std::string>();
}

// `holder` is a layer, or an object put together for a chunk, with the data and its encoding side
// by side. The result has exactly `count` cells.
std::vector<std::uint32_t> cells(const json& holder, std::int64_t count, const std::string& layer) {
  // Charged before the data is looked at, so nothing is allocated for cells beyond the map's
  // budget.
  takeCells(count, layer);
  const json& data = member(holder, "data", "layer '" + layer + "': ");
  // A string is encoded data for cellsOf to unpack; a plain list of numbers is read right here.
  if (data.is_string()) {
    return cellsOf(text(holder, "encoding", layer), text(holder, "compression", layer), data.get<std::string>(),
                   count, layer);
  }
  if (!data.is_array()) throw Refusal{"layer '" + layer + "': data: not a list of tile ids"};
  if (std::ssize(data) != count) {
    throw Refusal{"layer '" + layer + "': its data holds " + std::to_string(data.size()) + " cells, the layer " +
                  std::to_string(count)};
  }
  std::vector<std::uint32_t> out;
  out.reserve(data.size());
  for (const json& gid : data) {
    // The parser stores negative numbers as signed and fractions as floats, so both fail the first
    // test. Flags in the high bits are fine, up to UINT32_MAX.
    if (!gid.is_number_unsigned() || gid.get<std::uint64_t>() > UINT32_MAX) {
      throw Refusal{"layer '" + layer + "': data: holds what is not a tile id"};
    }
    out.push_back(gid.get<std::uint32_t>());
  }
  return out;
}

TiledObject object(const json& o, const std::string& where) {
  TiledObject out;
  out.name = text(o, "name", where);
  out.type = text(o, "class", where);
  // The older key is used when "class" is absent or empty.
  if (out.type.empty()) out.type = text(o, "type", where);
  out.x = real(o, "x", where);
  out.y = real(o, "y", where);
  out.width = real(o, "width", where);
  out.height = real(o, "height", where);
  // Having the key is enough; the id itself is not kept.
  out.tile = o.contains("gid");
  if (o.contains("properties")) {
    const json& properties = o["properties"];
    if (!properties.is_array()) throw Refusal{where + "properties: not a list"};
    for (const json& p : properties) {
      const std::string type = text(p, "type", where);
      TiledProperty property;
      property.name = text(p, "name", where);
      if (type == "int") {
        // The property's name joins the prefix, so a bad value reads "layer 'a': hp: value: not a
        // whole number". This is why the name is read before the type is looked at.
        property.number = whole(p, "value", where + property.name + ": ", 0);
      } else if (type == "string" || type.empty()) {
        property.text = true;
        property.value = text(p, "value", where);
      } else {
        continue;  // floats, colours, files, objects and booleans are not passed on
      }
      out.properties.push_back(std::move(property));
    }
  }
  return out;
}

// Walks groups depth first and appends to one flat list, so the layers stay in drawing order. A
// group adds no layer of its own, only its name: "b" within "a" becomes "a/b".
void layers(const json& list, const std::string& prefix, TiledMap& map, int depth) {
  if (!list.is_array()) throw Refusal{"layers: not a list"};
  // Bounds the recursion, and so the stack. The outermost list has depth 0, so 64 nested groups
  // pass and a 65th is refused.
  if (depth > 64) throw Refusal{"groups nested more than 64 deep"};
  for (const json& l : list) {
    const std::string type = text(l, "type", "layer: ");
    const std::string name = prefix + text(l, "name", "layer: ");
    const std::string where = "layer '" + name + "': ";
    if (type == "group") {
      layers(member(l, "layers", where), name + "/", map, depth + 1);
      continue;
    }
    TiledLayer layer;
    layer.name = name;
    if (type == "tilelayer") {
      // The presence of chunks decides, not the map's "infinite" flag.
      if (l.contains("chunks")) {
        std::vector<Chunk> chunks;
        for (const json& c : member(l, "chunks", where)) {
          Chunk chunk;
          // Chunks may lie left of or above the origin, hence the negative bound.
          chunk.x = side(whole(c, "x", where, 0), -MostTiledSide, MostTiledSide, where + "a chunk's x");
          chunk.y = side(whole(c, "y", where, 0), -MostTiledSide, MostTiledSide, where + "a chunk's y");
          // Unlike a position, a size must be there: a missing one counts as 0 and fails the
          // minimum of 1.
          chunk.width = side(whole(c, "width", where, 0), 1, 1024, where + "a chunk's width");
          chunk.height = side(whole(c, "height", where, 0), 1, 1024, where + "a chunk's height");
          // A chunk's data is encoded as its layer says.
          json holder = json::object();
          // cells expects the data and its encoding in one object, but a chunk carries only the
          // data, so the two are joined here.
          holder["data"] = member(c, "data", where);
          holder["encoding"] = text(l, "encoding", where);
          holder["compression"] = text(l, "compression", where);
          // Each chunk draws on the map's budget by itself, at most 1024 x 1024 cells at a time.
          chunk.cells = cells(holder, std::int64_t{chunk.width} * chunk.height, name);
          chunks.push_back(std::move(chunk));
        }
        // Runs once all chunks are read, since the layer's position and size follow from their
        // outermost edges.
        layOutChunks(layer, chunks);
      } else {
        layer.width = side(whole(l, "width", where, 0), 0, MostTiledSide, where + "width");
        layer.height = side(whole(l, "height", where, 0), 0, MostTiledSide, where + "height");
        // Multiplied in 64 bits: two sides of 65536 make 4294967296, which 32 bits cannot hold.
        const std::int64_t count = std::int64_t{layer.width} * layer.height;
        if (count > MostTiledCells) throw Refusal{where + "more cells than the kit reads"};
        layer.cells = cells(l, count, name);
      }
    } else if (type == "objectgroup") {
      layer.kind = TiledLayer::Kind::Objects;
      for (const json& o : member(l, "objects", where)) layer.objects.push_back(object(o, where));
    } else if (type == "imagelayer") {
      // Only the name and the kind are kept, which holds its place in the drawing order.
      layer.kind = TiledLayer::Kind::Image;
    } else {
      throw Refusal{where + "unknown type '" + type + "'"};
    }
    map.layers.push_back(std::move(layer));
  }
}

// Reads embedded tilesets and those in files of their own alike. The first id and the source file
// are left at their defaults, for the caller to fill in.
TiledTileset tileset(const json& t, const std::string& where) {
  TiledTileset out;
  out.name = text(t, "name", where);
  out.image = text(t, "image", where);
  // The tile size is required, since the default of 0 fails the minimum of 1; margin, spacing,
  // columns and tile count may be left out and are then 0.
  out.tileWidth = side(whole(t, "tilewidth", where, 0), 1, 4096, where + "tilewidth");
  out.tileHeight = side(whole(t, "tileheight", where, 0), 1, 4096, where + "tileheight");
  out.margin = side(whole(t, "margin", where, 0), 0, 65535, where + "margin");
  out.spacing = side(whole(t, "spacing", where, 0), 0, 65535, where + "spacing");
  out.columns = side(whole(t, "columns", where, 0), 0, 65535, where + "columns");
  // Has to be read before the tiles below, because addAnimation checks their ids against it.
  out.tileCount = side(whole(t, "tilecount", where, 0), 0, 1 << 24, where + "tilecount");
  if (t.contains("tiles")) {
    const json& tiles = t["tiles"];
    if (!tiles.is_array()) throw Refusal{where + "tiles: not a list"};
    for (const json& tile : tiles) {
      // Tiles are also listed for other reasons, so one without an animation is skipped.
      if (!tile.is_object() || !tile.contains("animation")) continue;
      const json& animation = tile["animation"];
      if (!animation.is_array()) throw Refusal{where + "animation: not a list"};
      std::vector<std::pair<std::int64_t, std::int64_t>> frames;
      // A frame without a tile becomes -1, which addAnimation refuses; one without a duration
      // lasts 0 ms, which it accepts.
      for (const json& f : animation) frames.emplace_back(whole(f, "tileid", where, -1), whole(f, "duration", where, 0));
      addAnimation(out, whole(tile, "id", where, -1), frames, where);
    }
  }
  const std::string trans = text(t, "transparentcolor", where);
  if (!trans.empty()) {
    out.transparent = colourOf(trans);
    // An absent colour is fine, but one that is given and unreadable is refused instead of being
    // taken for none.
    if (!out.transparent) throw Refusal{where + "transparentcolor: not a colour"};
  }
  return out;
}

json parsed(std::string_view text) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    throw Refusal{"not JSON (" + std::string(e.what()) + ")"};
  }
}


TiledMap jsonMap(const json& doc, const TiledFiles& files) {
  if (!doc.is_object()) throw Refusal{"not a Tiled map"};
  TiledMap map;
  map.orientation = text(doc, "orientation", "");
  // Comes before sizes, tilesets and layers, so a map of another orientation is refused for that,
  // and before any tileset file is opened.
  checkOrientation(map.orientation);
  // Throws the library's type error when the value is there but not a boolean; parseJsonMap turns
  // that into a Refusal.
  map.infinite = doc.value("infinite", false);
  map.width = side(whole(doc, "width", "", 0), 0, MostTiledSide, "width");
  map.height = side(whole(doc, "height", "", 0), 0, MostTiledSide, "height");
  map.tileWidth = side(whole(doc, "tilewidth", "", 0), 1, 4096, "tilewidth");
  map.tileHeight = side(whole(doc, "tileheight", "", 0), 1, 4096, "tileheight");
  if (doc.contains("tilesets")) {
    for (const json& t : doc["tilesets"]) {
      const std::int64_t first = whole(t, "firstgid", "tileset: ", 1);
      // The upper bound keeps first ids clear of the flag bits. It fits a signed 32-bit number, so
      // side can return it before the cast to unsigned.
      const std::uint32_t firstGid = static_cast<std::uint32_t>(side(first, 1, TiledGidBits, "a tileset's firstgid"));
      const std::string source = text(t, "source", "tileset: ");
      // An entry with a source only points to a file; one without holds the whole tileset itself.
      if (!source.empty()) {
        map.tilesets.push_back(externalTileset(source, firstGid, files));
      } else {
        TiledTileset embedded = tileset(t, "tileset '" + text(t, "name", "tileset: ") + "': ");
        embedded.firstGid = firstGid;
        map.tilesets.push_back(std::move(embedded));
      }
    }
  }
  layers(member(doc, "layers", ""), "", map, 0);
  // Comes last because it checks the texts of all tilesets and layers gathered above, and sorts
  // the tilesets.
  checkMap(map);
  return map;
}

}  // namespace

TiledTileset parseJsonTileset(std::string_view text) {
  try {
    return tileset(parsed(text), "");
  } catch (const json::exception& e) {
    throw Refusal{std::string("not a tileset as Tiled writes it (") + e.what() + ")"};
  }
}

TiledMap parseJsonMap(std::string_view source, const TiledFiles& files) {
  try {
    return jsonMap(parsed(source), files);
  } catch (const json::exception& e) {
    throw Refusal{std::string("not a map as Tiled writes it (") + e.what() + ")"};
  }
}

}  // namespace kit::tiled
