/*
 * Works out which colours each unit needs, and turns a tile's pixels into colour numbers once its
 * palette is known. measureColours walks the units in order: a unit of an asset with a given
 * palette is checked against that palette, and the others yield their own bank or colour set. Both
 * paths throw a Refusal for a tile they can't use, and measureColours turns it into a Failure.
 * Measuring and numbering true-colour tiles each keep a per-thread table that must be left all
 * zero for the next call.
 */
#include "set/colours.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "set/given_palettes.h"

namespace kit {

namespace {

std::string position(const TileAt& at) {
  std::string out = "(";
  out.append(std::to_string(at.x)).append(", ").append(std::to_string(at.y)).append(")");
  return out;
}

// Tile positions count from the asset's origin, so the origin is added to give a pixel of the
// whole picture. Only the unit's first tile is named, even when it has phases.
std::string tileName(const SourceAsset& asset, const Unit& unit) {
  const TileAt at{asset.origin.x + unit.tiles[0].x, asset.origin.y + unit.tiles[0].y};
  return asset.label + ": the tile at pixel " + position(at) + " of '" + asset.description->picture + "'" +
         (unit.tiles.size() > 1 ? " (with its phases)" : "");
}

std::string hexColour(ColourWord word) {
  const std::array<std::uint8_t, 3> rgb = rgb8Of(word);
  // Holds exactly '#', six hex digits and the closing zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// A unit drawn with a given palette: blank or not, and every colour held.
UnitColours measureGiven(const SourceAsset& asset, const Unit& unit, const GivenPalette& given, std::size_t index) {
  const ColourPicture& p = asset.picture;
  const int side = asset.rules->side;
  const std::size_t width = static_cast<std::size_t>(p.width);
  UnitColours out;
  out.given = index;
  for (const TileAt& at : unit.tiles) {
    for (int y = 0; y < side; ++y) {
      const std::size_t from = static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x);
      for (int x = 0; x < side; ++x) {
        if (p.indexed) {
          // Only the place within a bank counts, so index 37 is colour 5 whichever bank the artist
          // drew with.
          const int colour = p.pixels[from + static_cast<std::size_t>(x)] % 16;
          // Colour 0 is transparent and passes; any other must be below the count the source gave.
          // With 8 entries, colour 7 passes and colour 8 is refused.
          if (colour != 0 && static_cast<std::size_t>(colour) >= given.entries) {
            const TileAt pixel{asset.origin.x + at.x + x, asset.origin.y + at.y + y};
            throw Refusal{asset.label + ": the pixel at " + position(pixel) + " of '" + asset.description->picture +
                          "' is colour " + std::to_string(colour) + ", and palette '" + given.description->name +
                          "' holds " + std::to_string(given.entries) + " colours"};
          }
          out.blank = out.blank && colour == 0;
          continue;
        }
        const ColourWord word{asset.words[from + static_cast<std::size_t>(x)]};
        if (word.bits == TransparentWord) continue;
        // The search starts at entry 1 and comes before the background test below, so a colour
        // held both by entry 0 and by a later entry counts as drawn. colourNumbers leaves entry 0
        // out of its table in the same way.
        const auto held = std::find(given.words.begin() + 1, given.words.end(), word);
        if (held != given.words.end()) {
          out.blank = false;
          continue;
        }
        if (word == given.words[0]) continue;  // the background: transparent
        // The entry nearest the pixel's colour, by its 5-bit channels.
        const std::array<std::uint8_t, 3> c = channelsOf(word);
        // Only for the message: the smallest sum of squared channel differences wins, and the
        // first entry on a tie. Entry 0 takes part too, so the background may be named as nearest.
        std::size_t nearest = 0;
        int best = INT32_MAX;
        for (std::size_t e = 0; e < given.entries; ++e) {
          const std::array<std::uint8_t, 3> d = channelsOf(given.words[e]);
          int distance = 0;
          for (int k = 0; k < 3; ++k) distance += (c[k] - d[k]) * (c[k] - d[k]);
          if (distance < best) best = distance, nearest = e;
        }
        const TileAt pixel{asset.origin.x + at.x + x, asset.origin.y + at.y + y};
        throw Refusal{asset.label + ": the pixel at " + position(pixel) + " of '" + asset.description->picture +
                      "' is " + hexColour(word) + ", which palette '" + given.description->name +
                      "' does not hold (its nearest is entry " + std::to_string(nearest) + ", " +
                      hexColour(given.words[nearest]) + "; colours as the hardware shows them)"};
      }
    }
  }
  return out;
}

// Fills either `bank` (indexed) or `colours` (true colour), and leaves both empty for a blank
// unit.
UnitColours measure(const SourceAsset& asset, const Unit& unit) {
  const ColourPicture& p = asset.picture;
  const int side = asset.rules->side;
  const std::size_t width = static_cast<std::size_t>(p.width);
  UnitColours out;
  if (p.indexed) {
    const UnitBank b = unitBank(asset, unit);
    if (b.mixed) {
      throw Refusal{tileName(asset, unit) + " mixes palette banks " + std::to_string(b.bank) + " and " +
                    std::to_string(b.other / 16) + " (colours " + std::to_string(b.colour) + " and " +
                    std::to_string(b.other) + "); with colours = \"indices\" a tile uses one bank of 16 colours "
                    "(leave colours out to build the picture by its colours)"};
    }
    // A negative bank means that no pixel of the unit picks a bank, so the unit is blank and gets
    // no palette.
    const int bank = b.bank;
    out.blank = bank < 0;
    if (!out.blank) {
      PaletteWords palette{};
      // Bank 2, for example, takes picture colours 33 to 47 into entries 1 to 15. Entry 0 keeps
      // its default word, since colour 0 is not drawn.
      for (int i = 1; i < 16; ++i) {
        const auto& c = p.palette[static_cast<std::size_t>(bank * 16 + i)];
        palette[static_cast<std::size_t>(i)] = colourWordOf(c[0], c[1], c[2]);
      }
      out.bank = palette;
    }
    return out;
  }
  // Each colour once: a bit for every word marks the ones seen, and is
  // cleared again for the next unit.
  static thread_local std::vector<std::uint64_t> seen(65536 / 64, 0);
  ColourSet& words = out.colours;
  for (const TileAt& at : unit.tiles) {
    for (int y = 0; y < side; ++y) {
      const std::uint16_t* row = &asset.words[static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x)];
      for (int x = 0; x < side; ++x) {
        const std::uint16_t w = row[x];
        // The upper ten bits of the word pick one of 1024 groups and the lower six a bit in it:
        // word 4660 is bit 52 of group 72.
        std::uint64_t& bits = seen[w >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (w & 63);
        if (bits & bit) continue;
        bits |= bit;
        words.push_back(ColourWord{w});
      }
    }
  }
  // Every bit set above has its word in the list, so clearing those groups empties the table
  // without touching all 1024. It is done before the erase below, while the transparent word is
  // still listed.
  for (const ColourWord& w : words) seen[w.bits >> 6] = 0;
  words.erase(std::remove(words.begin(), words.end(), ColourWord{TransparentWord}), words.end());
  // A ColourSet must be ascending: the packing compares and unites sets by walking both in order.
  std::sort(words.begin(), words.end());
  out.blank = words.empty();
  return out;
}

}  // namespace

// The result has one entry per unit, in the order of sources.units. A Refusal ends the walk at
// once, while units with too many colours are only counted, so a later Refusal is reported in
// place of an earlier excess.
Result<std::vector<UnitColours>> measureColours(const Sources& sources, const std::vector<GivenPalette>& given) {
  std::vector<UnitColours> out;
  out.reserve(sources.units.size());
  std::vector<std::optional<std::size_t>> givenOf;
  for (const SourceAsset& a : sources.assets) givenOf.push_back(givenPaletteOf(given, *a.description));
  // Every tile of more colours than a palette holds is counted, the first
  // named.
  const Unit* first = nullptr;
  std::size_t firstColours = 0, over = 0;
  try {
    for (const Unit& unit : sources.units) {
      const SourceAsset& asset = sources.assets[unit.asset];
      const std::optional<std::size_t>& g = givenOf[unit.asset];
      out.push_back(g ? measureGiven(asset, unit, given[*g], *g) : measure(asset, unit));
      // Units with a given palette or a bank leave `colours` empty and so pass here; only
      // true-colour units can exceed the limit.
      if (out.back().colours.size() <= PaletteColours) continue;
      if (over++ == 0) {
        first = &unit;
        firstColours = out.back().colours.size();
      }
    }
  } catch (const Refusal& refusal) {
    return Failure{refusal.text};
  }
  // With three such tiles the text names the first and adds "and 2 more tiles have"; with two,
  // "and 1 more tile has".
  if (first != nullptr) {
    return Failure{tileName(sources.assets[first->asset], *first) + " has " + std::to_string(firstColours) + " colours" +
                   (over > 1 ? ", and " + std::to_string(over - 1) + " more tile" + (over > 2 ? "s have" : " has") +
                                   " more than 15"
                             : "") +
                   "; a tile may have 15 and transparency"};
  }
  return out;
}

// `block` must have room for side x side bytes. A true-colour word that the palette lacks becomes
// 0 without any error, so the palette has to be one that covers the tile's measured colours.
void colourNumbers(const SourceAsset& asset, const TileAt& at, const PaletteWords& palette, std::uint8_t* block) {
  const ColourPicture& p = asset.picture;
  const int side = asset.rules->side;
  const std::size_t width = static_cast<std::size_t>(p.width);
  if (p.indexed) {
    for (int y = 0; y < side; ++y) {
      const std::uint8_t* row = &p.pixels[static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x)];
      for (int x = 0; x < side; ++x) block[y * side + x] = row[x] % 16;
    }
    return;
  }
  // Each word's colour number, the lowest where a palette holds a word
  // twice; every other word (transparency among them) is colour 0. The
  // table is cleared again after.
  static thread_local std::vector<std::uint8_t> number(65536, 0);
  // Runs downwards so that the lowest number is written last: a word in entries 3 and 9 ends as 3.
  for (std::uint8_t c = 15; c >= 1; --c) number[palette[c].bits] = c;
  // Set after the loop, so that transparency stays 0 even if a palette entry has the same bits.
  number[TransparentWord] = 0;
  for (int y = 0; y < side; ++y) {
    const std::uint16_t* row = &asset.words[static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x)];
    for (int x = 0; x < side; ++x) block[y * side + x] = number[row[x]];
  }
  // Clearing the same 15 places restores the all-zero table; a leftover would give the next
  // palette's tiles a wrong number.
  for (std::uint8_t c = 1; c < 16; ++c) number[palette[c].bits] = 0;
}

}  // namespace kit
