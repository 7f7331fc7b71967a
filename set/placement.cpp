/*
 * Turns the units of one layer into stored tiles and the map entries that refer to them. A Placer
 * is built for a single call: its constructor marks the numbers that must not be handed out, and
 * then its run places assets with a fixed first tile before the rest, so that the search for free
 * numbers steps around them. Each tile is turned into colour numbers in a shared scratch block,
 * then put at its fixed number, replaced by the blank tile, matched with a stored tile or its
 * mirror, or given a new number. Auto-animated units skip the matching and take whole aligned
 * runs.
 */
#include "set/placement.h"

#include <algorithm>
#include <set>

#include "formats/tile_flips.h"
#include "formats/eyecatcher.h"

namespace kit {

namespace {

// Who holds each tile number of a layer: 0 for nobody, otherwise an index
// into the names of the holders. Numbers are handed out lowest free first,
// or as an aligned run beyond every number handed out so far.
class TileNumbers {
 public:
  // Holder 0 stands for nobody, so a nameless entry fills that index and the real holders start at
  // 1.
  explicit TileNumbers(std::uint32_t count) : count_(count) {
    names_.emplace_back();
    yields_.push_back(false);
  }

  // The list grows only as far as the highest number taken; anything past its end is free.
  std::uint32_t holder(std::uint32_t tile) const { return tile < holders_.size() ? holders_[tile] : 0; }
  const std::string& name(std::uint32_t holder) const { return names_[holder]; }
  // A holder that an asset placed at its first tile may take tiles from.
  bool yields(std::uint32_t holder) const { return yields_[holder]; }
  // Names and yield flags grow together, so the returned index is good for both.
  std::uint32_t addHolder(std::string name, bool yields = false) {
    names_.push_back(std::move(name));
    yields_.push_back(yields);
    return static_cast<std::uint32_t>(names_.size() - 1);
  }

  // Overwrites the present holder without asking, so callers look first. This is also how a fixed
  // asset gets a number from a holder that yields.
  void take(std::uint32_t tile, std::uint32_t holder) {
    if (holders_.size() <= tile) holders_.resize(std::size_t{tile} + 1, 0);
    holders_[tile] = holder;
  }

  // The lowest free number, or `count` when none is left.
  std::uint32_t one(std::uint32_t holder) {
    while (cursor_ < count_ && this->holder(cursor_) != 0) ++cursor_;
    // A full layer is reported by the count itself, which is no valid number; callers compare with
    // it and refuse.
    if (cursor_ == count_) return count_;
    take(cursor_, holder);
    // The cursor stays on the number just taken, and the next call moves past it.
    end_ = std::max(end_, cursor_ + 1);
    return cursor_;
  }

  // The first run of `length` free numbers that begins on a multiple of
  // `length` at or beyond `end`, or `count` when none fits.
  std::uint32_t aligned(std::uint32_t length, std::uint32_t holder) {
    // Rounds end_ up to a multiple of the length: with end_ 5 and length 4 the base is 8. Numbers
    // 5 to 7 stay free, and since the cursor is not moved, one() can still hand them out. The sum
    // is 64-bit so that it can't wrap.
    std::uint64_t base = (std::uint64_t{end_} + length - 1) / length * length;
    for (;; base += length) {
      if (base + length > count_) return count_;
      bool free = true;
      // The check is needed even beyond end_, because end_ doesn't follow numbers marked by take()
      // alone, such as reserved ranges and fixed assets.
      for (std::uint32_t k = 0; k < length && free; ++k) free = this->holder(static_cast<std::uint32_t>(base) + k) == 0;
      if (free) break;
    }
    for (std::uint32_t k = 0; k < length; ++k) take(static_cast<std::uint32_t>(base) + k, holder);
    end_ = static_cast<std::uint32_t>(base) + length;
    return static_cast<std::uint32_t>(base);
  }

 private:
  std::uint32_t count_;
  // Stays true because no number is ever given back.
  std::uint32_t cursor_ = 0;  // every number below it is held
  std::uint32_t end_ = 0;     // one past the highest number handed out
  std::vector<std::uint32_t> holders_;
  std::vector<std::string> names_;
  std::vector<bool> yields_;
};

// True when each pixel has colour number 0, the transparent one.
bool isBlank(const std::uint8_t* block, std::size_t size) {
  return std::all_of(block, block + size, [](std::uint8_t c) { return c == 0; });
}

// Good for one run: run() moves the result out. The constructor's arguments are kept by reference
// and must outlive the object.
class Placer {
 public:
  Placer(const LayerRules& rules, const SetDescription& description, const Sources& sources,
         const std::vector<UnitColours>& colours, const PaletteAssignment& palettes)
      : rules_(rules), sources_(sources), colours_(colours), palettes_(palettes),
        bytes_(static_cast<std::size_t>(rules.side * rules.side)), numbers_(rules.tileNumbers),
        out_(bytes_), block_(bytes_), mirrored_(bytes_) {
    blankTile_ = rules.blankTile;
    // The tiles the system needs blank, the ranges the description keeps
    // free, and the startup animation's fix tiles, unless an asset is placed
    // there on purpose.
    const std::uint32_t blank = numbers_.addHolder("the blank tile");
    // Kept with its reason, which placeFixed() quotes when an asset would put something visible
    // there.
    keptBlank_.push_back({rules.keptBlank, std::string(rules.keptBlankWhy)});
    const std::optional<std::uint32_t> bank = description.eyecatcherBank;
    if (bank && rules.layer == Layer::Sprite) {
      keptBlank_.push_back({*bank * EyecatcherBankTiles + BankBlankTile, "the startup animation pads its logo with it"});
    }
    // Marked before the reserved ranges, which leave held numbers alone, so a kept tile inside a
    // range keeps its own holder and message.
    for (const auto& [tile, why] : keptBlank_) numbers_.take(tile, blank);
    for (const TileRange& range : description.reserved[static_cast<std::size_t>(rules.layer)]) {
      const std::uint32_t holder = numbers_.addHolder("the reserved range " + range.text + " (" + range.where + ")");
      // The range includes its last tile. The 64-bit counter lets the loop end even when that is
      // the largest 32-bit number.
      for (std::uint64_t t = range.first; t <= range.last; ++t) {
        if (numbers_.holder(static_cast<std::uint32_t>(t)) == 0) numbers_.take(static_cast<std::uint32_t>(t), holder);
      }
    }
    if (bank && rules.layer == Layer::Fix) {
      // This holder yields: free-number searches pass its tiles by, but an asset with a first tile
      // may take them over.
      const std::uint32_t startup = numbers_.addHolder("the startup animation", true);
      for (const std::uint16_t t : EyecatcherFixTiles) {
        if (numbers_.holder(t) == 0) numbers_.take(t, startup);
      }
    }
  }

  PlacedLayer run() {
    std::vector<std::size_t> assets;  // into sources_.assets
    for (std::size_t a = 0; a < sources_.assets.size(); ++a) {
      if (sources_.assets[a].rules->layer == rules_.layer) assets.push_back(a);
    }
    // Sized before placing, so each asset writes to its own index. The results stay in the
    // description's order although placing goes in two passes.
    out_.maps.resize(assets.size());
    out_.assets.resize(assets.size());
    std::size_t tiles = 1;  // the blank tile
    for (std::size_t a : assets) {
      const SourceAsset& asset = sources_.assets[a];
      // Without auto-animation the phase count is 0, and a unit still brings one tile.
      tiles += asset.unitCount * std::max(1, asset.description->autoAnimation);
    }
    out_.tiles.reserve(tiles);
    // Assets with a first tile go first. Otherwise a shared or new tile could already sit on a
    // number they must have.
    for (const bool fixedPlace : {true, false}) {
      for (std::size_t i = 0; i < assets.size(); ++i) {
        const SourceAsset& a = sources_.assets[assets[i]];
        if (a.description->firstTile.has_value() == fixedPlace) place(a, out_.maps[i], out_.assets[i]);
      }
    }
    for (const AssetPlacement& p : out_.assets) out_.counts.stored += p.tileCount;
    out_.tilesUsed = std::max(out_.tilesUsed, out_.tiles.tiles());
    return std::move(out_);
  }

 private:
  const PaletteWords& paletteOf(std::size_t unit) const {
    // Static, because the function returns a reference to it.
    static const PaletteWords none{};
    return colours_[unit].blank ? none : palettes_.palettes[palettes_.paletteOf[unit]];
  }

  [[noreturn]] void full(const SourceAsset& a) const {
    throw Refusal{a.label + ": the " + std::string(rules_.plural) + " need more than " +
                  std::to_string(rules_.tileNumbers) + " tiles; " + std::string(rules_.reach)};
  }

  // A tile of an asset with a first tile: at its own number, whatever it
  // holds. A frame's tiles go row by row across it (or strip by strip, as
  // the map lists them), frame after frame; a cell's row by row.
  std::uint32_t placeFixed(const SourceAsset& a, std::size_t n, bool blank, std::uint32_t holder) {
    const std::string unit = std::string(rules_.unit) + " " + std::to_string(n / perUnit_);
    std::size_t order = n;
    if (rules_.stripsFirst && a.description->tileOrder == TileOrder::Rows) {
      // Turns strip order into row order within the frame. For a frame 2 across and 3 down, n = 7
      // gives i = 1, the second tile of the first strip; order is 7 - 1 + 1 * 2 + 0 = 8, the third
      // tile in row order of the second frame.
      const std::size_t i = n % perUnit_, down = static_cast<std::size_t>(a.height / rules_.side);
      const std::size_t across = perUnit_ / down;
      order = n - i + (i % down) * across + i / down;
    }
    const std::uint64_t at = std::uint64_t{*a.description->firstTile} + order;
    if (at >= rules_.tileNumbers) {
      throw Refusal{a.label + ": " + unit + " would go to tile " + std::to_string(at) + "; " +
                    std::string(rules_.reach)};
    }
    const auto tile = static_cast<std::uint32_t>(at);
    const auto kept = std::find_if(keptBlank_.begin(), keptBlank_.end(), [&](const auto& k) { return k.first == tile; });
    // A blank tile may land on a kept number. The number isn't taken over then, so it stays kept
    // for later assets too.
    if (kept != keptBlank_.end()) {
      if (!blank) {
        throw Refusal{a.label + ": " + unit + " would put a tile that is not blank at tile " + std::to_string(tile) +
                      ", which stays blank (" + kept->second + ")"};
      }
    } else if (const std::uint32_t other = numbers_.holder(tile); other != 0 && !numbers_.yields(other)) {
      throw Refusal{a.label + ": " + unit + " would go to tile " + std::to_string(tile) + ", which " +
                    numbers_.name(other) + " takes"};
    } else {
      numbers_.take(tile, holder);
    }
    out_.tiles.put(tile, block_.data(), !blank);
    return tile;
  }

  void place(const SourceAsset& a, AssetMap& map, AssetPlacement& summary) {
    const AssetDescription& given = *a.description;
    const std::uint32_t holder = numbers_.addHolder(std::string(rules_.name) + " '" + given.name + "'");
    // Relies on the order of the enum: on a layer without flip bits a setting above Exact drops to
    // Exact, and lower ones stay.
    const Dedupe dedupe = rules_.flips ? given.dedupe : std::min(given.dedupe, Dedupe::Exact);
    const int phases = given.autoAnimation;
    summary.widthTiles = a.width / rules_.side;
    summary.heightTiles = a.height / rules_.side;
    map.layer = rules_.layer;
    map.name = given.name;
    map.picture = given.picture;
    map.unitWidth = a.width;
    map.unitHeight = a.height;
    map.autoAnimation = phases;
    map.data = given.data;
    map.data.insert(map.data.end(), a.data.begin(), a.data.end());
    // placeFixed() reads this too, so it must be set before the first tile is stored.
    perUnit_ = static_cast<std::size_t>(summary.widthTiles) * static_cast<std::size_t>(summary.heightTiles);
    // A line is a strip or a row. A frame 2 across and 3 down has 2 lines of 3 with strips first,
    // otherwise 3 lines of 2.
    const std::size_t lineLength =
        static_cast<std::size_t>(rules_.stripsFirst ? summary.heightTiles : summary.widthTiles);
    std::set<std::uint8_t> palettes;
    std::vector<std::uint32_t> added;
    for (std::size_t n = 0; n < a.unitCount; ++n) {
      // The same index serves the units, their colours and their palettes.
      const std::size_t u = a.firstUnit + n;
      const Unit& unit = sources_.units[u];
      // A frame starts every perUnit_ units, and its first unit is its top left tile, so that
      // tile's place is the frame's.
      if (n % perUnit_ == 0) {
        UnitMap frame;
        frame.x = a.origin.x + unit.tiles[0].x;
        frame.y = a.origin.y + unit.tiles[0].y;
        for (int k = 0; k < phases; ++k) {
          const TileAt& place = a.places[static_cast<std::size_t>(k)];
          frame.phases.push_back({a.origin.x + place.x, a.origin.y + place.y});
        }
        frame.lines.resize(perUnit_ / lineLength);
        map.units.push_back(std::move(frame));
      }
      MapEntry entry;
      // Fits in a byte, because the palette stage refuses numbers above 255.
      entry.palette = static_cast<std::uint8_t>(colours_[u].blank ? 0 : palettes_.paletteOf[u]);
      entry.autoAnimation = phases;
      out_.counts.tiles += unit.tiles.size();
      bool blank = colours_[u].blank;
      if (phases != 0) {
        storeRun(a, u, holder, entry, added);
      } else {
        store(a, u, given.firstTile ? std::optional<std::size_t>(n) : std::nullopt, dedupe, holder, entry, blank,
              added);
      }
      // store() may have found the tile blank and set this flag. Blank tiles add no palette to the
      // asset's list.
      if (!blank) palettes.insert(entry.palette);
      out_.tilesUsed = std::max(out_.tilesUsed, entry.tile + 1);
      map.units.back().lines[(n % perUnit_) / lineLength].push_back(entry);
    }
    // The mirrors the tile maps need, each stored as any other tile.
    for (std::size_t m = 0; m < a.mirrors.size(); ++m) {
      const std::size_t u = a.firstMirror + m;
      MapEntry entry;
      entry.palette = static_cast<std::uint8_t>(colours_[u].blank ? 0 : palettes_.paletteOf[u]);
      bool blank = colours_[u].blank;
      out_.counts.tiles += 1;
      // No fixed index is passed, so even for an asset with a first tile the mirrors are shared or
      // take free numbers.
      store(a, u, std::nullopt, dedupe, holder, entry, blank, added);
      if (!blank) palettes.insert(entry.palette);
      out_.tilesUsed = std::max(out_.tilesUsed, entry.tile + 1);
      map.mirrored.push_back({a.mirrors[m].first, a.mirrors[m].second, entry});
    }
    // The tile maps' auto-animations.
    for (std::size_t m = 0; m < a.animated.size(); ++m) {
      const std::size_t u = a.firstAnimated + m;
      const auto phases = static_cast<std::uint32_t>(sources_.units[u].tiles.size());
      MapEntry entry;
      entry.palette = static_cast<std::uint8_t>(colours_[u].blank ? 0 : palettes_.paletteOf[u]);
      entry.autoAnimation = static_cast<int>(phases);
      out_.counts.tiles += phases;
      storeRun(a, u, holder, entry, added);
      if (!colours_[u].blank) palettes.insert(entry.palette);
      // The entry names only the first tile of the run, so the whole run is counted.
      out_.tilesUsed = std::max(out_.tilesUsed, entry.tile + phases);
      map.animated.push_back({a.animated[m], entry});
    }
    // The smallest and not the first: after a run, later tiles may fill the lower numbers its
    // alignment skipped.
    if (!added.empty()) summary.firstTile = *std::min_element(added.begin(), added.end());
    summary.tileCount = static_cast<std::uint32_t>(added.size());
    summary.palettes.assign(palettes.begin(), palettes.end());
  }

  // Stores an auto-animated unit: each phase at its place in an aligned run
  // of tiles, blank or not; the run's first is the entry's tile.
  void storeRun(const SourceAsset& a, std::size_t u, std::uint32_t holder, MapEntry& entry,
                std::vector<std::uint32_t>& added) {
    const Unit& unit = sources_.units[u];
    const auto phases = static_cast<std::uint32_t>(unit.tiles.size());
    // Runs are never matched with stored tiles, as the phases have to stay side by side.
    entry.tile = numbers_.aligned(phases, holder);
    if (entry.tile == rules_.tileNumbers) full(a);
    for (std::uint32_t k = 0; k < phases; ++k) {
      colourNumbers(a, unit.tiles[k], paletteOf(u), block_.data());
      out_.tiles.put(entry.tile + k, block_.data(), !isBlank(block_.data(), bytes_));
      added.push_back(entry.tile + k);
    }
  }

  // Stores one tile of a unit (not auto-animated), mirrored as the unit
  // says: at its own number for an asset with a first tile (`fixedIndex`),
  // or as the layer's blank tile, shared with a stored tile, or at the
  // lowest free number.
  void store(const SourceAsset& a, std::size_t u, std::optional<std::size_t> fixedIndex, Dedupe dedupe,
             std::uint32_t holder, MapEntry& entry, bool& blank, std::vector<std::uint32_t>& added) {
    const Unit& unit = sources_.units[u];
    colourNumbers(a, unit.tiles[0], paletteOf(u), block_.data());
    if (unit.mirror != 0) {
      turnBlock(block_.data(), mirrored_.data(), rules_.side, unit.mirror);
      // After the swap block_ again holds the tile to store, and mirrored_ is free as scratch for
      // the flip search.
      std::swap(block_, mirrored_);
    }
    // A unit not marked blank can still come out with only colour number 0. The caller gets this
    // answer through the reference.
    blank = blank || isBlank(block_.data(), bytes_);
    if (blank) entry.palette = 0;
    std::optional<std::uint32_t> found;
    // A fixed tile is put at its number without any search for a twin, and counts as added even
    // when blank.
    if (fixedIndex) {
      found = placeFixed(a, *fixedIndex, blank, holder);
      added.push_back(*found);
    } else if (blank) {
      ++out_.counts.blank;
      // Only the first blank tile of a layer without a set blank tile gets here; later ones share
      // its number.
      if (!blankTile_) {
        blankTile_ = numbers_.one(holder);
        if (*blankTile_ == rules_.tileNumbers) full(a);
        out_.tiles.put(*blankTile_, block_.data(), false);
        added.push_back(*blankTile_);
      }
      found = blankTile_;
    } else if (dedupe != Dedupe::None && (found = out_.tiles.find(block_.data()))) {
      ++out_.counts.identical;
    } else if (dedupe == Dedupe::Flips) {
      // 1 is horizontal, 2 vertical, 3 both. Mirroring twice gives the tile back, so if the
      // mirrored block is already stored, drawing that one with the same flips shows this tile.
      for (int flip = 1; flip < 4 && !found; ++flip) {
        mirrorBlock(block_.data(), mirrored_.data(), rules_.side, flip & 1, flip & 2);
        if ((found = out_.tiles.find(mirrored_.data()))) {
          entry.horizontalFlip = flip & 1;
          entry.verticalFlip = flip & 2;
          ++out_.counts.mirrored;
        }
      }
    }
    if (!found) {
      // No match, or matching is switched off for this asset.
      found = numbers_.one(holder);
      if (*found == rules_.tileNumbers) full(a);
      out_.tiles.put(*found, block_.data());
      added.push_back(*found);
    }
    entry.tile = *found;
  }

  const LayerRules& rules_;
  const Sources& sources_;
  const std::vector<UnitColours>& colours_;
  const PaletteAssignment& palettes_;
  // Has to stay declared above the result and the scratch blocks, whose constructors use it.
  std::size_t bytes_;
  TileNumbers numbers_;
  PlacedLayer out_;
  std::vector<std::uint8_t> block_, mirrored_;
  // While empty, store() picks a number when the first blank tile comes up.
  std::optional<std::uint32_t> blankTile_;
  std::vector<std::pair<std::uint32_t, std::string>> keptBlank_;  // each tile and why
  std::size_t perUnit_ = 1;
};

}  // namespace

Result<PlacedLayer> placeLayer(const LayerRules& rules, const SetDescription& description, const Sources& sources,
                               const std::vector<UnitColours>& colours, const PaletteAssignment& palettes) {
  return refusing([&]() -> Result<PlacedLayer> { return Placer(rules, description, sources, colours, palettes).run(); });
}

}  // namespace kit
