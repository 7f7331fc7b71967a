/*
 * Builds the report page of a built graphics set: JSON data with embedded PNG pictures, put into
 * the slots of a template. reportPage runs Page::data and fills the slots, and stampPageTime can
 * rewrite the time in the finished text. Page works on the set in memory, which loadedSet arranges
 * as if read from files. Its steps share tile owners, first users, warnings and a running count of
 * drawn pixels, so they depend on the order in which data calls them. A Refusal thrown while
 * drawing ends the page and comes back as a Failure.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "common/base64.h"
#include "formats/colour_word.h"
#include "formats/eyecatcher.h"
#include "formats/map_words.h"
#include "formats/neogeo_machine.h"
#include "formats/sprite_tile.h"
#include "formats/palette.h"
#include "map/draw.h"
#include "map/layers.h"
#include "map/set_files.h"
#include "picture/png.h"

namespace kit {

namespace {

using Json = nlohmann::ordered_json;

// A picture of red, green, blue and alpha as a PNG inside the page.
std::string pngUri(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  std::string png;
  // Widened before the multiplication, so that the row offsets below are computed in size_t and
  // not in 32 bits.
  const std::size_t stride = std::size_t{width} * 4;
  // zlib's fastest level: the pictures are mostly tiles of few colours, and
  // a large set's page is made in a fraction of a second.
  const Status encoded = encodeRgbaPng(
      width, height, 1,
      [&](std::uint32_t y, std::uint8_t* row) -> Status {
        std::copy_n(&rgba[y * stride], stride, row);
        return {};
      },
      [&](const std::uint8_t* bytes, std::size_t size) -> Status {
        png.append(reinterpret_cast<const char*>(bytes), size);
        return {};
      });
  // Thrown rather than returned, so that the nested Json builders need no error paths; reportPage
  // catches it.
  if (!encoded) throw Refusal{"cannot make the report page's pictures: " + encoded.reason()};
  return "data:image/png;base64," + base64Encoded({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
}

// An asset's tile and, for a tile an auto-animated entry names, each tile of its run.
template <typename Visit>
void tilesOf(const MapEntry& e, Visit visit) {
  if (!e.autoAnimation) {
    visit(e.tile);
    return;
  }
  // The run starts at the tile number with its low bits cleared, which works only for run lengths
  // that are powers of two. Tile 0x106 with a run of 4 gives first 0x104 and visits 0x104 to
  // 0x107; with a run of 8 it visits 0x100 to 0x107.
  const std::uint32_t first = e.tile & ~std::uint32_t(e.autoAnimation - 1);
  for (int k = 0; k < e.autoAnimation; ++k) visit(first + static_cast<std::uint32_t>(k));
}

// A table that a tile map's tile animation leaves for the game to play:
// tileN_frames (the words of each frame's tiles), _ms and _ticks; a tag's
// tables also have a _length.
struct TileTable {
  std::string name;                         // "tile5"
  std::vector<std::vector<MapEntry>> frames;  // each frame's tiles, as its unit lists them
  // One duration for each entry of frames, in the same order.
  std::vector<std::int64_t> ticks;
};

// Finds a table by its exact key. The pointer goes into a.data, so it holds only while that list
// is unchanged; null means that there is no such table.
const AssetData* dataOf(const AssetMap& a, const std::string& key) {
  for (const AssetData& d : a.data) {
    if (d.key == key) return &d;
  }
  return nullptr;
}

// Recognises tables by their keys: a "tileN_frames" list of numbers with matching "_ticks" and
// "_ms" tables. The number of ticks gives the number of frames, and the words are shared out
// evenly among them. Anything that does not fit this shape is passed over without a message.
std::vector<TileTable> tileTables(const AssetMap& a) {
  std::vector<TileTable> out;
  constexpr std::string_view Frames = "_frames";
  // A sprite map entry takes two words and a fix entry one.
  const std::size_t perEntry = a.layer == Layer::Sprite ? 2 : 1;
  for (const AssetData& d : a.data) {
    if (d.kind != AssetData::Kind::Numbers || !d.key.starts_with("tile") || !d.key.ends_with(Frames)) continue;
    const std::string name = d.key.substr(0, d.key.size() - Frames.size());
    // The part before "_frames" must be "tile" and at least one digit: "tile5" passes, while
    // "tile" and "tileset" do not.
    if (name.size() <= 4 || !std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const AssetData* ticks = dataOf(a, name + "_ticks");
    // A "_length" table marks the tables of a tag, which are not tile animations.
    if (ticks == nullptr || dataOf(a, name + "_ms") == nullptr || dataOf(a, name + "_length") != nullptr) continue;
    const std::size_t steps = ticks->numbers.size();
    // The words must divide evenly into frames and entries, or the indexing below would read past
    // the list or drop words. Steps of zero are refused first, because they are a divisor here;
    // refusing empty numbers also means that each frame has at least one tile.
    if (steps == 0 || d.numbers.empty() || d.numbers.size() % (perEntry * steps) != 0) continue;
    const std::size_t tiles = d.numbers.size() / (perEntry * steps);
    TileTable t{name, {}, ticks->numbers};
    for (std::size_t f = 0; f < steps; ++f) {
      std::vector<MapEntry> frame;
      for (std::size_t k = 0; k < tiles; ++k) {
        std::uint16_t words[2] = {0, 0};
        for (std::size_t w = 0; w < perEntry; ++w) {
          // Frames lie one after another. With 2 frames of 2 sprite tiles there are 8 numbers, and
          // frame 1, tile 0 takes numbers 4 and 5.
          words[w] = static_cast<std::uint16_t>(d.numbers[(f * tiles + k) * perEntry + w]);
        }
        frame.push_back(entryOfWords(a.layer, words));
      }
      t.frames.push_back(std::move(frame));
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Gathers the page's data in one pass over the set. measureTiles fills the ownership tables first,
// then each section's builder turns its part into Json while adding to warnings_, budget_ and
// pixelsDrawn_. An object is meant for a single call of data, since those lists are not cleared
// between calls.
class Page {
 public:
  // The description and the set are kept by reference and must outlive the page object; loaded_ is
  // the page's own arrangement of the set.
  Page(const SetDescription& d, const BuiltSet& set) : d_(d), set_(set), loaded_(loadedSet(set)) {}

  Json data(const ReportFacts& facts) {
    Json out;
    out["title"] = facts.title;
    out["summary"] = facts.summary;
    // The set's own tick count comes first, then the viewer's speed plus one, so that speed 3
    // means 4 ticks a phase, and 8 when neither is given. It is settled before assets(), which
    // writes it into the automatic animations.
    autoTicks_ = set_.autoAnimationTicks.value_or(set_.map.viewer ? set_.map.viewer->speed + 1 : 8);
    out["autoTicks"] = autoTicks_;
    out["frameRate"] = 59.19;
    out["hardware"] = {{"sprites", HardwareSprites}, {"perLine", SpritesOnALine}, {"fixAcross", FixColumns},
                       {"fixDown", FixRows}};
    // Must run before roms(), atlases() and assets(), which read the owners, first users and asset
    // owner numbers it sets.
    measureTiles();
    out["palettes"] = palettes();
    out["owners"] = owners_;
    out["roms"] = roms();
    out["atlases"] = atlases();
    // Assets come before tile maps: they find the tile animations that tileMaps() looks for in its
    // cells, and they have first claim on the page's pixel allowance.
    out["assets"] = assets();
    out["tileMaps"] = tileMaps();
    // Collected after the assets and tile maps, because both add to warnings_ as they are built.
    Json notes = Json::array();
    for (const std::string& n : facts.notes) notes.push_back(note(n, "note"));
    for (const std::string& w : warnings_) notes.push_back(note(w, "warning"));
    out["notes"] = notes;
    out["budget"] = budget_;
    return out;
  }

 private:
  // The quotes around the name matter: note() finds the asset to link by looking for the quoted
  // name in the text.
  std::string who(const AssetMap& a) const { return std::string(layerRules(a.layer).name) + " '" + a.name + "'"; }

  // A note, linked to the asset or tile map it names (the longest name
  // quoted in it).
  Json note(const std::string& text, const char* kind) const {
    Json n;
    n["text"] = text;
    n["kind"] = kind;
    // One longest length serves both loops, so a tile map takes the link from an asset only with a
    // strictly longer name. A text quoting both 'hero' and 'hero-walk' links to the second, and an
    // empty name never matches.
    std::size_t longest = 0;
    for (std::size_t a = 0; a < set_.map.assets.size(); ++a) {
      const std::string& name = set_.map.assets[a].name;
      if (name.size() > longest && text.find("'" + name + "'") != std::string::npos) {
        longest = name.size();
        n["link"] = "asset-" + std::to_string(a);
      }
    }
    for (std::size_t m = 0; m < set_.map.tileMaps.size(); ++m) {
      const std::string& name = set_.map.tileMaps[m].name;
      if (name.size() > longest && text.find("'" + name + "'") != std::string::npos) {
        longest = name.size();
        n["link"] = "map-" + std::to_string(m);
      }
    }
    return n;
  }

  // Every tile's owner and first user, every palette's users and the
  // colours its tiles take.
  void measureTiles() {
    owners_ = Json::array();
    // Owner 0 is the free tile, so a zero in owner_ means that nobody holds it. ownsTiles_ grows
    // in step with owners_ and uses the same numbers.
    owners_.push_back({{"name", "free"}, {"kind", "free"}});
    ownsTiles_ = {false};
    for (const LayerRules& rules : LayerTable) {
      const std::size_t l = static_cast<std::size_t>(rules.layer);
      std::uint64_t extent = 0;
      for (const LoadedRom& rom : loaded_.roms) {
        // The layer's tables reach to the end of its furthest ROM. Two ROMs covering tiles 0 to
        // 255 and 512 to 767 give an extent of 768, with the gap left free.
        if (rom.map->kind->layer == rules.layer) extent = std::max<std::uint64_t>(extent, rom.map->firstTile + rom.tiles);
      }
      extent = std::min<std::uint64_t>(extent, rules.tileNumbers);
      owner_[l].assign(static_cast<std::size_t>(extent), 0);
      // Minus one means no user, since 0 is a valid place in entries_.
      firstUser_[l].assign(static_cast<std::size_t>(extent), -1);
      const auto own = [&](std::uint32_t tile, std::uint32_t owner, bool over) {
        // A tile past the layer's tables is ignored, so callers may name ranges that go beyond the
        // ROMs.
        if (tile < owner_[l].size() && (over || owner_[l][tile] == 0)) owner_[l][tile] = owner;
      };
      const auto addOwner = [&](const std::string& name, const std::string& kind) {
        owners_.push_back({{"name", name}, {"kind", kind}});
        // Only these two kinds keep a tile against a later asset; startup and reserved tiles give
        // way to the first asset that uses them.
        ownsTiles_.push_back(kind == "asset" || kind == "tilemap");
        return static_cast<std::uint32_t>(owners_.size() - 1);
      };
      if (d_.eyecatcherBank && rules.layer == Layer::Sprite) {
        const std::uint32_t o = addOwner("the startup animation's bank " + std::to_string(*d_.eyecatcherBank), "startup");
        for (std::uint32_t t = 0; t < EyecatcherBankTiles; ++t) own(*d_.eyecatcherBank * EyecatcherBankTiles + t, o, true);
      }
      if (d_.eyecatcherBank && rules.layer == Layer::Fix) {
        const std::uint32_t o = addOwner("the startup animation's fix tiles", "startup");
        for (const std::uint16_t t : EyecatcherFixTiles) own(t, o, true);
      }
      for (const TileRange& r : d_.reserved[l]) {
        const std::uint32_t o = addOwner("reserved " + r.text + " (" + r.where + ")", "reserved");
        // The loop stops at the table's end as well, so a reserved range far larger than the ROMs
        // costs no extra steps.
        for (std::uint64_t t = r.first; t <= r.last && t < owner_[l].size(); ++t) own(static_cast<std::uint32_t>(t), o, true);
      }
      // The assets' own, over the startup bank and the reserved ranges
      // (where an asset is placed on purpose).
      for (std::size_t a = 0; a < set_.map.assets.size(); ++a) {
        const AssetMap& asset = set_.map.assets[a];
        if (asset.layer != rules.layer) continue;
        const std::uint32_t o = addOwner(who(asset), "asset");
        // Kept by the asset's index, for assets() to write beside the asset.
        assetOwner_[a] = o;
        // Ownership and first use are settled separately. When two assets use tile 5, the first
        // stays its owner and its first user. If a reserved range held the tile, the first asset
        // takes it over and the second finds it already owned.
        const auto use = [&](std::uint32_t tile, std::int64_t user, std::uint32_t by) {
          if (tile >= owner_[l].size()) return;
          if (!ownsTiles_[owner_[l][tile]]) owner_[l][tile] = by;
          if (firstUser_[l][tile] < 0) firstUser_[l][tile] = user;
        };
        forEachEntry(asset, [&](const MapEntry& e) {
          // entries_.size() is the place the entry is about to take, so the tiles must be visited
          // before the push_back. All tiles of an animated run point to that one entry.
          tilesOf(e, [&](std::uint32_t t) { use(t, static_cast<std::int64_t>(entries_.size()), o); });
          entries_.push_back(e);
        });
        // The tiles stored for the tile maps that show the asset: turned, or
        // as the hardware's animation runs.
        if (!asset.mirrored.empty() || !asset.animated.empty()) {
          // This second owner comes after the asset's own entries, so a tile that the asset itself
          // uses stays under the asset, and only the extra tiles fall to the tile maps.
          const std::uint32_t maps = addOwner(who(asset) + " in the tile maps (turned or animated)", "tilemap");
          for (const MirroredEntry& m : asset.mirrored) {
            tilesOf(m.entry, [&](std::uint32_t t) { use(t, static_cast<std::int64_t>(entries_.size()), maps); });
            entries_.push_back(m.entry);
          }
          for (const AnimatedEntry& m : asset.animated) {
            tilesOf(m.entry, [&](std::uint32_t t) { use(t, static_cast<std::int64_t>(entries_.size()), maps); });
            entries_.push_back(m.entry);
          }
        }
      }
      // The tiles the system keeps blank, whoever names them.
      const std::uint32_t kept = addOwner(std::string(rules.keptBlankWhy), "system");
      // Done last and over everything, so that a blank tile is shown as the system's even when
      // assets name it. firstUser_ is left as the assets set it.
      own(rules.keptBlank, kept, true);
      if (d_.eyecatcherBank && rules.layer == Layer::Sprite) own(*d_.eyecatcherBank * EyecatcherBankTiles + BankBlankTile, kept, true);
    }
  }

  Json palettes() {
    // Labels by palette number, for base palettes and variants alike. Where two entries give the
    // same number, the later one's label stands.
    std::map<std::uint32_t, std::string> named;
    for (const NamedPalette& p : set_.map.namedPalettes) {
      named[p.number] = p.name;
      for (const NamedPalette::Variant& v : p.variants) named[v.number] = p.name + " (variant " + v.name + ")";
    }
    // Each palette's users and the colours its tiles take.
    std::vector<std::set<std::string>> users(set_.palettes.size());
    // A bit set for each palette: bit c is on when some tile drawn with it has a pixel of colour
    // c.
    std::vector<std::uint16_t> taken(set_.palettes.size(), 0);
    // Sized for a sprite tile, which is also room enough for the smaller fix tile.
    std::vector<std::uint8_t> block(SpriteTileSide * SpriteTileSide);
    std::set<std::pair<std::uint64_t, std::uint32_t>> seen;  // (layer and tile, palette) looked at
    for (const AssetMap& a : set_.map.assets) {
      const auto look = [&](const MapEntry& e) {
        if (e.palette < users.size()) users[e.palette].insert(who(a));
        tilesOf(e, [&](std::uint32_t t) {
          // The layer goes above the 32 bits of the tile number, so that sprite tile 5 and fix
          // tile 5 have different keys.
          const std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(a.layer)} << 32) | t;
          // Each tile is decoded once for each palette. The palette's range is checked first
          // because taken is indexed by it further down.
          if (e.palette >= taken.size() || !seen.insert({key, e.palette}).second) return;
          if (!loaded_.decode(a.layer, who(a), t, block.data())) return;
          const int side = layerRules(a.layer).side;
          // A tile with pixels of colours 0, 3 and 5 sets bits 0, 3 and 5, adding 0x29 to the
          // palette's mask.
          for (int i = 0; i < side * side; ++i) taken[e.palette] |= static_cast<std::uint16_t>(1u << block[static_cast<std::size_t>(i)]);
        });
      };
      forEachEntry(a, look);
      for (const MirroredEntry& m : a.mirrored) look(m.entry);
      for (const AnimatedEntry& m : a.animated) look(m.entry);
    }
    // A variant is drawn for what uses its palette, in a swap.
    for (const NamedPalette& p : set_.map.namedPalettes) {
      for (const NamedPalette::Variant& v : p.variants) {
        if (v.number >= users.size() || p.number >= users.size()) continue;
        // This runs after all assets have been looked at, since it copies the base palette's
        // finished list of users. The variant's own direct users stay in the set.
        for (const std::string& user : users[p.number]) users[v.number].insert(user + " (swapped)");
        taken[v.number] |= taken[p.number];
      }
    }
    Json out = Json::array();
    for (std::size_t p = 0; p < set_.palettes.size(); ++p) {
      Json entry;
      entry["number"] = p;
      Json words = Json::array(), colours = Json::array();
      for (const ColourWord w : set_.palettes[p]) {
        words.push_back(w.bits);
        const auto rgb = drawnRgbOf(w);
        // Exactly enough for "#", six hexadecimal digits and the closing zero.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
        colours.push_back(hex);
      }
      entry["words"] = words;
      entry["colours"] = colours;
      if (const auto n = named.find(static_cast<std::uint32_t>(p)); n != named.end()) entry["name"] = n->second;
      entry["users"] = users[p];
      int used = 0;
      // Counting starts at 1 because colour 0 is the transparent one, so the most a palette can
      // show is 15. A mask of 0x29 counts as 2: colours 3 and 5.
      for (int c = 1; c < 16; ++c) used += (taken[p] >> c) & 1;
      entry["coloursUsed"] = used;
      out.push_back(entry);
    }
    return out;
  }

  Json roms() {
    Json out = Json::array();
    for (const LoadedRom& rom : loaded_.roms) {
      const std::size_t l = static_cast<std::size_t>(rom.map->kind->layer);
      Json r;
      r["what"] = rom.map->kind->what;
      r["layer"] = layerRules(rom.map->kind->layer).name;
      r["files"] = rom.map->files;
      r["first"] = rom.map->firstTile;
      const std::uint64_t tiles = rom.tiles;  // its files' whole size
      r["capacity"] = tiles;
      // Who holds each tile, as runs: owner, count.
      Json runs = Json::array();
      std::uint64_t used = 0;
      for (std::uint64_t t = 0; t < tiles;) {
        const std::uint64_t at = rom.map->firstTile + t;
        // A tile beyond the owner table, past the layer's usable tile numbers, is counted as free;
        // the search for the run's end uses the same rule.
        const std::uint32_t o = at < owner_[l].size() ? owner_[l][at] : 0;
        std::uint64_t n = 1;
        while (t + n < tiles && (rom.map->firstTile + t + n < owner_[l].size() ? owner_[l][rom.map->firstTile + t + n] : 0) == o) ++n;
        // Owners 0, 0, 3, 3, 3 become the runs [0, 2] and [3, 3], with 3 tiles used. The counts
        // add up to the ROM's capacity.
        runs.push_back({o, n});
        // Used means not free, so startup, reserved and system tiles count along with those of the
        // assets.
        if (o != 0) used += n;
        t += n;
      }
      r["owners"] = runs;
      r["used"] = used;
      out.push_back(r);
    }
    return out;
  }

  // The tiles that an entry names but no frame or cell shows (a tile stored
  // turned or as an animation's run for a tile map), 64 to a row, each drawn
  // with the palette of its first user: the page draws every other tile
  // from its first frame's picture. The ranges kept for the system or the
  // game hold nothing of the set.
  Json atlases() {
    Json out = Json::object();
    for (const LayerRules& rules : LayerTable) {
      const std::size_t l = static_cast<std::size_t>(rules.layer);
      std::uint64_t count = 0;
      for (const LoadedRom& rom : loaded_.roms) {
        if (rom.map->kind->layer == rules.layer) count = std::max<std::uint64_t>(count, rom.map->firstTile + rom.map->tiles);
      }
      // Capped by the owner table's size, because firstUser_, which has the same size, is indexed
      // by these tile numbers below.
      count = std::min<std::uint64_t>(count, owner_[l].size());
      std::vector<bool> shown(static_cast<std::size_t>(count), false);
      for (const AssetMap& a : set_.map.assets) {
        if (a.layer != rules.layer) continue;
        // Goes over the asset's own units only. The mirrored and animated entries are held in
        // separate lists, so tiles that only they name stay unmarked and end up in the atlas.
        forEachEntry(a, [&](const MapEntry& e) {
          tilesOf(e, [&](std::uint32_t t) {
            if (t < shown.size()) shown[t] = true;
          });
        });
      }
      std::vector<std::uint32_t> tiles;
      for (std::uint32_t t = 0; t < count; ++t) {
        // A first user is required as well, since its entry supplies the palette; free, startup
        // and reserved tiles without one are left out.
        if (!shown[t] && firstUser_[l][t] >= 0) tiles.push_back(t);
      }
      // A layer with nothing to show gets no atlas key at all, which also avoids a picture of no
      // size.
      if (tiles.empty()) continue;
      constexpr std::uint32_t Across = 64;
      const std::uint32_t side = static_cast<std::uint32_t>(rules.side);
      // Rounded up to whole rows: 130 tiles take 3 rows of 64. With fewer than 64 tiles the
      // picture is only as wide as the tiles it has, so 10 tiles make it 10 wide.
      const std::uint32_t rows = static_cast<std::uint32_t>((tiles.size() + Across - 1) / Across);
      const std::uint32_t width = std::min<std::uint32_t>(Across, static_cast<std::uint32_t>(tiles.size())) * side;
      const std::uint32_t height = rows * side;
      // All zeros, so every pixel not written below stays fully transparent.
      std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4, 0);
      std::vector<std::uint8_t> block(side * side);
      for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::uint32_t t = tiles[i];
        // A tile that cannot be decoded leaves its cell empty rather than closing the gap, so the
        // places of the others still agree with the tiles list.
        if (!loaded_.decode(rules.layer, "the atlas", t, block.data())) continue;
        const std::array<ColourWord, 16> words =
            loaded_.palette(entries_[static_cast<std::size_t>(firstUser_[l][t])].palette);
        // Tile i = 70 lands in column 6 of row 1.
        const std::size_t x0 = (i % Across) * side, y0 = (i / Across) * side;
        for (std::uint32_t y = 0; y < side; ++y) {
          for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint8_t c = block[y * side + x];
            if (c == 0) continue;
            const auto rgb = drawnRgbOf(words[c]);
            std::uint8_t* p = &rgba[4 * ((y0 + y) * width + x0 + x)];
            p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255;
          }
        }
      }
      // The tiles list is the index to the picture: its element i is the tile number drawn in cell
      // i.
      out[std::string(rules.name)] = {{"uri", pngUri(width, height, rgba)}, {"across", Across}, {"side", side},
                                      {"tiles", tiles}};
    }
    return out;
  }

  // Draws one asset or tile map and returns it as a data address. It adds the picture's real size
  // to the page's total, so fits() has to be asked before the call and not after it.
  std::string drawn(const DrawChoice& choice) {
    const Result<DrawnSet> picture = drawLoadedSet(loaded_, choice, "the set");
    if (!picture) throw Refusal{"cannot draw '" + choice.only + "' for the report page: " + picture.reason()};
    pixelsDrawn_ += std::int64_t{picture->width} * picture->height;
    return pngUri(picture->width, picture->height, picture->rgba);
  }

  // Whether a picture of `pixels` more fits the page: none larger than
  // PagePictureMostPixels, and all of them together at most PageMostPixels,
  // so that the page stays one a browser opens at once. One that does not
  // is left out with a warning saying what draws it instead.
  bool fits(std::int64_t pixels, const std::string& what, const std::string& instead) {
    // Both limits are inclusive, and the total counts only pictures already drawn. Asking reserves
    // nothing.
    if (pixels <= PagePictureMostPixels && pixelsDrawn_ + pixels <= PageMostPixels) return true;
    // The warning reaches the page's notes through warnings_, and the names quoted in it give
    // note() something to link.
    warnings_.push_back(what + " is left off the page: its picture of " + std::to_string(pixels) + " pixels is more than " +
                        (pixels > PagePictureMostPixels ? "the " + std::to_string(PagePictureMostPixels) + " a picture"
                                                        : "the page's " + std::to_string(PageMostPixels) + " in all") +
                        " holds (" + instead + " draws it)");
    return false;
  }

  Json assets() {
    Json out = Json::array();
    // How many units use each tile, to say what a frame shares.
    std::map<std::pair<std::size_t, std::uint32_t>, std::uint32_t> unitsOf;
    for (const AssetMap& a : set_.map.assets) {
      for (const UnitMap& u : a.units) {
        // A set for each unit, so that a tile repeated inside one frame counts as one use and is
        // not mistaken for a shared tile.
        std::set<std::uint32_t> tiles;
        forEachEntry(u, [&](const MapEntry& e) { tilesOf(e, [&](std::uint32_t t) { tiles.insert(t); }); });
        for (const std::uint32_t t : tiles) ++unitsOf[{static_cast<std::size_t>(a.layer), t}];
      }
    }
    // The index i becomes the page's link "asset-i" here, in note() and in the budget, so the
    // assets must be written in the order of the map.
    for (std::size_t i = 0; i < set_.map.assets.size(); ++i) {
      const AssetMap& a = set_.map.assets[i];
      const LayerRules& rules = layerRules(a.layer);
      Json asset;
      asset["name"] = a.name;
      asset["layer"] = rules.name;
      asset["picture"] = a.picture;
      asset["owner"] = assetOwner_[i];
      Json units = Json::array();
      std::set<std::uint32_t> palettesUsed;
      for (std::size_t u = 0; u < a.units.size(); ++u) {
        const UnitMap& unit = a.units[u];
        // These count entries, not distinct tiles: a blank tile named ten times in a frame adds
        // ten to both tiles and blank.
        std::size_t longest = 0, tiles = 0, shared = 0, mirrored = 0, blank = 0;
        Json lines = Json::array();
        for (const auto& line : unit.lines) {
          longest = std::max(longest, line.size());
          Json entries = Json::array();
          for (const MapEntry& e : line) {
            ++tiles;
            palettesUsed.insert(e.palette);
            if (e.horizontalFlip || e.verticalFlip) ++mirrored;
            const auto n = unitsOf.find({static_cast<std::size_t>(a.layer), e.tile});
            // Shared means used by more than one unit, whether of this asset or of another on the
            // same layer. Only the entry's named tile is looked up, not the rest of an animated
            // run.
            if (n != unitsOf.end() && n->second > 1) ++shared;
            if (rules.blankTile && e.tile == *rules.blankTile) ++blank;
            // An entry is written as tile, palette, flips and automatic animation length. Flips
            // are 1 for horizontal and 2 for vertical, so 3 is both.
            entries.push_back({e.tile, e.palette, (e.horizontalFlip ? 1 : 0) | (e.verticalFlip ? 2 : 0), e.autoAnimation});
          }
          lines.push_back(entries);
        }
        // Where strips come first, each line is a column. Three lines of at most 4 tiles with a
        // side of 16 are then 48 wide and 64 high; on a layer of rows the same numbers would be 64
        // wide and 48 high.
        const std::int32_t across = static_cast<std::int32_t>(rules.stripsFirst ? unit.lines.size() : longest) * rules.side;
        const std::int32_t down = static_cast<std::int32_t>(rules.stripsFirst ? longest : unit.lines.size()) * rules.side;
        Json j;
        j["x"] = unit.x;
        j["y"] = unit.y;
        j["width"] = across;
        j["height"] = down;
        if (!unit.phases.empty()) j["phases"] = unit.phases;
        if (rules.stripsFirst) j["strips"] = unit.lines.size();
        j["tiles"] = tiles;
        j["shared"] = shared;
        j["mirrored"] = mirrored;
        if (rules.blankTile) j["blank"] = blank;
        j["lines"] = lines;
        // What the hardware has for it.
        if (a.layer == Layer::Sprite) {
          const std::size_t sprites = unit.lines.size();
          // Each strip takes one sprite, and the strips stand side by side, so the one count is
          // held against both the hardware's total and its limit for a line.
          if (sprites > HardwareSprites || sprites > SpritesOnALine) {
            const std::string w = who(a) + " " + std::string(rules.unit) + " " + std::to_string(u) + " takes " +
                                  std::to_string(sprites) + " sprites; the hardware has " +
                                  std::to_string(HardwareSprites) + " and draws " + std::to_string(SpritesOnALine) +
                                  " on one line: it cannot be shown whole at once";
            j["warning"] = w;
            warnings_.push_back(w);
          }
        } else if (across / rules.side > FixColumns || down / rules.side > FixRows) {
          const std::string w = who(a) + " " + std::string(rules.unit) + " " + std::to_string(u) + " covers " +
                                std::to_string(across / rules.side) + " x " + std::to_string(down / rules.side) +
                                " fix cells; the screen shows " + std::to_string(FixColumns) + " x " + std::to_string(FixRows) +
                  ": it cannot be shown whole at once";
          j["warning"] = w;
          warnings_.push_back(w);
        }
        units.push_back(j);
      }
      asset["unitWidth"] = a.unitWidth;
      asset["unitHeight"] = a.unitHeight;
      asset["units"] = units;
      asset["autoAnimation"] = a.autoAnimation;
      Json animations = Json::array();
      const std::vector<TileTable> tables = tileTables(a);
      // The animations and the tile tables may carry the same name; such a name is skipped in the
      // loop below and handled with the tables, where it is marked as a tile animation.
      const auto isTable = [&](const std::string& name) {
        return std::any_of(tables.begin(), tables.end(), [&](const TileTable& t) { return t.name == name; });
      };
      for (const AssetAnimation& animation : animationsOf(a)) {
        if (isTable(animation.name)) continue;
        Json steps = Json::array();
        for (const auto& [frame, ticks] : animation.steps) steps.push_back({{"frame", frame}, {"phase", 0}, {"ticks", ticks}});
        animations.push_back({{"name", animation.name}, {"steps", steps}});
      }
      for (std::size_t u = 0; u < a.units.size(); ++u) {
        // A single phase has nothing to play, so no animation is listed for it.
        if (a.units[u].phases.size() < 2) continue;
        Json steps = Json::array();
        for (std::size_t k = 0; k < a.units[u].phases.size(); ++k) {
          steps.push_back({{"frame", u}, {"phase", k}, {"ticks", autoTicks_}});
        }
        animations.push_back({{"name", std::string(rules.unit) + " " + std::to_string(u) + " auto-animation"},
                              {"auto", true},
                              {"steps", steps}});
      }
      // A tile animation plays the units whose tiles its frames name.
      for (const TileTable& t : tables) {
        Json steps = Json::array();
        for (std::size_t f = 0; f < t.frames.size(); ++f) {
          // A frame matches a unit when the tile numbers agree in order and in count; palettes and
          // flips are not compared. The first such unit is taken when several are alike.
          const auto unit = std::find_if(a.units.begin(), a.units.end(), [&](const UnitMap& u) {
            std::size_t k = 0;
            for (const auto& line : u.lines) {
              for (const MapEntry& e : line) {
                if (k >= t.frames[f].size() || t.frames[f][k++].tile != e.tile) return false;
              }
            }
            return k == t.frames[f].size();
          });
          // Stopping here leaves fewer steps than frames, which the check after the loop uses to
          // drop the whole animation rather than show it with frames missing.
          if (unit == a.units.end()) break;
          // At least one tick, so that a table holding zero or less does not give the page a step
          // without duration.
          steps.push_back({{"frame", unit - a.units.begin()}, {"phase", 0}, {"ticks", std::max<std::int64_t>(1, t.ticks[f])}});
        }
        if (steps.size() != t.frames.size()) continue;
        // animations.size() is the place that the next push_back fills, so this line must stay
        // before it. frames[0] exists because tileTables refuses a table without steps.
        tileAnimations_.push_back({i, animations.size(), t.frames[0]});
        animations.push_back({{"name", t.name}, {"tile", true}, {"steps", steps}});
      }
      asset["animations"] = animations;
      // The asset drawn, and drawn with each variant of the named palettes
      // it uses, as far as the page holds them.
      Json sheets = Json::object();
      DrawChoice choice;
      choice.only = a.name;
      choice.tileMaps = false;
      // The extent is measured from the sheet's origin to the furthest unit or phase, before
      // anything is drawn. A unit at x 32 in an asset with 32-pixel units gives a right edge of
      // 64.
      std::int64_t right = 0, bottom = 0;
      for (const UnitMap& u : a.units) {
        right = std::max<std::int64_t>(right, std::int64_t{u.x} + a.unitWidth);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{u.y} + a.unitHeight);
        for (const auto& [px, py] : u.phases) {
          right = std::max<std::int64_t>(right, std::int64_t{px} + a.unitWidth);
          bottom = std::max<std::int64_t>(bottom, std::int64_t{py} + a.unitHeight);
        }
      }
      // The variants of the named palettes it uses are drawn by the page
      // itself from one picture of palette and colour numbers: each swap
      // says which palette number is drawn with which.
      Json swaps = Json::object();
      for (const NamedPalette& p : set_.map.namedPalettes) {
        // Only palettes named by the units' entries count here.
        if (!palettesUsed.count(p.number)) continue;
        // Variants of the same name on several palettes gather into one swap. If palettes 3 and 4
        // both have a variant "red", numbered 7 and 8, swaps["red"] maps "3" to 7 and "4" to 8.
        for (const NamedPalette::Variant& v : p.variants) swaps[v.name][std::to_string(p.number)] = v.number;
      }
      const std::string drawsIt = "romview gfx --asset " + a.name;
      // Doubled when there are swaps, because a second picture of the same size, the one of
      // numbers, is then drawn too.
      const std::int64_t pixels = right * bottom * (swaps.empty() ? 1 : 2);
      if (fits(pixels, who(a), drawsIt)) {
        sheets[""] = drawn(choice);
        if (!swaps.empty()) {
          // Set only after the ordinary picture is drawn, since both calls use the same choice.
          choice.numbers = true;
          asset["numbers"] = drawn(choice);
          asset["swaps"] = swaps;
        }
      }
      asset["sheets"] = sheets;
      Json budget;
      budget["name"] = who(a);
      std::size_t most = 0;  // strips of the widest frame
      // The asset shows one unit at a time, so its cost in sprites is that of its largest unit and
      // not the sum of them.
      for (const UnitMap& u : a.units) most = std::max(most, u.lines.size());
      budget["kind"] = "asset";
      budget["link"] = "asset-" + std::to_string(i);
      budget["layer"] = rules.name;
      if (a.layer == Layer::Sprite) {
        budget["sprites"] = most;
        budget["perLine"] = most;
      } else {
        // Widest and tallest are taken separately, so the pair may come from two different units:
        // frames of 4 x 2 and 2 x 5 cells give 4 x 5.
        std::int64_t across = 0, down = 0;
        for (const Json& u : units) {
          across = std::max<std::int64_t>(across, u["width"].get<std::int64_t>() / rules.side);
          down = std::max<std::int64_t>(down, u["height"].get<std::int64_t>() / rules.side);
        }
        budget["cells"] = {across, down};
      }
      budget_.push_back(budget);
      out.push_back(asset);
    }
    return out;
  }

  Json tileMaps() {
    Json out = Json::array();
    for (std::size_t i = 0; i < set_.map.tileMaps.size(); ++i) {
      const TileMapWords& m = set_.map.tileMaps[i];
      const LayerRules& rules = layerRules(m.target);
      Json j;
      j["name"] = m.name;
      j["layer"] = rules.name;
      j["file"] = m.file;
      j["width"] = m.width;
      j["height"] = m.height;
      j["side"] = rules.side;
      // Starts at 1 so that a map without animated cells still gets one picture.
      int phases = 1;
      for (std::int32_t y = 0; y < m.height; ++y) {
        for (std::int32_t x = 0; x < m.width; ++x) {
          // The longest run in the map decides: cells with runs of 4 and of 8 give 8 pictures, one
          // for each phase.
          phases = std::max(phases, entryOfWords(m.target, &m.words[tileMapWordOf(m, x, y)]).autoAnimation);
        }
      }
      Json pictures = Json::array();
      DrawChoice choice;
      choice.only = m.name;
      choice.assets = false;
      // Counts the pictures of all phases together, so a map is put on the page with every phase
      // or with none.
      const std::int64_t pixels = std::int64_t{m.width} * m.height * rules.side * rules.side * phases;
      if (fits(pixels, "tilemap '" + m.name + "'", "romview gfx --asset " + m.name)) {
        for (int k = 0; k < phases; ++k) {
          choice.phase = static_cast<std::uint32_t>(k);
          pictures.push_back(drawn(choice));
        }
      }
      j["pictures"] = pictures;
      Json objects = Json::array();
      for (const MapObject& o : m.objects) {
        objects.push_back({{"name", o.name}, {"type", o.type}, {"x", o.x}, {"y", o.y}, {"width", o.width}, {"height", o.height}});
      }
      j["objects"] = objects;
      // The cells that show a tile animation's first frame (one tile a
      // frame), which the game animates from its tables: each with its
      // flips against the frame's own.
      Json animated = Json::array();
      for (const TileAnimationOnPage& t : tileAnimations_) {
        // A cell holds one tile, so only animations with one tile a frame can be matched to cells,
        // and only on the layer that the map is made for.
        if (set_.map.assets[t.asset].layer != m.target || t.first.size() != 1) continue;
        const MapEntry& first = t.first[0];
        Json cells = Json::array();
        for (std::int32_t y = 0; y < m.height; ++y) {
          for (std::int32_t x = 0; x < m.width; ++x) {
            const MapEntry e = entryOfWords(m.target, &m.words[tileMapWordOf(m, x, y)]);
            // A cell that the hardware already animates is left to its phase pictures.
            if (e.tile != first.tile || e.palette != first.palette || e.autoAnimation) continue;
            // Each bit says that the cell's flip differs from the frame's. A frame stored flipped
            // horizontally and a cell that is not give 1; the same flips on both give 0.
            const int flips = (e.horizontalFlip != first.horizontalFlip ? 1 : 0) | (e.verticalFlip != first.verticalFlip ? 2 : 0);
            cells.push_back({x, y, flips});
          }
        }
        if (!cells.empty()) animated.push_back({{"asset", t.asset}, {"animation", t.animation}, {"cells", cells}});
      }
      j["tileAnimations"] = animated;
      Json budget;
      budget["name"] = "tilemap '" + m.name + "'";
      budget["kind"] = "tilemap";
      budget["link"] = "map-" + std::to_string(i);
      budget["layer"] = rules.name;
      std::string warning;
      if (m.target == Layer::Sprite) {
        // Rounded up, since a sprite holds at most StripTiles tiles in height: a column one tile
        // taller than that needs two sprites.
        const std::int64_t perColumn = (m.height + StripTiles - 1) / StripTiles;
        const std::int64_t sprites = std::int64_t{m.width} * perColumn;
        budget["sprites"] = sprites;
        budget["perLine"] = m.width;
        // The sprite total covers all columns over the full height, while a single line crosses
        // each column once, so the width alone is held against the line's limit.
        if (sprites > HardwareSprites || m.width > static_cast<std::int32_t>(SpritesOnALine)) {
          warning = "tilemap '" + m.name + "' takes " + std::to_string(sprites) + " sprites, " + std::to_string(m.width) +
                    " on a line; the hardware has " + std::to_string(HardwareSprites) + " and draws " +
                    std::to_string(SpritesOnALine) + " on one line: it cannot be shown whole at once";
        }
      } else {
        budget["cells"] = {m.width, m.height};
        if (m.width > FixColumns || m.height > FixRows) {
          warning = "tilemap '" + m.name + "' covers " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                    " fix cells; the screen shows " + std::to_string(FixColumns) + " x " + std::to_string(FixRows) +
                  ": it cannot be shown whole at once";
        }
      }
      if (!warning.empty()) {
        j["warning"] = warning;
        warnings_.push_back(warning);
      }
      budget_.push_back(budget);
      out.push_back(j);
    }
    return out;
  }

  const SetDescription& d_;
  const BuiltSet& set_;
  SetFiles loaded_;
  std::int64_t autoTicks_ = 8;
  Json owners_;
  std::vector<bool> ownsTiles_;  // by owner: an asset's own (which the first asset to use a tile keeps)
  // By layer number, then tile number: a place in owners_, with 0 for a free tile.
  std::array<std::vector<std::uint32_t>, 2> owner_;
  std::array<std::vector<std::int64_t>, 2> firstUser_;  // into entries_
  // A copy of every entry that measureTiles visited, in that order. firstUser_ holds places in
  // this list, so nothing may be removed or moved in it.
  std::vector<MapEntry> entries_;
  std::map<std::size_t, std::uint32_t> assetOwner_;
  std::vector<std::string> warnings_;
  // Grows with each picture made by drawn(); atlas pictures are not counted.
  std::int64_t pixelsDrawn_ = 0;
  // Each tile animation on the page: its asset, its place among the
  // asset's animations, and its first frame's tiles.
  struct TileAnimationOnPage {
    std::size_t asset, animation;
    std::vector<MapEntry> first;
  };
  std::vector<TileAnimationOnPage> tileAnimations_;
  Json budget_ = Json::array();
};

// Text inside the page's markup.
std::string escaped(const std::string& text) {
  // One pass over the original text, so the ampersands of replacements already written are not
  // escaped again.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Must match the page's markup character for character, as stampPageTime finds the time by
// searching for it.
constexpr std::string_view WhenOpening = "<script type=\"application/json\" id=\"when\">";
// There is no space after the colon because scriptJson writes compact JSON; a change to indented
// output would keep stampPageTime from finding the key.
constexpr std::string_view MillisecondsKey = "\"milliseconds\":";

// JSON inside a script element: nothing in it may close the element.
std::string scriptJson(const Json& json) {
  // Bytes that are not valid UTF-8 are replaced, where the library's default would throw an
  // exception that reportPage does not catch.
  std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In JSON this character can occur only inside strings, where the escape reads back as the
    // same character, so the data is unchanged for the page's script.
    if (text[i] == '<') {
      out += "\\u003c";
    } else {
      out += text[i];
    }
  }
  return out;
}

// The template with each of its slots ("{{data}}") filled, in one pass: no
// text filled in is read for slots.
std::string filled(std::string_view page, const std::map<std::string, std::string, std::less<>>& slots) {
  std::string out;
  for (std::size_t at = 0; at < page.size();) {
    const std::size_t open = page.find("{{", at);
    // Without an opening the search for a close is skipped and the same "not found" value is
    // passed on, so one test covers both cases and the rest of the page is copied as it stands.
    const std::size_t close = open == std::string_view::npos ? open : page.find("}}", open);
    if (close == std::string_view::npos) {
      out += page.substr(at);
      break;
    }
    out += page.substr(at, open - at);
    const auto slot = slots.find(page.substr(open + 2, close - open - 2));
    // An unknown slot is copied with its braces, so a misspelt name shows up in the page instead
    // of vanishing.
    out += slot != slots.end() ? slot->second : std::string(page.substr(open, close + 2 - open));
    // Goes on after the slot in the template, never in the text just added, so a title containing
    // "{{data}}" stays plain text.
    at = close + 2;
  }
  return out;
}

}  // namespace

// Arranges a built set as the drawing code expects a loaded one: a copy of the map, the palettes
// read from the palette file's bytes, and one LoadedRom for each ROM part.
SetFiles loadedSet(const BuiltSet& set) {
  SetFiles out;
  out.map = set.map;
  // Takes whole palette files only; a shorter remainder at the end is not read.
  for (std::size_t p = 0; p + PaletteFileBytes <= set.paletteFile.size(); p += PaletteFileBytes) {
    const std::optional<PaletteTable> table = paletteFromFileBytes(std::span(set.paletteFile).subspan(p, PaletteFileBytes));
    if (table) out.palettes.insert(out.palettes.end(), table->begin(), table->end());
  }
  // Parts and map entries are paired purely by position, so set.roms must list its parts in the
  // same order as map.roms. Parts beyond the map's list are ignored.
  std::size_t r = 0;
  for (const BuiltRom& rom : set.roms) {
    for (const RomPart& part : rom.parts) {
      if (r >= out.map.roms.size()) break;
      // Each LoadedRom points into this object's own map.roms, so that list must not grow or be
      // replaced afterwards. The tile count comes from the file size: 4096 bytes of 32-byte tiles
      // are 128 tiles.
      LoadedRom loaded{&out.map.roms[r++], part.files, part.fileBytes / tileKind(rom.kind->tiles).tileBytes};
      out.roms.push_back(std::move(loaded));
    }
  }
  return out;
}

Result<std::string> reportPage(const SetDescription& description, const BuiltSet& set, const ReportFacts& facts) {
  // Asked before any work is done, since the page's pictures cannot be made without it.
  if (!pngSupported()) return Failure{"the report page's pictures are PNG, which this build cannot write"};
  try {
    // The page object must live through data(), which builds everything; the Json it returns is
    // complete in itself.
    Page page(description, set);
    const Json data = page.data(facts);
    return filled(ReportPageTemplate,
                  {{"title", escaped(facts.title)},
                   {"style", ReportStyleTemplate},
                   {"when", scriptJson(Json{{"stamp", facts.stamp}, {"milliseconds", facts.milliseconds}})},
                   {"data", scriptJson(data)},
                   {"script", ReportScriptTemplate}});
  } catch (const Refusal& failed) {
    // Only refusals become a Failure; other exceptions pass through to the caller.
    return Failure{failed.text};
  }
}

// Rewrites the time in a finished page without building it again. If any landmark is absent the
// page is left exactly as it was, and no error is reported.
void stampPageTime(std::string& page, std::int64_t milliseconds) {
  const std::size_t when = page.find(WhenOpening);
  if (when == std::string::npos) return;
  // The search starts at the element's opening, so the same key earlier in the page is not
  // touched.
  const std::size_t key = page.find(MillisecondsKey, when);
  if (key == std::string::npos) return;
  const std::size_t from = key + MillisecondsKey.size();
  // Finds the end of the old number. In "milliseconds":0} only the 0 is replaced, and a longer
  // number simply moves the rest of the page along.
  const std::size_t to = page.find_first_not_of("0123456789", from);
  if (to == std::string::npos) return;
  page.replace(from, to - from, std::to_string(milliseconds));
}

}  // namespace kit
