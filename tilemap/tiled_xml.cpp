// Tiled's XML forms: the map (.tmx) and the tileset (.tsx), read with pugixml.
#include <charconv>
#include <cstdint>

#include <pugixml.hpp>

#include "tilemap/tiled.h"

namespace kit {

bool tiledXmlSupported() { return true; }

namespace tiled {

namespace {

std::int64_t whole(const pugi::xml_node& node, const char* key, std::int64_t otherwise) {
  const pugi::xml_attribute a = node.attribute(key);
  if (!a) return otherwise;
  const std::string v = a.value();
  std::int64_t out = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (error != std::errc() || end != v.data() + v.size()) {
    throw Refusal{std::string(node.name()) + " " + key + " '" + v + "': not a whole number"};
  }
  return out;
}

std::string text(const pugi::xml_node& node, const char* key) { return node.attribute(key).value(); }

pugi::xml_document parsed(std::string_view source, const char* what) {
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_buffer(source.data(), source.size());
  if (!result) {
    throw Refusal{std::string("not XML (") + result.description() + " at byte " + std::to_string(result.offset) + ")"};
  }
  if (!doc.child(what)) throw Refusal{std::string("no <") + what + "> in it"};
  return doc;
}

TiledTileset tileset(const pugi::xml_node& t, const std::string& where) {
  TiledTileset out;
  out.name = text(t, "name");
  out.tileWidth = side(whole(t, "tilewidth", 0), 1, 4096, where + "tilewidth");
  out.tileHeight = side(whole(t, "tileheight", 0), 1, 4096, where + "tileheight");
  out.margin = side(whole(t, "margin", 0), 0, 65535, where + "margin");
  out.spacing = side(whole(t, "spacing", 0), 0, 65535, where + "spacing");
  out.columns = side(whole(t, "columns", 0), 0, 65535, where + "columns");
  out.tileCount = side(whole(t, "tilecount", 0), 0, 1 << 24, where + "tilecount");
  if (const pugi::xml_node image = t.child("image")) {
    out.image = text(image, "source");
    const std::string trans = text(image, "trans");
    if (!trans.empty()) {
      out.transparent = colourOf(trans);
      if (!out.transparent) throw Refusal{where + "trans '" + trans + "': not a colour"};
    }
  }
  return out;
}

// The cells of a <data> or <chunk>: encoded text, or one <tile> a cell.
std::vector<std::uint32_t> cells(const pugi::xml_node& holder, const pugi::xml_node& data, std::int64_t count,
                                 const std::string& layer) {
  const std::string encoding = text(data, "encoding");
  if (!encoding.empty()) return cellsOf(encoding, text(data, "compression"), holder.child_value(), count, layer);
  std::vector<std::uint32_t> out;
  for (const pugi::xml_node tile : holder.children("tile")) {
    if (std::ssize(out) == count) throw Refusal{"layer '" + layer + "': its data holds more cells than the layer"};
    const std::int64_t gid = whole(tile, "gid", 0);
    if (gid < 0 || gid > UINT32_MAX) throw Refusal{"layer '" + layer + "': a tile id out of range"};
    out.push_back(static_cast<std::uint32_t>(gid));
  }
  if (std::ssize(out) != count) {
    throw Refusal{"layer '" + layer + "': its data holds " + std::to_string(out.size()) + " cells, the layer " +
                  std::to_string(count)};
  }
  return out;
}

TiledObject object(const pugi::xml_node& o) {
  TiledObject out;
  out.name = text(o, "name");
  out.type = text(o, "class");
  if (out.type.empty()) out.type = text(o, "type");
  out.x = o.attribute("x").as_double();
  out.y = o.attribute("y").as_double();
  out.width = o.attribute("width").as_double();
  out.height = o.attribute("height").as_double();
  out.tile = static_cast<bool>(o.attribute("gid"));
  for (const pugi::xml_node p : o.child("properties").children("property")) {
    const std::string type = text(p, "type");
    TiledProperty property;
    property.name = text(p, "name");
    if (type == "int") {
      property.number = whole(p, "value", 0);
    } else if (type == "string" || type.empty()) {
      property.text = true;
      // A text of several lines is the element's own text.
      property.value = p.attribute("value") ? text(p, "value") : p.child_value();
    } else {
      continue;
    }
    out.properties.push_back(std::move(property));
  }
  return out;
}

void layers(const pugi::xml_node& parent, const std::string& prefix, TiledMap& map, const TiledFiles& files,
            int depth) {
  if (depth > 64) throw Refusal{"groups nested more than 64 deep"};
  for (const pugi::xml_node node : parent.children()) {
    const std::string kind = node.name();
    const std::string name = prefix + text(node, "name");
    const std::string where = "layer '" + name + "': ";
    if (kind == "tileset" && depth == 0) {
      const std::int64_t first = whole(node, "firstgid", 1);
      const auto firstGid = static_cast<std::uint32_t>(side(first, 1, TiledGidBits, "a tileset's firstgid"));
      const std::string source = text(node, "source");
      if (!source.empty()) {
        map.tilesets.push_back(externalTileset(source, firstGid, files));
      } else {
        TiledTileset t = tileset(node, "tileset '" + text(node, "name") + "': ");
        t.firstGid = firstGid;
        map.tilesets.push_back(std::move(t));
      }
    } else if (kind == "group") {
      layers(node, name + "/", map, files, depth + 1);
    } else if (kind == "layer") {
      TiledLayer layer;
      layer.name = name;
      const pugi::xml_node data = node.child("data");
      if (data.child("chunk")) {
        std::vector<Chunk> chunks;
        for (const pugi::xml_node c : data.children("chunk")) {
          Chunk chunk;
          chunk.x = side(whole(c, "x", 0), -MostTiledSide, MostTiledSide, where + "a chunk's x");
          chunk.y = side(whole(c, "y", 0), -MostTiledSide, MostTiledSide, where + "a chunk's y");
          chunk.width = side(whole(c, "width", 0), 1, 1024, where + "a chunk's width");
          chunk.height = side(whole(c, "height", 0), 1, 1024, where + "a chunk's height");
          chunk.cells = cells(c, data, std::int64_t{chunk.width} * chunk.height, name);
          chunks.push_back(std::move(chunk));
        }
        layOutChunks(layer, chunks);
      } else {
        layer.width = side(whole(node, "width", 0), 0, MostTiledSide, where + "width");
        layer.height = side(whole(node, "height", 0), 0, MostTiledSide, where + "height");
        const std::int64_t count = std::int64_t{layer.width} * layer.height;
        if (count > MostTiledCells) throw Refusal{where + "more cells than the kit reads"};
        layer.cells = cells(data, data, count, name);
      }
      map.layers.push_back(std::move(layer));
    } else if (kind == "objectgroup") {
      TiledLayer layer;
      layer.kind = TiledLayer::Kind::Objects;
      layer.name = name;
      for (const pugi::xml_node o : node.children("object")) layer.objects.push_back(object(o));
      map.layers.push_back(std::move(layer));
    } else if (kind == "imagelayer") {
      TiledLayer layer;
      layer.kind = TiledLayer::Kind::Image;
      layer.name = name;
      map.layers.push_back(std::move(layer));
    }
  }
}

}  // namespace

TiledTileset parseXmlTileset(std::string_view source) {
  const pugi::xml_document doc = parsed(source, "tileset");
  return tileset(doc.child("tileset"), "");
}

TiledMap parseXmlMap(std::string_view source, const TiledFiles& files) {
  const pugi::xml_document doc = parsed(source, "map");
  const pugi::xml_node m = doc.child("map");
  TiledMap map;
  map.orientation = text(m, "orientation");
  checkOrientation(map.orientation);
  map.infinite = whole(m, "infinite", 0) != 0;
  map.width = side(whole(m, "width", 0), 0, MostTiledSide, "width");
  map.height = side(whole(m, "height", 0), 0, MostTiledSide, "height");
  map.tileWidth = side(whole(m, "tilewidth", 0), 1, 4096, "tilewidth");
  map.tileHeight = side(whole(m, "tileheight", 0), 1, 4096, "tileheight");
  layers(m, "", map, files, 0);
  checkMap(map);
  return map;
}

}  // namespace tiled

}  // namespace kit
