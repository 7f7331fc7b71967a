// A build with no XML reader: maps and tilesets in XML are refused, and
// Tiled's JSON forms are read instead.
#include "tilemap/tiled.h"

namespace kit {

bool tiledXmlSupported() { return false; }

namespace tiled {

TiledTileset parseXmlTileset(std::string_view) {
  throw Refusal{"this build reads no XML: save the tileset as JSON (.tsj) in Tiled"};
}

TiledMap parseXmlMap(std::string_view, const TiledFiles&) {
  throw Refusal{"this build reads no XML: save the map as JSON (.tmj) in Tiled"};
}

}  // namespace tiled

}  // namespace kit
