/*
 * Builds a set of Neo Geo graphics from a description: palettes, sprite and fix ROM images, and a
 * map that tells where each picture's tiles went. Builder cuts the pictures into units that need
 * one palette each, chooses palettes for the whole set at once, turns pixels into colour numbers,
 * and stores tiles under their numbers, sharing equal ones where allowed. The ROM images are
 * encoded last, from those stores. The steps of run() depend on this order, as each reads what
 * earlier ones left in units_, out_ and the stores. A problem is thrown as a Refusal and leaves
 * buildSet() as a Failure.
 */
#include "tools/gfxbuild/build.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "convert/tile_flips.h"
#include "formats/fix_tile.h"
#include "formats/map_words.h"
#include "formats/palette.h"
#include "formats/sprite_tile.h"
#include "picture/picture_file.h"
#include "platform/platform.h"
#include "tools/gfxbuild/palette_packing.h"

namespace kit {

namespace {

// Thrown to leave the build from any depth. The text is the whole message, since buildSet() hands
// it on unchanged.
struct Refusal {
  std::string text;
};

// One tile of a source picture: its top-left pixel.
struct TileAt {
  std::int32_t x = 0, y = 0;
};

// Tiles that share one palette: a single tile, or the phases of one
// auto-animated tile position.
struct Unit {
  std::size_t asset = 0;  // into the loaded assets
  std::vector<TileAt> tiles;
  bool blank = true;                // no pixel of any tile is drawn
  std::optional<PaletteWords> bank; // an indexed picture's bank, as words
  ColourSet colours;                // a true-colour picture's colours
  // Set by choosePalettes(); a blank unit keeps 0.
  std::size_t palette = 0;          // the palette chosen
};

struct LoadedAsset {
  bool fix = false;
  std::size_t entry = 0;  // index into the description's sprites or fixes
  std::string label;     // "game.toml:7: sprite 'hero'"
  std::string pictureName;
  ColourPicture picture;
  std::int32_t width = 0, height = 0;  // of a frame or a cell
  std::int32_t across = 0, down = 0;   // frames or cells in the picture
  int side = 16;
  // Indexes into the Builder's units_, in the order that cut() makes them; the placing steps rely
  // on that order.
  std::vector<std::size_t> units;
};

std::string position(const TileAt& at) { return "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")"; }

// Colours are compared as palette words, so two RGB values that give the same word count as one
// colour.
ColourWord wordOfPixel(const std::uint8_t* rgba) { return colourWordOf(rgba[0], rgba[1], rgba[2]); }

// Reads the unit's pixels for its colour requirement.
void measureColours(const LoadedAsset& asset, Unit& unit) {
  const ColourPicture& p = asset.picture;
  const std::size_t width = static_cast<std::size_t>(p.width);
  // -1 means that no drawn pixel has been seen yet.
  int bank = -1, bankColour = 0;
  std::set<ColourWord> words;
  // All phases are measured together, because a map entry has one palette for the whole animation.
  for (const TileAt& at : unit.tiles) {
    for (int y = 0; y < asset.side; ++y) {
      const std::size_t row = static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x);
      for (int x = 0; x < asset.side; ++x) {
        if (p.indexed) {
          const int index = p.pixels[row + static_cast<std::size_t>(x)];
          // Colour 0 of each bank is transparent, so it ties the tile to no bank. A tile with the
          // indexes 0, 32 and 35 uses bank 2 alone (35 / 16); adding 50 would bring in bank 3 and
          // be refused.
          if (index % 16 == 0) continue;
          if (bank >= 0 && index / 16 != bank) {
            throw Refusal{asset.label + ": the tile at " + position(unit.tiles[0]) + " of '" + asset.pictureName +
                          "'" + (unit.tiles.size() > 1 ? " (with its phases)" : "") + " mixes palette banks " +
                          std::to_string(bank) + " and " + std::to_string(index / 16) + " (colours " +
                          std::to_string(bankColour) + " and " + std::to_string(index) +
                          "); a tile uses one bank of 16 colours"};
          }
          bank = index / 16;
          bankColour = index;
        } else {
          const std::uint8_t* rgba = &p.pixels[4 * (row + static_cast<std::size_t>(x))];
          // A pixel is drawn from alpha 128 up. colourNumbers() must use the same limit, or it
          // would look for colours that were not counted here.
          if (rgba[3] >= 128) words.insert(wordOfPixel(rgba));
        }
      }
    }
  }
  if (p.indexed) {
    unit.blank = bank < 0;
    if (!unit.blank) {
      PaletteWords palette{};
      // All 15 colours of the bank are taken, whether the tile uses them or not, so tiles of one
      // bank get equal palettes. Entry 0 stays 0, and banks that differ only there count as one.
      for (int i = 1; i < 16; ++i) {
        const auto& c = p.palette[static_cast<std::size_t>(bank * 16 + i)];
        palette[static_cast<std::size_t>(i)] = colourWordOf(c[0], c[1], c[2]);
      }
      unit.bank = palette;
    }
    return;
  }
  unit.blank = words.empty();
  if (words.size() > PaletteColours) {
    throw Refusal{asset.label + ": the tile at " + position(unit.tiles[0]) + " of '" + asset.pictureName + "'" +
                  (unit.tiles.size() > 1 ? " (with its phases)" : "") + " has " + std::to_string(words.size()) +
                  " colours; a tile may have 15 and transparency"};
  }
  // The set hands its words over sorted and without repeats, so tiles with the same colours get
  // equal lists.
  unit.colours.assign(words.begin(), words.end());
}

// The colour numbers of one tile through its palette.
void colourNumbers(const LoadedAsset& asset, const TileAt& at, const PaletteWords& palette, std::uint8_t* block) {
  // Writes one byte a pixel, row after row, side x side bytes in all. The unit must have passed
  // measureColours(), and the palette must be the one chosen for it.
  const ColourPicture& p = asset.picture;
  const std::size_t width = static_cast<std::size_t>(p.width);
  for (int y = 0; y < asset.side; ++y) {
    const std::size_t row = static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x);
    std::uint8_t* out = block + y * asset.side;
    for (int x = 0; x < asset.side; ++x) {
      if (p.indexed) {
        // The bank was copied into its palette entry for entry, so index 35 is simply colour 3 and
        // no search is needed.
        out[x] = p.pixels[row + static_cast<std::size_t>(x)] % 16;
        continue;
      }
      const std::uint8_t* rgba = &p.pixels[4 * (row + static_cast<std::size_t>(x))];
      out[x] = 0;
      if (rgba[3] < 128) continue;
      const ColourWord word = wordOfPixel(rgba);
      // Starts at 1, as 0 means transparent. Where a palette holds the same word twice the lower
      // number wins, so equal tiles under one palette give equal blocks.
      for (std::uint8_t c = 1; c < 16; ++c) {
        if (palette[c] == word) {
          out[x] = c;
          break;
        }
      }
    }
  }
}

// Unit::blank speaks for all phases together; this looks at one block, and so finds an empty phase
// within an animation that is not blank.
bool isBlank(const std::uint8_t* block, std::size_t size) {
  return std::all_of(block, block + size, [](std::uint8_t c) { return c == 0; });
}

// Reads eight bytes at a time, so `size` must be a multiple of 8 or the last read would pass the
// block's end. Equal blocks give equal hashes, but not the other way round.
std::uint64_t hashBlock(const std::uint8_t* block, std::size_t size) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < size; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, block + i, 8);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  return h;
}

// Stored tiles, found again by their colour numbers.
class TileStore {
 public:
  explicit TileStore(std::size_t blockBytes) : bytes_(blockBytes) {}

  std::optional<std::uint32_t> find(const std::uint8_t* block) const {
    const auto [first, last] = index_.equal_range(hashBlock(block, bytes_));
    for (auto it = first; it != last; ++it) {
      // Different blocks can share a hash, so the bytes decide.
      if (std::memcmp(at(it->second), block, bytes_) == 0) return it->second;
    }
    return std::nullopt;
  }

  // Stores a block at tile `tile`, and makes it findable.
  void put(std::uint32_t tile, const std::uint8_t* block, bool findable = true) {
    // Blocks lie at their tile number. Numbers that were skipped are filled with zeros and so
    // become blank tiles in the ROM.
    if (blocks_.size() < (std::size_t{tile} + 1) * bytes_) blocks_.resize((std::size_t{tile} + 1) * bytes_, 0);
    std::memcpy(&blocks_[tile * bytes_], block, bytes_);
    // The first tile stored with given contents stays the one that find() returns. Blank tiles are
    // put with findable false, to keep them out of the search.
    if (findable && !find(block)) index_.emplace(hashBlock(block, bytes_), tile);
    // One past the highest tile stored, counting the gaps below it.
    highest_ = std::max(highest_, tile + 1);
  }

  // Points into blocks_, so the next put() may make it invalid.
  const std::uint8_t* at(std::uint32_t tile) const { return &blocks_[tile * bytes_]; }
  std::uint32_t tiles() const { return highest_; }

 private:
  std::size_t bytes_;
  std::uint32_t highest_ = 0;
  std::vector<std::uint8_t> blocks_;
  std::unordered_multimap<std::uint64_t, std::uint32_t> index_;
};

// Hands out sprite tile numbers: one at a time, or an aligned run for an
// auto-animation, whose alignment leaves holes that later single tiles fill.
class SpriteTiles {
 public:
  std::uint32_t one() {
    // The lowest hole goes first, which keeps the numbers dense before next_ moves on.
    if (!holes_.empty()) {
      const std::uint32_t tile = *holes_.begin();
      holes_.erase(holes_.begin());
      return tile;
    }
    return next_++;
  }
  std::uint32_t aligned(std::uint32_t count) {
    // Rounds next_ up to a multiple of `count`, which must not be 0. With next_ at 5 and a count
    // of 4, the base is (5 + 3) / 4 * 4 = 8, tiles 5, 6 and 7 become holes, and next_ goes to 12.
    // The alignment is needed because the hardware animates by replacing the low bits of the tile
    // number.
    const std::uint32_t base = (next_ + count - 1) / count * count;
    for (std::uint32_t t = next_; t < base; ++t) holes_.insert(t);
    next_ = base + count;
    return base;
  }
  // One past the highest number handed out or left as a hole; filling a hole does not change it.
  std::uint32_t end() const { return next_; }

 private:
  std::uint32_t next_ = 0;
  std::set<std::uint32_t> holes_;
};

class Builder {
 public:
  explicit Builder(const Description& d) : d_(d) {}

  // Moves the result out at the end, so a Builder is good for one run.
  BuiltSet run() {
    load();
    choosePalettes();
    placeSprites();
    placeFixes();
    writeRoms();
    return std::move(out_);
  }

 private:
  void load() {
    // Fix assets are loaded first, so their units come before the sprites' in units_ and in the
    // sets handed to the palette packer.
    for (std::size_t i = 0; i < d_.fixes.size(); ++i) loadAsset(true, i);
    for (std::size_t i = 0; i < d_.sprites.size(); ++i) loadAsset(false, i);
  }

  void loadAsset(bool fix, std::size_t index) {
    auto asset = std::make_unique<LoadedAsset>();
    LoadedAsset& a = *asset;
    a.fix = fix;
    a.entry = index;
    const std::string& where = fix ? d_.fixes[index].where : d_.sprites[index].where;
    const std::string& name = fix ? d_.fixes[index].name : d_.sprites[index].name;
    a.pictureName = fix ? d_.fixes[index].picture : d_.sprites[index].picture;
    a.label = where + ": " + (fix ? "fix '" : "sprite '") + name + "'";
    Result<ColourPicture> picture = loadColourPicture(inFolder(d_, a.pictureName), out_.notes);
    if (!picture) throw Refusal{a.label + ": " + picture.reason()};
    a.picture = std::move(*picture);
    a.side = fix ? FixTileSide : SpriteTileSide;
    const ColourPicture& p = a.picture;
    if (fix) {
      a.width = d_.fixes[index].cellWidth;
      a.height = d_.fixes[index].cellHeight;
    } else {
      // A frame size of 0 stands for the whole picture as a single frame.
      a.width = d_.sprites[index].frameWidth ? d_.sprites[index].frameWidth : p.width;
      a.height = d_.sprites[index].frameHeight ? d_.sprites[index].frameHeight : p.height;
    }
    const char* what = fix ? "cells" : "frames";
    // The tests for 0 must come first, as the sizes are divisors in the ones after them.
    if (a.width == 0 || a.height == 0 || a.width % a.side != 0 || a.height % a.side != 0 || p.width % a.width != 0 ||
        p.height % a.height != 0 || p.width == 0 || p.height == 0) {
      throw Refusal{a.label + ": picture '" + a.pictureName + "' is " + std::to_string(p.width) + " x " +
                    std::to_string(p.height) + " pixels, not a whole number of " + std::to_string(a.width) + " x " +
                    std::to_string(a.height) + " " + what + " (their sides multiples of " + std::to_string(a.side) +
                    ")"};
    }
    if (!fix && a.height > StripTiles * SpriteTileSide) {
      throw Refusal{a.label + ": frames of " + std::to_string(a.height) +
                    " pixels are too tall: a sprite strip holds at most 32 tiles (512 pixels)"};
    }
    a.across = p.width / a.width;
    a.down = p.height / a.height;
    const int phases = fix ? 0 : d_.sprites[index].autoAnimation;
    // Each frame of the picture is one phase. Eight phases of 32 x 32 pixels may come as a picture
    // of 256 x 32 or of 128 x 64.
    if (phases != 0 && a.across * a.down != phases) {
      throw Refusal{a.label + ": picture '" + a.pictureName + "' holds " + std::to_string(a.across * a.down) +
                    " frames; an auto-animation of " + std::to_string(phases) + " phases needs exactly " +
                    std::to_string(phases)};
    }
    cut(a, phases);
    assets_.push_back(std::move(asset));
  }

  // The asset's units in map order: frames (or cells) row by row; a frame's
  // strips left to right, each top to bottom; a cell's tiles row by row.
  void cut(LoadedAsset& a, int phases) {
    // The asset is added to the list only after cut() returns, so the present size is the index it
    // will have.
    const std::size_t assetIndex = assets_.size();
    const int across = a.width / a.side, down = a.height / a.side;
    auto add = [&](std::vector<TileAt> tiles) {
      Unit unit;
      unit.asset = assetIndex;
      unit.tiles = std::move(tiles);
      measureColours(a, unit);
      a.units.push_back(units_.size());
      units_.push_back(std::move(unit));
    };
    // An animation is one frame to the map. Each of its units gathers the tile at the same place
    // in every phase.
    const int frames = phases != 0 ? 1 : a.across * a.down;
    for (int f = 0; f < frames; ++f) {
      const std::int32_t fx = (f % a.across) * a.width, fy = (f / a.across) * a.height;
      for (int i = 0; i < across * down; ++i) {
        // Sprites count down the columns, fix cells along the rows. In a block 2 tiles wide and 3
        // high, i = 4 is column 1, row 1 for a sprite (4 / 3, 4 % 3) but column 0, row 2 for a fix
        // cell (4 % 2, 4 / 2).
        const int column = a.fix ? i % across : i / down;
        const int row = a.fix ? i / across : i % down;
        std::vector<TileAt> tiles;
        for (int k = 0; k < std::max(phases, 1); ++k) {
          // Phases are found row by row in the picture: with 4 frames across, phase 5 is in column
          // 1 of row 1.
          const std::int32_t px = phases ? (k % a.across) * a.width : fx;
          const std::int32_t py = phases ? (k / a.across) * a.height : fy;
          tiles.push_back({px + column * a.side, py + row * a.side});
        }
        add(std::move(tiles));
      }
    }
  }

  bool unitIsFix(const Unit& u) const { return assets_[u.asset]->fix; }

  void choosePalettes() {
    // Indexed banks keep their colours: each distinct bank is a palette.
    // True-colour sets that one of those holds whole go there; the others
    // are packed. Fix tiles' palettes come first.
    std::map<PaletteWords, std::size_t> bankIndex;
    std::vector<PaletteWords> banks;
    std::vector<bool> bankForFix;
    for (Unit& u : units_) {
      if (u.blank || !u.bank) continue;
      // Gives the index of the bank whether it is new or known; the size before the push is the
      // place a new one will take.
      auto [at, fresh] = bankIndex.emplace(*u.bank, banks.size());
      if (fresh) {
        banks.push_back(*u.bank);
        bankForFix.push_back(false);
      }
      // One fix unit is enough to mark a bank for the fix layer. Sprites that use the same bank
      // share it there.
      if (unitIsFix(u)) bankForFix[at->second] = true;
    }
    auto holds = [](const PaletteWords& bank, const ColourSet& set) {
      // Entry 0 is left out of the search, because a pixel cannot show it.
      return std::all_of(set.begin(), set.end(),
                         [&](ColourWord w) { return std::find(bank.begin() + 1, bank.end(), w) != bank.end(); });
    };
    std::vector<ColourSet> sets;
    std::vector<bool> setForFix;
    std::vector<std::size_t> setUnits;
    std::vector<std::optional<std::size_t>> inBank(units_.size());
    for (std::size_t i = 0; i < units_.size(); ++i) {
      Unit& u = units_[i];
      if (u.blank || u.bank) continue;
      for (std::size_t b = 0; b < banks.size() && !inBank[i]; ++b) {
        // A sprite may borrow from any bank, a fix tile only from one already marked for the fix
        // layer, as just those are sure to be numbered among the fix palettes. The marks are final
        // by now, since the loop above has seen every unit. The first bank that fits is taken.
        if ((!unitIsFix(u) || bankForFix[b]) && holds(banks[b], u.colours)) inBank[i] = b;
      }
      if (inBank[i]) continue;
      sets.push_back(u.colours);
      setForFix.push_back(unitIsFix(u));
      // Runs alongside `sets`, so that the packer's answer for set s can be given back to its
      // unit.
      setUnits.push_back(i);
    }
    const ColourSetPacking packing = packColourSets(sets, setForFix);

    // The order: fix banks, packed fix palettes, the other banks, the other packed.
    std::vector<std::size_t> bankPalette(banks.size()), packedPalette(packing.palettes.size());
    std::vector<PaletteWords>& words = out_.paletteWords;
    auto addBanks = [&](bool fix) {
      for (std::size_t b = 0; b < banks.size(); ++b) {
        if (bankForFix[b] != fix) continue;
        bankPalette[b] = words.size();
        words.push_back(banks[b]);
      }
    };
    auto addPacked = [&](std::size_t from, std::size_t to) {
      for (std::size_t p = from; p < to; ++p) {
        packedPalette[p] = words.size();
        PaletteWords palette{};
        // Colours begin at entry 1; entry 0 and whatever is left over stay 0.
        std::copy(packing.palettes[p].begin(), packing.palettes[p].end(), palette.begin() + 1);
        words.push_back(palette);
      }
    };
    addBanks(true);
    addPacked(0, packing.fixPalettes);
    // Taken between the two halves: the palettes added up to here are the ones fix cells use. The
    // fix layer's map word has four bits for the palette, so they must come first and fit in 16.
    const std::size_t fixPalettes = words.size();
    addBanks(false);
    addPacked(packing.fixPalettes, packing.palettes.size());
    if (fixPalettes > FixPalettes) {
      throw Refusal{"the fix cells need " + std::to_string(fixPalettes) +
                    " palettes, and the fix layer reaches only palettes 0 to 15"};
    }
    if (words.size() > 256) {
      throw Refusal{"the set needs " + std::to_string(words.size()) + " palettes; the Neo Geo has 256"};
    }
    // A set with nothing drawn still needs a palette, because blank entries name palette 0 and the
    // next line writes to it.
    if (words.empty()) words.push_back(PaletteWords{});
    // The hardware wants its reference black as the first colour of palette 0. No tile changes, as
    // pixels of colour 0 are transparent, and bankIndex has its own copies as keys, so the lookups
    // below still match.
    words[0][0] = ReferenceBlack;

    // A unit that is not blank gets its palette from exactly one of the three loops here: its own
    // bank, a borrowed bank or a packed palette.
    for (Unit& u : units_) {
      if (u.bank) u.palette = bankPalette[bankIndex.at(*u.bank)];
    }
    for (std::size_t i = 0; i < units_.size(); ++i) {
      if (inBank[i]) units_[i].palette = bankPalette[*inBank[i]];
    }
    for (std::size_t s = 0; s < setUnits.size(); ++s) units_[setUnits[s]].palette = packedPalette[packing.paletteOf[s]];

    out_.counts.palettes = words.size();
    // Banks are kept as they are, so each counts in full; only the sets that borrowed no bank go
    // into the estimate.
    out_.counts.lowerBound = banks.size() + packingLowerBound(sets);
    for (const PaletteWords& palette : words) {
      const auto bytes = paletteFileBytes(palette);
      out_.palettes.insert(out_.palettes.end(), bytes.begin(), bytes.end());
    }
  }

  const PaletteWords& paletteOf(const Unit& u) const {
    // A blank unit has no palette to look in, and none of its pixels will be looked up. The
    // reference stays good because no palette is added after choosePalettes().
    static const PaletteWords none{};
    return u.blank ? none : out_.paletteWords[u.palette];
  }

  void placeSprites() {
    // One store and one run of numbers serve all sprite assets, so a tile can be shared between
    // pictures.
    TileStore store(SpriteBlockBytes);
    SpriteTiles numbers;
    std::optional<std::uint32_t> blankTile;
    std::uint8_t block[SpriteBlockBytes], mirrored[SpriteBlockBytes];
    BuildCounts& counts = out_.counts;
    auto checkRoom = [&](std::uint32_t next) {
      // `next` is one past the highest number, so a value equal to the limit still fits.
      if (next > SpriteTileNumbers) {
        throw Refusal{"the sprites need more than " + std::to_string(SpriteTileNumbers) +
                      " tiles, all that sprite tile numbers reach"};
      }
    };
    for (const auto& owned : assets_) {
      const LoadedAsset& a = *owned;
      if (a.fix) continue;
      const SpriteAsset& given = d_.sprites[a.entry];
      AssetSummary summary;
      summary.widthTiles = a.width / a.side;
      summary.heightTiles = a.height / a.side;
      std::set<std::uint8_t> palettes;
      std::vector<std::uint32_t> added;
      SpriteAssetMap map;
      map.name = given.name;
      map.picture = given.picture;
      map.frameWidth = a.width;
      map.frameHeight = a.height;
      map.autoAnimation = given.autoAnimation;
      const int phases = given.autoAnimation;
      const std::size_t perFrame = static_cast<std::size_t>(summary.widthTiles) * summary.heightTiles;
      for (std::size_t n = 0; n < a.units.size(); ++n) {
        const Unit& u = units_[a.units[n]];
        // Units come frame after frame, perFrame of them each, so every multiple of it opens a new
        // frame.
        if (n % perFrame == 0) {
          SpriteFrameMap frame;
          frame.x = u.tiles[0].x;
          frame.y = u.tiles[0].y;
          if (phases) {
            for (int k = 0; k < phases; ++k) {
              frame.phases.push_back({(k % a.across) * a.width, (k / a.across) * a.height});
            }
          }
          frame.strips.resize(static_cast<std::size_t>(summary.widthTiles));
          map.frames.push_back(std::move(frame));
        }
        SpriteEntry entry;
        entry.palette = static_cast<std::uint8_t>(u.blank ? 0 : u.palette);
        entry.autoAnimation = phases;
        counts.spriteTiles += u.tiles.size();
        if (phases) {
          // Each phase at its place in an aligned run, blank or not.
          entry.tile = numbers.aligned(static_cast<std::uint32_t>(phases));
          checkRoom(numbers.end());
          for (int k = 0; k < phases; ++k) {
            colourNumbers(a, u.tiles[static_cast<std::size_t>(k)], paletteOf(u), block);
            // A phase must sit at its own number, so it is stored even when an equal tile exists.
            // One that is not blank can still be found, and later single tiles may share it.
            store.put(entry.tile + static_cast<std::uint32_t>(k), block, !isBlank(block, sizeof block));
            added.push_back(entry.tile + static_cast<std::uint32_t>(k));
          }
        } else {
          colourNumbers(a, u.tiles[0], paletteOf(u), block);
          std::optional<std::uint32_t> found;
          // Tested before the dedupe setting, so single blank tiles share one stored tile even in
          // an asset with Dedupe::None.
          if (u.blank || isBlank(block, sizeof block)) {
            ++counts.spriteBlank;
            entry.palette = 0;
            if (!blankTile) {
              blankTile = numbers.one();
              store.put(*blankTile, block, false);
              added.push_back(*blankTile);
            }
            // Finding an equal tile is the first choice under both sharing settings; mirrored ones
            // are tried only when that fails.
            found = blankTile;
          } else if (given.dedupe != Dedupe::None && (found = store.find(block))) {
            ++counts.spriteExact;
          } else if (given.dedupe == Dedupe::Flips) {
            // Bit 0 of `flip` is horizontal and bit 1 vertical, so 1, 2 and 3 are the three
            // mirrored forms. Mirroring undoes itself: if the mirrored block is in the store,
            // showing that stored tile with the same flips gives the wanted picture.
            for (int flip = 1; flip < 4 && !found; ++flip) {
              mirrorBlock(block, mirrored, SpriteTileSide, flip & 1, flip & 2);
              if ((found = store.find(mirrored))) {
                entry.horizontalFlip = flip & 1;
                entry.verticalFlip = flip & 2;
                ++counts.spriteFlipped;
              }
            }
          }
          if (!found) {
            found = numbers.one();
            checkRoom(numbers.end());
            // Dedupe::None stops an asset from searching, not from being found: later assets may
            // share this tile.
            store.put(*found, block);
            added.push_back(*found);
          }
          entry.tile = *found;
        }
        if (!u.blank) palettes.insert(entry.palette);
        const std::size_t i = n % perFrame;
        // The units run down one strip after another, so in a frame 3 tiles high i = 4 goes to
        // strip 4 / 3 = 1, as its second entry.
        map.frames.back().strips[i / static_cast<std::size_t>(summary.heightTiles)].push_back(spriteEntryWords(entry));
      }
      // The smallest number is searched for because the tiles may be scattered, with some of them
      // in holes. Tiles shared with an earlier asset are not counted.
      if (!added.empty()) summary.firstTile = *std::min_element(added.begin(), added.end());
      summary.tileCount = static_cast<std::uint32_t>(added.size());
      summary.palettes.assign(palettes.begin(), palettes.end());
      out_.sprites.push_back(std::move(summary));
      out_.map.sprites.push_back(std::move(map));
    }
    spriteStore_ = std::make_unique<TileStore>(std::move(store));
    counts.spriteStored = 0;
    for (const AssetSummary& s : out_.sprites) counts.spriteStored += s.tileCount;
  }

  void placeFixes() {
    TileStore store(FixBlockBytes);
    // Who holds each fix tile, for the refusal below; an empty text means free. The blank tile is
    // taken from the start, so automatic placing steps over it.
    std::vector<std::string> owner(FixRomTiles);
    owner[BlankFixTile] = "the blank tile";
    std::uint8_t block[FixBlockBytes];
    BuildCounts& counts = out_.counts;
    // Sized ahead and filled by entry, as the two passes do not visit the assets in the
    // description's order.
    std::vector<AssetSummary> summaries(d_.fixes.size());
    std::vector<FixAssetMap> maps(d_.fixes.size());
    std::uint32_t nextFree = 0;
    // Assets with a fixed place first, so that the others fill around them.
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& owned : assets_) {
        const LoadedAsset& a = *owned;
        if (!a.fix) continue;
        const FixAsset& given = d_.fixes[a.entry];
        // The first pass takes the assets with a given place, the second the rest.
        if (given.firstTile.has_value() != (pass == 0)) continue;
        AssetSummary& summary = summaries[a.entry];
        FixAssetMap& map = maps[a.entry];
        summary.widthTiles = a.width / a.side;
        summary.heightTiles = a.height / a.side;
        map.name = given.name;
        map.picture = given.picture;
        map.cellWidth = a.width;
        map.cellHeight = a.height;
        std::set<std::uint8_t> palettes;
        std::vector<std::uint32_t> added;
        const std::size_t perCell = static_cast<std::size_t>(summary.widthTiles) * summary.heightTiles;
        for (std::size_t n = 0; n < a.units.size(); ++n) {
          const Unit& u = units_[a.units[n]];
          const std::size_t cell = n / perCell;
          if (n % perCell == 0) {
            FixCellMap c;
            c.x = u.tiles[0].x;
            c.y = u.tiles[0].y;
            map.cells.push_back(std::move(c));
          }
          FixCellMap& c = map.cells.back();
          colourNumbers(a, u.tiles[0], paletteOf(u), block);
          const bool blank = u.blank || isBlank(block, sizeof block);
          int palette = blank ? 0 : static_cast<int>(u.palette);
          std::uint32_t tile = 0;
          ++counts.fixTiles;
          if (given.firstTile) {
            // Tested as a 64-bit number before it is narrowed, so a large firstTile cannot wrap
            // round into the ROM.
            const std::uint64_t at = *given.firstTile + n;
            if (at >= FixRomTiles) {
              throw Refusal{a.label + ": cell " + std::to_string(cell) + " would go to tile " + std::to_string(at) +
                            "; the fix ROM holds tiles 0 to 4095"};
            }
            tile = static_cast<std::uint32_t>(at);
            if (tile == BlankFixTile && !blank) {
              throw Refusal{a.label + ": cell " + std::to_string(cell) +
                            " would put a tile that is not blank at tile 255, which stays blank (the system fills the "
                            "fix layer with it)"};
            }
            // A place already taken is refused even if both tiles are the same. Tile 255 is
            // excepted, as only blank tiles get this far with it.
            if (!owner[tile].empty() && tile != BlankFixTile) {
              throw Refusal{a.label + ": cell " + std::to_string(cell) + " would go to tile " + std::to_string(tile) +
                            ", which " + owner[tile] + " takes"};
            }
            owner[tile] = "fix '" + given.name + "'";
            // A tile with a given place is always written there, without looking for an equal one,
            // so the asset's tiles stay in one unbroken run.
            store.put(tile, block, !blank);
            added.push_back(tile);
          } else if (blank) {
            tile = BlankFixTile;
            // A blank tile is not stored again; the cell points to the reserved one.
            ++counts.fixShared;
          } else if (std::optional<std::uint32_t> found = store.find(block)) {
            tile = *found;
            ++counts.fixShared;
          } else {
            while (nextFree < FixRomTiles && !owner[nextFree].empty()) ++nextFree;
            // nextFree only moves forward, which is enough because an owner is not cleared once
            // set.
            if (nextFree == FixRomTiles) throw Refusal{a.label + ": the fix ROM is full (4096 tiles)"};
            tile = nextFree;
            owner[tile] = "fix '" + given.name + "'";
            store.put(tile, block);
            added.push_back(tile);
          }
          if (!blank) palettes.insert(static_cast<std::uint8_t>(palette));
          const std::size_t i = n % perCell;
          // Each row of a cell gets its own list of words: in a cell 2 tiles wide, i = 0, 2 and 4
          // start new rows.
          if (i % static_cast<std::size_t>(summary.widthTiles) == 0) c.words.emplace_back();
          c.words.back().push_back(fixWord(palette, tile));
          // Counts tiles that cells point to, stored or shared. A single blank cell therefore
          // raises it to 256, though the store may end far lower.
          fixUsed_ = std::max(fixUsed_, tile + 1);
        }
        if (!added.empty()) summary.firstTile = *std::min_element(added.begin(), added.end());
        summary.tileCount = static_cast<std::uint32_t>(added.size());
        summary.palettes.assign(palettes.begin(), palettes.end());
        counts.fixStored += added.size();
      }
    }
    out_.fixes = std::move(summaries);
    out_.map.fixes = std::move(maps);
    fixStore_ = std::make_unique<TileStore>(std::move(store));
  }

  // Runs after both placing steps, whose stores it reads. An output that the description does not
  // name is left out.
  void writeRoms() {
    GraphicsMap& map = out_.map;
    map.palettes = d_.palettes;
    map.paletteCount = static_cast<std::uint32_t>(out_.paletteWords.size());
    map.c1 = d_.c1;
    map.c2 = d_.c2;
    map.s1 = d_.s1;
    if (!d_.c1.empty()) {
      const std::uint32_t tiles = spriteStore_->tiles();
      // Each tile puts SpriteSliceBytes into both images, so this is the size that each of the two
      // needs.
      const std::uint64_t needed = std::uint64_t{tiles} * SpriteSliceBytes;
      std::uint64_t bytes = MinimumImageBytes;
      while (bytes < needed) bytes *= 2;
      // `bytes` is by now the smallest doubled size that holds the set, and the message offers it:
      // 2097152 bytes read as "2M". A given size that is large enough is used as it stands.
      if (d_.spriteImageBytes && *d_.spriteImageBytes < needed) {
        throw Refusal{d_.file + ": output.sprite_image_size: " + std::to_string(*d_.spriteImageBytes) +
                      " bytes hold " + std::to_string(*d_.spriteImageBytes / SpriteSliceBytes) +
                      " tiles; this set needs " + std::to_string(tiles) + ": " + std::to_string(bytes) +
                      " bytes (\"" + std::to_string(bytes >> 20) + "M\") or more"};
      }
      if (d_.spriteImageBytes) bytes = *d_.spriteImageBytes;
      // Filled with zeros first, so the space after the last tile is zero bytes.
      out_.c1.assign(bytes, 0);
      out_.c2.assign(bytes, 0);
      for (std::uint32_t t = 0; t < tiles; ++t) {
        encodeSpriteTile(spriteStore_->at(t), &out_.c1[t * SpriteSliceBytes], &out_.c2[t * SpriteSliceBytes]);
      }
      map.imageBytes = bytes;
      map.spriteTiles = tiles;
    }
    if (!d_.s1.empty()) {
      // The fix image has its full size however few tiles are used; those past the last stored one
      // stay zero.
      out_.s1.assign(FixRomTiles * FixTileBytes, 0);
      for (std::uint32_t t = 0; t < fixStore_->tiles(); ++t) {
        encodeFixTile(fixStore_->at(t), &out_.s1[t * FixTileBytes]);
      }
      map.fixTiles = fixUsed_;
    }
    if (!d_.map.empty()) {
      // From the map's folder back to the description's: one ".." per
      // folder down, or the description's folder in full.
      const std::filesystem::path mapFolder = pathOf(d_.map).parent_path().lexically_normal();
      std::filesystem::path root;
      bool down = mapFolder.is_relative();
      for (const std::filesystem::path& part : mapFolder) {
        // A path that climbs out cannot be walked back with ".." alone, as the names of the
        // folders left are not in it. It gets the full folder, like an absolute path.
        if (part == "..") down = false;
        if (part != "." && !part.empty()) root /= "..";
      }
      if (!down) {
        std::error_code ec;
        root = std::filesystem::absolute(pathOf(d_.folder), ec).lexically_normal();
      }
      map.root = root.empty() ? "." : nameOf(root);
    }
  }

  // Held by reference, so the description must outlive the Builder.
  const Description& d_;
  std::vector<std::unique_ptr<LoadedAsset>> assets_;
  // The units of all assets in one list. Others refer to them by index, since the list may move as
  // it grows.
  std::vector<Unit> units_;
  std::unique_ptr<TileStore> spriteStore_, fixStore_;
  std::uint32_t fixUsed_ = 0;
  BuiltSet out_;
};

}  // namespace

// Only a Refusal becomes a Failure; other exceptions, such as running out of memory, pass through
// to the caller.
Result<BuiltSet> buildSet(const Description& description) {
  try {
    return Builder(description).run();
  } catch (const Refusal& refusal) {
    return Failure{refusal.text};
  }
}

}  // namespace kit
