/*
 * Turns Tiled maps into the words of the hardware's tile maps, in two stages with the packing of
 * the assets between them. The first, loadTileMaps, reads each map, ties its tilesets to the
 * description's assets and gathers in SourceExtras the turned tiles, auto-animations and
 * transparent colours its cells call for. The second, tileMapWords, takes those loaded maps with
 * the finished asset maps and looks up an entry for each hardware tile, then writes them in the
 * layer's order. Both stages share storedTurned, so that a tile the second looks for turned is one
 * the first asked for. Inside the first stage a problem is thrown as a Refusal, which becomes a
 * Failure at its edge.
 */
#include "set/tile_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "formats/tile_flips.h"
#include "formats/neogeo_machine.h"
#include "picture/picture_file.h"
#include "map/layers.h"
#include "platform/platform.h"

namespace kit {

namespace {

std::string cellName(std::int64_t x, std::int64_t y) {
  return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Paths are compared as text after this, so 'maps/../art/a.png' and 'art/a.png' from one folder
// are equal; links are not followed. The error code makes a failure of absolute give an empty path
// instead of an exception.
std::filesystem::path normal(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::absolute(path, ec).lexically_normal();
}

// The tileset asset a tileset of the map stands for, by the description's
// `tilesets`, or else by its picture; its index in the description.
std::size_t assetFor(const SetDescription& d, const TileMapDescription& m, const TiledTileset& t,
                     const std::string& mapPath, const std::string& label) {
  const std::string shown = "tileset '" + t.name + "'" + (t.source.empty() ? "" : " ('" + t.source + "')");
  // A name given in `tilesets` must exist: a wrong one is refused here and does not fall back to
  // the search by picture.
  const auto byName = [&](const std::string& name) -> std::size_t {
    for (std::size_t i = 0; i < d.assets.size(); ++i) {
      if (d.assets[i].name == name) return i;
    }
    throw Refusal{label + ": tilesets: '" + name + "', named for " + shown + ", is no asset of the description"};
  };
  std::optional<std::size_t> found;
  // A key may be the tileset's source as written in the map, its name, or just the file name of
  // its source. The loop does not stop at a match, so among several matching keys the last one
  // visited decides.
  for (const auto& [key, asset] : m.tilesets) {
    if (key == t.source || key == t.name || (!t.source.empty() && key == nameOf(pathOf(t.source).filename()))) {
      found = byName(asset);
    }
  }
  // Without a named asset the picture decides. The tileset's image is taken from the map's folder
  // and the asset's picture from the description's, so both are made absolute before they are
  // compared; the first tile asset with that picture is used.
  if (!found && !t.image.empty()) {
    const std::filesystem::path image = normal(pathOf(mapPath).parent_path() / pathOf(t.image));
    for (std::size_t i = 0; i < d.assets.size() && !found; ++i) {
      if (d.assets[i].tiles && normal(pathOf(inFolder(d, d.assets[i].picture))) == image) found = i;
    }
  }
  if (!found) {
    // The asset may be there, its picture misspelt or of a kind the kit
    // cannot read: that is what to say, as the build would without the map.
    for (const AssetDescription& a : d.assets) {
      // Only tilesets of the map's own layer are looked at, as no other could have stood for this
      // one.
      if (!a.tiles || a.layer != m.target) continue;
      if (Status head = checkPictureHead(inFolder(d, a.picture)); !head) {
        throw Refusal{a.where + ": " + std::string(layerRules(a.layer).name) + " '" + a.name + "': " + head.reason()};
      }
    }
    throw Refusal{label + ": " + shown + " of picture '" + t.image +
                  "' is no tileset asset of the description: add one (kind = \"tiles\") with that picture, or "
                  "name it: tilesets = { \"" + (t.source.empty() ? t.name : t.source) + "\" = \"ASSET\" }"};
  }
  // From here the asset is known, and the tileset must agree with it: the same kind, the same
  // layer, and the same grid wherever the description states one.
  const AssetDescription& a = d.assets[*found];
  const LayerRules& rules = layerRules(m.target);
  const std::string asset = std::string(layerRules(a.layer).name) + " '" + a.name + "' (" + a.where + ")";
  if (!a.tiles) throw Refusal{label + ": " + shown + " stands for " + asset + ", which is not a tileset (kind = \"tiles\")"};
  if (a.layer != m.target) {
    throw Refusal{label + ": " + shown + " stands for " + asset + ", and the map is for the " +
                  std::string(rules.plural)};
  }
  const std::string side = std::to_string(rules.side);
  // With a side of 16, tiles of 32 x 48 pass as blocks of 2 x 3, while 24 x 16 is refused.
  if (t.tileWidth % rules.side != 0 || t.tileHeight % rules.side != 0) {
    throw Refusal{label + ": " + shown + " has tiles of " + std::to_string(t.tileWidth) + " x " +
                  std::to_string(t.tileHeight) + ", and the " + std::string(rules.plural) + "' are " + side + " x " +
                  side + ": a tileset's tiles are blocks of whole ones"};
  }
  // Entry numbers count along the grid, so a different tile size would make the map's numbers
  // point at other pixels. A size the description leaves out is not compared.
  if (a.sizeGiven && (t.tileWidth != a.unitWidth || t.tileHeight != a.unitHeight)) {
    throw Refusal{label + ": " + shown + " has tiles of " + std::to_string(t.tileWidth) + " x " +
                  std::to_string(t.tileHeight) + ", and " + asset + " entries of " + std::to_string(a.unitWidth) +
                  " x " + std::to_string(a.unitHeight)};
  }
  // Tiled has one margin and one spacing for both axes, so the asset's x and y values must each
  // equal it: a margin of [1, 2] in the description matches no tileset.
  const bool margin = !a.marginGiven || (t.margin == a.marginX && t.margin == a.marginY);
  const bool spacing = !a.spacingGiven || (t.spacing == a.spacingX && t.spacing == a.spacingY);
  if (!margin || !spacing) {
    throw Refusal{label + ": " + shown + " has a margin of " + std::to_string(t.margin) + " and a spacing of " +
                  std::to_string(t.spacing) + ", and " + asset + " margin [" + std::to_string(a.marginX) + ", " +
                  std::to_string(a.marginY) + "] and spacing [" + std::to_string(a.spacingX) + ", " +
                  std::to_string(a.spacingY) + "]"};
  }
  return *found;
}

// The map's animation of a tileset's tile, added when it is the first cell
// to show it: the hardware's where it can (sprites, 4 or 8 frames of one
// duration), a table for the game otherwise.
int animationOf(LoadedTileMap& out, std::size_t asset, std::uint32_t tile, const std::vector<TiledFrame>& frames,
                const LayerRules& rules) {
  // Cells that show the same tile of the same asset share one animation, and the index returned is
  // what each cell keeps. Entries are only appended, so indices already given stay right.
  for (std::size_t i = 0; i < out.animations.size(); ++i) {
    if (out.animations[i].asset == asset && out.animations[i].tile == tile) return static_cast<int>(i);
  }
  TileAnimation a{asset, tile, frames, false};
  // A duration of zero or less counts as uneven. An empty list passes this test without touching
  // frames[0], and the count below then turns it down.
  const bool even = std::all_of(frames.begin(), frames.end(), [&](const TiledFrame& f) {
    return f.durationMs == frames[0].durationMs && f.durationMs > 0;
  });
  // Layers with flip bits are the ones that animate here. Four frames of 100 ms each go to the
  // hardware; five such frames, or four of which one lasts 200 ms, go to a table.
  a.hardware = rules.flips && (frames.size() == 4 || frames.size() == 8) && even;
  out.animations.push_back(std::move(a));
  return static_cast<int>(out.animations.size() - 1);
}

// A cell shown turned so needs a tile stored turned: a rotation on either
// layer, and any flip on the fix layer, which has no flip bits.
bool storedTurned(const LayerRules& rules, std::uint8_t turn) {
  // A horizontal flip alone gives false for sprites, where the entry's flip bit shows it, and true
  // for the fix layer.
  return (turn & TurnDiagonal) != 0 || (!rules.flips && turn != 0);
}

// Reads one map and checks its layers and sizes, then goes once over the cells. Each cell is
// resolved to an asset, an entry and a turn, and whatever it needs stored beyond the asset's plain
// tiles is added to `extras`. Both `extras` and `grids` build up over all the maps, so they are
// added to here and not reset.
LoadedTileMap load(const SetDescription& d, const TileMapDescription& m, SourceExtras& extras,
                   std::vector<std::optional<TilesetGrid>>& grids) {
  LoadedTileMap out;
  // A pointer into the description, which must therefore outlive the loaded map.
  out.description = &m;
  out.label = m.where + ": tilemap '" + m.name + "'";
  const std::string path = inFolder(d, m.file);
  const Result<TiledMap> read = readTiledMap(path);
  if (!read) throw Refusal{out.label + ": " + read.reason()};
  const TiledMap& map = *read;
  const std::filesystem::path folder = pathOf(path).parent_path();
  // Every tileset's files are listed, also those of tilesets that no cell of the chosen layer
  // shows.
  for (const TiledTileset& t : map.tilesets) {
    for (const std::string* name : {&t.source, &t.image}) {
      if (!name->empty()) out.files.push_back(nameOf(folder / pathOf(*name)));
    }
  }
  const TiledLayer* layer = nullptr;
  const TiledLayer* objects = nullptr;
  std::string names;
  // The names of all tile layers are gathered on the way for the refusal below. Kind and name must
  // both match, so an object layer that shares the tile layer's name is passed over.
  for (const TiledLayer& l : map.layers) {
    if (l.kind == TiledLayer::Kind::Tiles) names += std::string(names.empty() ? "" : ", ") + "'" + l.name + "'";
    if (l.name == m.layer && l.kind == TiledLayer::Kind::Tiles) layer = &l;
    if (!m.objects.empty() && l.name == m.objects && l.kind == TiledLayer::Kind::Objects) objects = &l;
  }
  if (layer == nullptr) {
    throw Refusal{out.label + ": '" + m.file + "' has no tile layer '" + m.layer + "'" +
                  (names.empty() ? std::string(" (it has none)") : " (its tile layers: " + names + ")")};
  }
  if (!m.objects.empty() && objects == nullptr) {
    throw Refusal{out.label + ": '" + m.file + "' has no object layer '" + m.objects + "'"};
  }
  const LayerRules& rules = layerRules(m.target);
  if (map.tileWidth % rules.side != 0 || map.tileHeight % rules.side != 0) {
    throw Refusal{out.label + ": '" + m.file + "' has tiles of " + std::to_string(map.tileWidth) + " x " +
                  std::to_string(map.tileHeight) + "; the " + std::string(rules.plural) + "' are " +
                  std::to_string(rules.side) + " x " + std::to_string(rules.side) +
                  ", and a map's cell is a block of whole ones"};
  }
  out.blockWidth = map.tileWidth / rules.side;
  out.blockHeight = map.tileHeight / rules.side;
  const std::int32_t per = out.blockWidth * out.blockHeight;
  // The product is taken in 64 bits so that a huge layer cannot wrap past the check. The limit is
  // 67,108,864 hardware tiles, counted after cells are split: a layer of 1000 x 1000 cells of 2 x
  // 2 tiles counts as 4,000,000.
  const std::int64_t tiles = std::int64_t{layer->width} * out.blockWidth * std::int64_t{layer->height} * out.blockHeight;
  if (tiles > std::int64_t{1} << 26) {
    throw Refusal{out.label + ": the layer covers " + std::to_string(tiles) +
                  " of the hardware's tiles, more than the kit holds"};
  }
  // Every tile of an entry's block, as the set's units.
  const auto units = [&](std::uint32_t entry) {
    // An entry's units follow one another: with 4 tiles to a block, entry 3 has the units 12 to
    // 15.
    std::vector<std::uint32_t> all;
    for (std::int32_t k = 0; k < per; ++k) all.push_back(entry * static_cast<std::uint32_t>(per) + static_cast<std::uint32_t>(k));
    return all;
  };
  out.x = layer->x;
  out.y = layer->y;
  out.width = layer->width;
  out.height = layer->height;
  out.cells.resize(layer->cells.size());
  // Remembers each tileset's asset, so that the search and the checks of its layout run once, at
  // the first cell that shows it. A tileset that no cell shows is not checked at all.
  std::map<const TiledTileset*, std::size_t> assetOf;
  for (std::size_t i = 0; i < layer->cells.size(); ++i) {
    const std::uint32_t cell = layer->cells[i];
    // The top bits of a cell are its flips and must be masked off before the number is compared or
    // looked up. Number 0 is a cell without a tile, left as resize made it.
    const std::uint32_t gid = cell & TiledGidBits;
    if (gid == 0) continue;
    // The layer's own offset is added so that a message names the cell by its place in the map,
    // not in the layer's array.
    const std::int64_t x = layer->x + static_cast<std::int64_t>(i % static_cast<std::size_t>(layer->width));
    const std::int64_t y = layer->y + static_cast<std::int64_t>(i / static_cast<std::size_t>(layer->width));
    if (cell & TiledRotate120) {
      throw Refusal{out.label + ": " + cellName(x, y) + " is rotated by 120 degrees, which only a hexagonal map does"};
    }
    const TiledTileset* t = tilesetOf(map, gid);
    if (t == nullptr) throw Refusal{out.label + ": " + cellName(x, y) + ": tile " + std::to_string(gid) + " is of no tileset"};
    const std::uint32_t local = gid - t->firstGid;
    // A tile's block as the set's units must be numbered in 32 bits.
    std::uint32_t last = local;
    // An animated tile may reach further than itself, so the highest frame is what has to fit.
    if (const auto animated = t->animations.find(local); animated != t->animations.end()) {
      for (const TiledFrame& f : animated->second) last = std::max(last, f.tile);
    }
    // With 4 tiles to a block, tile 1073741822 is the last accepted: 1073741823 * 4 is 4294967292,
    // and one tile more would pass 32 bits. The units lambda multiplies in 32 bits and relies on
    // this check.
    if ((std::uint64_t{last} + 1) * static_cast<std::uint64_t>(per) > UINT32_MAX) {
      throw Refusal{out.label + ": " + cellName(x, y) + ": tile " + std::to_string(last) + " of tileset '" + t->name +
                    "' is beyond what the kit holds"};
    }
    if (t->image.empty()) {
      throw Refusal{out.label + ": " + cellName(x, y) + ": tileset '" + t->name +
                    "' is a collection of images; the kit takes a tileset of one picture"};
    }
    // A count of zero skips this check; tileMapWords still holds the entry against the units the
    // asset really has.
    if (t->tileCount > 0 && local >= static_cast<std::uint32_t>(t->tileCount)) {
      throw Refusal{out.label + ": " + cellName(x, y) + ": tile " + std::to_string(local) + " of tileset '" + t->name +
                    "', which has " + std::to_string(t->tileCount)};
    }
    auto found = assetOf.find(t);
    if (found == assetOf.end()) {
      found = assetOf.emplace(t, assetFor(d, m, *t, path, out.label)).first;
      // A cell of this map is one block of fixed size, so a tileset with larger or smaller tiles
      // than the grid is refused.
      if (t->tileWidth != map.tileWidth || t->tileHeight != map.tileHeight) {
        throw Refusal{out.label + ": tileset '" + t->name + "' has tiles of " + std::to_string(t->tileWidth) + " x " +
                      std::to_string(t->tileHeight) + ", and the map's cells are " + std::to_string(map.tileWidth) +
                      " x " + std::to_string(map.tileHeight)};
      }
      const TilesetGrid grid{t->tileWidth, t->tileHeight, t->margin, t->spacing};
      // One grid per asset, shared by all the maps: the first map to show the asset sets it, and
      // later ones must cut the picture the same way, since an entry number has to mean the same
      // pixels in each.
      std::optional<TilesetGrid>& known = grids[found->second];
      if (known && *known != grid) {
        throw Refusal{out.label + ": tileset '" + t->name + "' lays out '" + t->image +
                      "' other than another map's tileset of the same picture does"};
      }
      known = grid;
    }
    TileMapCell& c = out.cells[i];
    c.empty = false;
    c.asset = found->second;
    c.entry = local;
    // Tiled's flag bits become the kit's turn bits. All three can be set at once; the diagonal one
    // is the swap of x and y, applied to the picture before the flips.
    c.turn = static_cast<std::uint8_t>(((cell & TiledFlipX) ? TurnHorizontal : 0) |
                                       ((cell & TiledFlipY) ? TurnVertical : 0) |
                                       ((cell & TiledFlipDiagonal) ? TurnDiagonal : 0));
    if (const auto animated = t->animations.find(local); animated != t->animations.end()) {
      c.animation = animationOf(out, c.asset, local, animated->second, rules);
      const TileAnimation& a = out.animations[static_cast<std::size_t>(c.animation)];
      if (a.hardware) {
        // Flips pass, as the map entry can carry them along with the animation.
        if (c.turn & TurnDiagonal) {
          throw Refusal{out.label + ": " + cellName(x, y) + " shows tile " + std::to_string(local) + " of tileset '" +
                        t->name + "', which animates, rotated; the hardware animates tiles but cannot rotate them"};
        }
        // Each tile of the block an auto-animation of its own.
        if (extras.animated.size() < d.assets.size()) extras.animated.resize(d.assets.size());
        auto& list = extras.animated[c.asset];
        // Place k of the block takes unit k of each frame. For a 2 x 2 block with frames 0, 1, 2
        // and 3, place 1 gives the phases 1, 5, 9 and 13. Lists already there are skipped, as many
        // cells may show the same animation.
        for (std::int32_t k = 0; k < per; ++k) {
          std::vector<std::uint32_t> phases;
          for (const TiledFrame& f : a.frames) phases.push_back(units(f.tile)[static_cast<std::size_t>(k)]);
          if (std::find(list.begin(), list.end(), phases) == list.end()) list.push_back(std::move(phases));
        }
      } else {
        // The first frame need not be the animated tile itself: tile 5 with frames 8 and 9 is
        // shown as 8. The animation still goes by tile 5, which names its tables.
        c.entry = a.frames[0].tile;  // the game plays the others
      }
    }
    const bool hardware = c.animation >= 0 && out.animations[static_cast<std::size_t>(c.animation)].hardware;
    // Swapping x and y in a block of 2 x 1 tiles would need 1 x 2, which does not fit the cell.
    // The lookup in tileMapWords depends on this to stay inside the block.
    if ((c.turn & TurnDiagonal) && out.blockWidth != out.blockHeight) {
      throw Refusal{out.label + ": " + cellName(x, y) + " is rotated, and its cells are " +
                    std::to_string(map.tileWidth) + " x " + std::to_string(map.tileHeight) +
                    " pixels: only a square block turns"};
    }
    // A turn the hardware cannot show is a tile of its own: every tile of
    // the block turned.
    if (!hardware && storedTurned(rules, c.turn)) {
      if (extras.mirrors.size() < d.assets.size()) extras.mirrors.resize(d.assets.size());
      auto& list = extras.mirrors[c.asset];
      // The entry is already the first frame here if the game plays the animation, so the turned
      // copies are of the tile the cell really shows. A pair of unit and turn is listed once,
      // however many cells use it.
      for (const std::uint32_t u : units(c.entry)) {
        if (std::find(list.begin(), list.end(), std::pair(u, c.turn)) == list.end()) list.emplace_back(u, c.turn);
      }
    }
    // A transparent colour in the description comes before the map's. If several tilesets of one
    // asset name a colour, the last cell visited decides.
    if (t->transparent && !d.assets[c.asset].transparent) {
      if (extras.keys.size() < d.assets.size()) extras.keys.resize(d.assets.size());
      const auto& rgb = *t->transparent;
      extras.keys[c.asset] = colourWordOf(rgb[0], rgb[1], rgb[2]);
    }
  }
  if (objects != nullptr) out.objects = objects->objects;
  return out;
}

// An object's place or size in whole pixels; one beyond 32 bits is kept at its edge.
std::int32_t pixel(double v) {
  // Clamp does not change a NaN, so it is handled first. Halves round away from zero: 2.5 gives 3
  // and -2.5 gives -3. The clamp comes before lround because its result may be only 32 bits wide.
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::lround(std::clamp(v, -2147483648.0, 2147483647.0)));
}

}  // namespace

// Must run before the pictures are cut, as loadSources takes the extras gathered here. The grids
// are reset to one empty place per asset and then filled map by map. After a Failure, `extras` and
// `grids` may hold what the earlier maps and cells had added.
Result<std::vector<LoadedTileMap>> loadTileMaps(const SetDescription& d, SourceExtras& extras,
                                                std::vector<std::optional<TilesetGrid>>& grids) {
  std::vector<LoadedTileMap> out;
  grids.assign(d.assets.size(), std::nullopt);
  try {
    for (const TileMapDescription& m : d.tileMaps) out.push_back(load(d, m, extras, grids));
  } catch (const Refusal& refusal) {
    return Failure{refusal.text};
  }
  return out;
}

// Needs the loaded maps and, at each index a cell's asset uses, that asset's finished map. For
// each map it first fills a grid of entries row by row, then writes their words in the order the
// layer wants, then deals with the animations and objects. The speed and the tables in
// `animations` are shared by all the maps.
Result<std::vector<TileMapWords>> tileMapWords(const std::vector<LoadedTileMap>& maps,
                                               const std::vector<const AssetMap*>& assets,
                                               std::vector<std::string>& notes, TileMapAnimations& animations) {
  std::vector<TileMapWords> out;
  std::string ticksFrom;  // what the auto-animation's step was taken from
  // Kept across the maps: a table's key is made from the tile's number alone, so a second table
  // for the same tile of an asset would repeat the key.
  std::set<std::pair<std::size_t, std::uint32_t>> tabled;
  // Each asset's tiles stored turned, by unit and turn, looked up for every cell.
  std::map<const AssetMap*, std::map<std::pair<std::uint32_t, std::uint8_t>, MapEntry>> turned;
  // Builds an asset's lookup when it is first asked for. The reference stays good while other
  // assets are added, since a std::map does not move its elements.
  const auto turnedOf = [&](const AssetMap& asset) -> const std::map<std::pair<std::uint32_t, std::uint8_t>, MapEntry>& {
    auto [at, added] = turned.try_emplace(&asset);
    if (added) {
      for (const MirroredEntry& m : asset.mirrored) at->second[{m.unit, m.flips}] = m.entry;
    }
    return at->second;
  };
  for (const LoadedTileMap& m : maps) {
    const TileMapDescription& given = *m.description;
    const LayerRules& rules = layerRules(given.target);
    TileMapWords words;
    words.name = given.name;
    words.file = given.file;
    words.layer = given.layer;
    words.target = given.target;
    // Words for every hardware tile: a cell covers a block of them.
    const std::int32_t bw = m.blockWidth, bh = m.blockHeight;
    // Cells become hardware tiles: 20 cells of 2 x 2 tiles across make a width of 40.
    const std::int32_t width = m.width * bw, height = m.height * bh;
    words.width = width;
    words.height = height;
    words.rows = given.rows;
    // The counters count cells, the set distinct turned entries: three cells that show entry 7
    // with the same rotation give 3 and 1. Both numbers go into the note at the end.
    std::size_t flipped = 0, rotated = 0;
    std::set<std::pair<std::size_t, std::pair<std::uint32_t, std::uint8_t>>> rotations;
    // Each tile's entry: its tileset asset's, with Tiled's turn on top.
    std::vector<MapEntry> entries(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Used for cells without a tile and for the places past the map's edge that fill up a fix
    // screen.
    const MapEntry empty{rules.blankTile.value_or(rules.keptBlank), 0, false, false, 0};
    for (std::size_t i = 0; i < m.cells.size(); ++i) {
      const TileMapCell& c = m.cells[i];
      const std::int32_t cx = static_cast<std::int32_t>(i % static_cast<std::size_t>(m.width));
      const std::int32_t cy = static_cast<std::int32_t>(i / static_cast<std::size_t>(m.width));
      // In a map 3 cells wide with blocks of 2 x 2, the width is 6, and tile (0, 1) of cell (1, 2)
      // is at (2 * 2 + 1) * 6 + 1 * 2 + 0 = 32.
      const auto tileAt = [&](std::int32_t dx, std::int32_t dy) -> MapEntry& {
        return entries[static_cast<std::size_t>(cy * bh + dy) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(cx * bw + dx)];
      };
      const std::string cell = cellName(m.x + cx, m.y + cy);
      if (c.empty) {
        for (std::int32_t dy = 0; dy < bh; ++dy) {
          for (std::int32_t dx = 0; dx < bw; ++dx) tileAt(dx, dy) = empty;
        }
        continue;
      }
      const AssetMap& asset = *assets[c.asset];
      // Only now is it known how many entries the picture gave, which may be fewer than the
      // tileset in Tiled claims.
      if (c.entry >= asset.units.size()) {
        return Failure{m.label + ": " + cell + ": tile " + std::to_string(c.entry) + " of " + std::string(rules.name) +
                       " '" + asset.name + "', which has " + std::to_string(asset.units.size())};
      }
      // Set only for the hardware's animations. A cell whose animation the game plays goes on as a
      // plain cell showing its first frame.
      const TileAnimation* animation =
          c.animation >= 0 && m.animations[static_cast<std::size_t>(c.animation)].hardware
              ? &m.animations[static_cast<std::size_t>(c.animation)]
              : nullptr;
      const bool turned = animation == nullptr && storedTurned(rules, c.turn);
      // A fix cell that is both flipped and rotated counts as rotated only.
      if (turned && (c.turn & TurnDiagonal)) {
        ++rotated;
        rotations.insert({c.asset, {c.entry, c.turn}});
      } else if (turned) {
        ++flipped;
      }
      for (std::int32_t dy = 0; dy < bh; ++dy) {
        for (std::int32_t dx = 0; dx < bw; ++dx) {
          // The block's tile shown here: the flips, after the swap of x and y.
          const std::int32_t fx = (c.turn & TurnHorizontal) ? bw - 1 - dx : dx;
          const std::int32_t fy = (c.turn & TurnVertical) ? bh - 1 - dy : dy;
          // For a rotation by 90 degrees clockwise (horizontal and diagonal) of a 2 x 2 block,
          // place (0, 0) gives fx = 1 and fy = 0, swapped to sx = 0 and sy = 1: the bottom left
          // tile moves to the top left.
          const bool swap = (c.turn & TurnDiagonal) != 0;
          const std::int32_t sx = swap ? fy : fx, sy = swap ? fx : fy;
          const std::uint32_t unit = blockUnit(given.target, c.entry, sx, sy, bw, bh);
          MapEntry e;
          if (animation != nullptr) {
            // The auto-animation to use is the one whose phases are this place's unit in every
            // frame, in the same order. Comparing the first phase alone could pick another
            // animation that starts with the same tile.
            const auto run = std::find_if(asset.animated.begin(), asset.animated.end(), [&](const AnimatedEntry& r) {
              if (r.units.size() != animation->frames.size()) return false;
              for (std::size_t f = 0; f < r.units.size(); ++f) {
                if (r.units[f] != blockUnit(given.target, animation->frames[f].tile, sx, sy, bw, bh)) return false;
              }
              return true;
            });
            if (run == asset.animated.end()) {
              return Failure{m.label + ": " + cell + ": tile " + std::to_string(c.entry) + " of " +
                             std::string(rules.name) + " '" + asset.name + "' animates tiles it does not have (it has " +
                             std::to_string(asset.units.size()) + ")"};
            }
            e = run->entry;
          } else if (turned) {
            // The stored tile already has the turn in its pixels, so the flips further down are
            // skipped: applying them too would turn it a second time.
            const auto& byTurn = turnedOf(asset);
            if (const auto found = byTurn.find({unit, c.turn}); found != byTurn.end()) e = found->second;
            tileAt(dx, dy) = e;
            continue;
          } else {
            const UnitMap& u = asset.units[c.entry];
            // A sprite unit's lines are its columns, indexed x then y; a fix unit's are its rows,
            // indexed y then x.
            e = given.target == Layer::Sprite ? u.lines[static_cast<std::size_t>(sx)][static_cast<std::size_t>(sy)]
                                              : u.lines[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)];
          }
          // An entry can carry a flip of its own, so the cell's is combined with it and not simply
          // set: a flipped entry in a flipped cell comes out unflipped.
          e.horizontalFlip = e.horizontalFlip != ((c.turn & TurnHorizontal) != 0);
          e.verticalFlip = e.verticalFlip != ((c.turn & TurnVertical) != 0);
          tileAt(dx, dy) = e;
        }
      }
    }
    const auto put = [&](const MapEntry& e) {
      // An entry takes as many words as its layer needs; only the first `count` of the array are
      // meant.
      const EntryWords w = entryWords(given.target, e);
      words.words.insert(words.words.end(), w.words.begin(), w.words.begin() + static_cast<std::ptrdiff_t>(w.count));
    };
    const auto at = [&](std::int32_t x, std::int32_t y) -> const MapEntry& {
      // Lets the screen loops below run past the right and bottom edges without checking each
      // place themselves.
      if (x >= width || y >= height) return empty;
      return entries[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    if (given.target == Layer::Sprite) {
      // Sprite maps are written column by column, each top to bottom, so the entry at (x, y) is
      // number x * height + y.
      for (std::int32_t x = 0; x < width; ++x) {
        for (std::int32_t y = 0; y < height; ++y) put(at(x, y));
      }
    } else {
      const bool cut = width > FixScreenWidth || height > FixScreenHeight;
      if (cut && !given.screens) {
        return Failure{m.label + ": the map is " + std::to_string(width) + " x " + std::to_string(height) +
                       " cells, and the fix layer's screen " + std::to_string(FixScreenWidth) + " x " +
                       std::to_string(FixScreenHeight) + "; screens = true cuts it into screens"};
      }
      // Rounded up, so a part of a screen gets a whole one: if a screen is 40 wide, a map of 50
      // columns takes (50 + 39) / 40 = 2. Without `screens` the map is a single piece of its own
      // size.
      const std::int32_t across = given.screens ? (width + FixScreenWidth - 1) / FixScreenWidth : 1;
      const std::int32_t down = given.screens ? (height + FixScreenHeight - 1) / FixScreenHeight : 1;
      const std::int32_t w = given.screens ? FixScreenWidth : width, h = given.screens ? FixScreenHeight : height;
      if (given.screens) {
        words.screensAcross = across;
        words.screensDown = down;
      }
      // Screens follow one another row by row, each complete before the next. Inside a screen the
      // order is by columns, or by rows if the description asks for `rows`, and that swaps which
      // axis the outer loop walks.
      for (std::int32_t sy = 0; sy < down; ++sy) {
        for (std::int32_t sx = 0; sx < across; ++sx) {
          for (std::int32_t outer = 0; outer < (given.rows ? h : w); ++outer) {
            for (std::int32_t inner = 0; inner < (given.rows ? w : h); ++inner) {
              const std::int32_t x = given.rows ? inner : outer, y = given.rows ? outer : inner;
              put(at(sx * w + x, sy * h + y));
            }
          }
        }
      }
      if (flipped > 0) {
        notes.push_back(m.label + ": " + std::to_string(flipped) + " flipped cell" + (flipped == 1 ? " shows" : "s show") +
                        " a mirrored tile stored of its own, since the fix layer cannot flip");
      }
    }
    // The animations: the one step of the hardware's, and the others'
    // tables for the game to play.
    for (const TileAnimation& a : m.animations) {
      const AssetMap& asset = *assets[a.asset];
      const std::string tile = "tile " + std::to_string(a.tile) + " of " + std::string(rules.name) + " '" +
                               asset.name + "'";
      if (a.hardware) {
        const std::int64_t wanted = videoFramesOf(a.frames[0].durationMs);
        const std::int64_t ticks = std::min(wanted, AutoAnimationMostTicks);
        // The first hardware animation over all the maps sets the one speed. Later ones are
        // compared after the cap, so two that are both slower than the hardware's limit agree. A
        // different speed is noted and does not stop the build.
        if (!animations.autoAnimationTicks) {
          animations.autoAnimationTicks = ticks;
          ticksFrom = tile + ", " + std::to_string(a.frames[0].durationMs) + " ms a frame";
          if (wanted > ticks) {
            notes.push_back(m.label + ": " + tile + " animates every " + std::to_string(a.frames[0].durationMs) +
                            " ms (" + std::to_string(wanted) + " video frames), and the hardware's auto-animation steps "
                            "every " + std::to_string(AutoAnimationMostTicks) +
                            " video frames at the slowest: GFX_AUTOANIM_TICKS is " + std::to_string(ticks));
          }
        } else if (*animations.autoAnimationTicks != ticks) {
          notes.push_back(m.label + ": " + tile + " animates every " + std::to_string(a.frames[0].durationMs) +
                          " ms, and the hardware has one speed for every auto-animation: it steps every " +
                          std::to_string(*animations.autoAnimationTicks) + " video frames (GFX_AUTOANIM_TICKS, from " +
                          ticksFrom + ")");
        }
        continue;
      }
      if (!tabled.insert({a.asset, a.tile}).second) continue;
      // Inside this loop `words` is the animation's own list and hides the map's words of the same
      // name.
      std::vector<std::int64_t> words, ms, ticks;
      for (const TiledFrame& f : a.frames) {
        // The frames are checked here because the first stage holds only the shown tile against
        // the tileset's count.
        if (f.tile >= asset.units.size()) {
          return Failure{m.label + ": " + tile + " animates tile " + std::to_string(f.tile) + ", which it does not have"};
        }
        // Each frame adds the words of its whole block, in the order of the unit's lines, so the
        // frames lie one after another in the table.
        for (const auto& line : asset.units[f.tile].lines) {
          for (const MapEntry& e : line) {
            const EntryWords w = entryWords(given.target, e);
            words.insert(words.end(), w.words.begin(), w.words.begin() + static_cast<std::ptrdiff_t>(w.count));
          }
        }
        ms.push_back(f.durationMs);
        ticks.push_back(videoFramesOf(f.durationMs));
      }
      const std::string key = "tile" + std::to_string(a.tile);
      // Tile 5 gives the keys tile5_frames, tile5_ms and tile5_ticks, each stored with the index
      // of its asset. The last two have one number per frame.
      const auto table = [&](const char* what, std::vector<std::int64_t> numbers) {
        AssetData data;
        data.key = key + what;
        data.kind = AssetData::Kind::Numbers;
        data.numbers = std::move(numbers);
        data.where = given.where;
        animations.tables.emplace_back(a.asset, std::move(data));
      };
      table("_frames", std::move(words));
      table("_ms", std::move(ms));
      table("_ticks", std::move(ticks));
      // The tests follow those of animationOf: with flips and 4 or 8 frames both met, only the
      // durations can have ruled the hardware out.
      const std::string why = !rules.flips ? "the fix layer has no auto-animation"
                              : (a.frames.size() != 4 && a.frames.size() != 8)
                                  ? "the hardware animates 4 or 8 frames, and it has " + std::to_string(a.frames.size())
                                  : "the hardware gives every frame one duration";
      notes.push_back(m.label + ": " + tile + " animates in Tiled, and " + why + ": its cells show its first frame, " +
                      "and the code has its frames' words, milliseconds and video frames for the game to play (" +
                      asset.name + "_" + key + "_frames, _ms, _ticks)");
    }
    if (rotated > 0) {
      notes.push_back(m.label + ": " + std::to_string(rotated) + " rotated cell" + (rotated == 1 ? "" : "s") +
                      " stored as " + std::to_string(rotations.size()) + " tile" + (rotations.size() == 1 ? "" : "s") +
                      " of " + (rotations.size() == 1 ? "its" : "their") + " own, since the hardware cannot rotate");
    }
    for (const TiledObject& o : m.objects) {
      MapObject object;
      object.name = o.name;
      object.type = o.type;
      object.x = pixel(o.x);
      // A tile object's place is its bottom left corner.
      object.y = pixel(o.tile ? o.y - o.height : o.y);
      object.width = pixel(o.width);
      object.height = pixel(o.height);
      for (const TiledProperty& p : o.properties) object.properties.push_back({p.name, p.text, p.number, p.value});
      words.objects.push_back(std::move(object));
    }
    // One result per map, in the order of `maps`.
    out.push_back(std::move(words));
  }
  return out;
}

}  // namespace kit
