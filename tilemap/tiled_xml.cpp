// Tiled's XML forms: the map (.tmx) and the tileset (.tsx), from the tree of
// whichever XML reader the build has.
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "tilemap/tiled.h"
#include "tilemap/xml_tree.h"

namespace kit {

bool tiledXmlSupported() { return true; }

namespace tiled {

namespace {

// A missing attribute gives `otherwise`, but one that is there must be a whole decimal number from
// its first character to its last: "12px", " 12", "+12", an empty value and a number beyond 64
// bits are refused, not read in part.
std::int64_t whole(const XmlElement& node, const char* key, std::int64_t otherwise) {
  const std::string* a = node.attribute(key);
  if (a == nullptr) return otherwise;
  const std::string& v = *a;
  std::int64_t out = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (error != std::errc() || end != v.data() + v.size()) {
    throw Refusal{node.name + " " + key + " '" + v + "': not a whole number"};
  }
  return out;
}

// A missing attribute and an empty one come out alike, so callers test the result with empty().
std::string text(const XmlElement& node, const char* key) {
  const std::string* a = node.attribute(key);
  return a == nullptr ? std::string() : *a;
}

// A number of pixels, as Tiled writes them (0 where there is none).
double real(const XmlElement& node, const char* key) {
  // Unlike whole(), this refuses nothing: strtod reads as far as the text is a number, and gives 0
  // where there is none at the start.
  const std::string* a = node.attribute(key);
  return a == nullptr ? 0.0 : std::strtod(a->c_str(), nullptr);
}

// Every child element of that name.
std::vector<const XmlElement*> all(const XmlElement* node, const char* name) {
  // The pointers lead into the node's own children, so the tree must outlive the list. A null node
  // gives an empty list, which lets callers pass the result of child() unchecked.
  std::vector<const XmlElement*> out;
  if (node == nullptr) return out;
  for (const XmlElement& c : node->children) {
    if (c.name == name) out.push_back(&c);
  }
  return out;
}

XmlElement parsed(std::string_view source, const char* what) {
  Result<XmlElement> doc = parseXmlTree(source);
  if (!doc) throw Refusal{"not XML (" + doc.reason() + ")"};
  // The top element's name tells a map from a tileset, so a .tsx handed in as a map stops here and
  // not at some missing attribute.
  if (doc->name != what) throw Refusal{std::string("no <") + what + "> in it"};
  return std::move(*doc);
}

// `where` opens the text of a refusal: empty for a tileset read by itself, "tileset 'name': " for
// one inside a map. firstGid is not set here, as it belongs to the map that uses the tileset.
TiledTileset tileset(const XmlElement& t, const std::string& where) {
  TiledTileset out;
  out.name = text(t, "name");
  // A missing size reads as 0, which is outside the range of 1 to 4096 handed to side(). The
  // ranges of margin, spacing, columns and tilecount start at 0, so those may be left out.
  out.tileWidth = side(whole(t, "tilewidth", 0), 1, 4096, where + "tilewidth");
  out.tileHeight = side(whole(t, "tileheight", 0), 1, 4096, where + "tileheight");
  out.margin = side(whole(t, "margin", 0), 0, 65535, where + "margin");
  out.spacing = side(whole(t, "spacing", 0), 0, 65535, where + "spacing");
  out.columns = side(whole(t, "columns", 0), 0, 65535, where + "columns");
  out.tileCount = side(whole(t, "tilecount", 0), 0, 1 << 24, where + "tilecount");
  for (const XmlElement* tile : all(&t, "tile")) {
    std::vector<std::pair<std::int64_t, std::int64_t>> frames;
    for (const XmlElement* f : all(tile->child("animation"), "frame")) {
      // Tile 0 is a real tile, so a missing id is passed on as -1 to keep the two apart.
      frames.emplace_back(whole(*f, "tileid", -1), whole(*f, "duration", 0));
    }
    addAnimation(out, whole(*tile, "id", -1), frames, where);
  }
  if (const XmlElement* image = t.child("image")) {
    out.image = text(*image, "source");
    const std::string trans = text(*image, "trans");
    // Without a trans attribute the tileset keeps no transparent colour; one that is written but
    // cannot be read is refused, not ignored.
    if (!trans.empty()) {
      out.transparent = colourOf(trans);
      if (!out.transparent) throw Refusal{where + "trans '" + trans + "': not a colour"};
    }
  }
  return out;
}

// The cells of a <data> or <chunk>: encoded text, or one <tile> a cell.
std::vector<std::uint32_t> cells(const XmlElement& holder, const XmlElement& data, std::int64_t count,
                                 const std::string& layer) {
  takeCells(count, layer);
  // Encoding and compression are attributes of <data>, while the text or tiles of an infinite map
  // sit in each <chunk>. That is why both elements are passed; for a plain layer they are the same
  // one.
  const std::string encoding = text(data, "encoding");
  if (!encoding.empty()) return cellsOf(encoding, text(data, "compression"), holder.text, count, layer);
  std::vector<std::uint32_t> out;
  for (const XmlElement* tile : all(&holder, "tile")) {
    // Tested before the push, so the list cannot grow past `count` however many tiles the document
    // holds.
    if (std::ssize(out) == count) throw Refusal{"layer '" + layer + "': its data holds more cells than the layer"};
    const std::int64_t gid = whole(*tile, "gid", 0);
    // All 32 bits are let through, because Tiled keeps a cell's flip flags in the top bits of the
    // id. A tile without a gid is 0, an empty cell.
    if (gid < 0 || gid > UINT32_MAX) throw Refusal{"layer '" + layer + "': a tile id out of range"};
    out.push_back(static_cast<std::uint32_t>(gid));
  }
  if (std::ssize(out) != count) {
    throw Refusal{"layer '" + layer + "': its data holds " + std::to_string(out.size()) + " cells, the layer " +
                  std::to_string(count)};
  }
  return out;
}

TiledObject object(const XmlElement& o) {
  TiledObject out;
  out.name = text(o, "name");
  out.type = text(o, "class");
  // Tiled files carry this under either name; "type" is used where "class" is missing or empty.
  if (out.type.empty()) out.type = text(o, "type");
  out.x = real(o, "x");
  out.y = real(o, "y");
  out.width = real(o, "width");
  out.height = real(o, "height");
  // Only the presence of a gid counts here; the number itself is not kept.
  out.tile = o.attribute("gid") != nullptr;
  for (const XmlElement* p : all(o.child("properties"), "property")) {
    const std::string type = text(*p, "type");
    TiledProperty property;
    property.name = text(*p, "name");
    if (type == "int") {
      property.number = whole(*p, "value", 0);
    } else if (type == "string" || type.empty()) {
      property.text = true;
      // A text of several lines is the element's own text.
      property.value = p->attribute("value") != nullptr ? text(*p, "value") : p->text;
    } else {
      // Properties of other types, such as bool or float, are dropped, so the list holds whole
      // numbers and texts only. A property with no type is a text.
      continue;
    }
    out.properties.push_back(std::move(property));
  }
  return out;
}

// Walks the children in document order and appends to `map`, so layers keep their drawing order. A
// group adds no layer of its own but lends its name: "walls" inside the group "house" becomes
// "house/walls". Elements of other names are passed over.
void layers(const XmlElement& parent, const std::string& prefix, TiledMap& map, const TiledFiles& files,
            int depth) {
  // Bounds the recursion. The map itself is depth 0, so 64 nested groups are read and a 65th is
  // refused.
  if (depth > 64) throw Refusal{"groups nested more than 64 deep"};
  for (const XmlElement& node : parent.children) {
    const std::string& kind = node.name;
    const std::string name = prefix + text(node, "name");
    const std::string where = "layer '" + name + "': ";
    if (kind == "tileset" && depth == 0) {
      const std::int64_t first = whole(node, "firstgid", 1);
      // The range is applied to the 64-bit value, before the cast could cut it down to a
      // valid-looking 32-bit one.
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
      // Stands in for a missing <data>: it has no chunks, encoding, text or tiles, so such a layer
      // yields no cells, which fits only a layer of no cells.
      static const XmlElement none;
      const XmlElement* found = node.child("data");
      const XmlElement& data = found != nullptr ? *found : none;
      // The chunks themselves decide how the layer is read, not the map's infinite flag.
      if (data.child("chunk") != nullptr) {
        std::vector<Chunk> chunks;
        for (const XmlElement* c : all(&data, "chunk")) {
          Chunk chunk;
          // Chunks of an infinite map may lie left of or above the origin, so negative positions
          // are in range.
          chunk.x = side(whole(*c, "x", 0), -MostTiledSide, MostTiledSide, where + "a chunk's x");
          chunk.y = side(whole(*c, "y", 0), -MostTiledSide, MostTiledSide, where + "a chunk's y");
          chunk.width = side(whole(*c, "width", 0), 1, 1024, where + "a chunk's width");
          chunk.height = side(whole(*c, "height", 0), 1, 1024, where + "a chunk's height");
          chunk.cells = cells(*c, data, std::int64_t{chunk.width} * chunk.height, name);
          chunks.push_back(std::move(chunk));
        }
        // Called once with all the chunks; the layer's own width and height attributes are not
        // read on this path.
        layOutChunks(layer, chunks);
      } else {
        layer.width = side(whole(node, "width", 0), 0, MostTiledSide, where + "width");
        layer.height = side(whole(node, "height", 0), 0, MostTiledSide, where + "height");
        // Multiplied in 64 bits, and held against the limit before cells() reads anything.
        const std::int64_t count = std::int64_t{layer.width} * layer.height;
        if (count > MostTiledCells) throw Refusal{where + "more cells than the kit reads"};
        layer.cells = cells(data, data, count, name);
      }
      map.layers.push_back(std::move(layer));
    } else if (kind == "objectgroup") {
      TiledLayer layer;
      layer.kind = TiledLayer::Kind::Objects;
      layer.name = name;
      for (const XmlElement* o : all(&node, "object")) layer.objects.push_back(object(*o));
      map.layers.push_back(std::move(layer));
    } else if (kind == "imagelayer") {
      TiledLayer layer;
      layer.kind = TiledLayer::Kind::Image;
      layer.name = name;
      // An image layer keeps just its kind, name and place in the order; its picture is not read.
      map.layers.push_back(std::move(layer));
    }
  }
}

}  // namespace

TiledTileset parseXmlTileset(std::string_view source) {
  const XmlElement doc = parsed(source, "tileset");
  return tileset(doc, "");
}

TiledMap parseXmlMap(std::string_view source, const TiledFiles& files) {
  const XmlElement m = parsed(source, "map");
  TiledMap map;
  map.orientation = text(m, "orientation");
  // Checked before layers(), so a map refused for its orientation costs no cell decoding and opens
  // no external tileset.
  checkOrientation(map.orientation);
  map.infinite = whole(m, "infinite", 0) != 0;
  map.width = side(whole(m, "width", 0), 0, MostTiledSide, "width");
  map.height = side(whole(m, "height", 0), 0, MostTiledSide, "height");
  map.tileWidth = side(whole(m, "tilewidth", 0), 1, 4096, "tilewidth");
  map.tileHeight = side(whole(m, "tileheight", 0), 1, 4096, "tileheight");
  layers(m, "", map, files, 0);
  // Comes last, when all tilesets and layers are in place.
  checkMap(map);
  return map;
}

}  // namespace tiled

}  // namespace kit
