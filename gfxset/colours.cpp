/*
 * Finds which colours each unit of tiles uses, and later turns a tile's pixels into colour numbers
 * of the palette it was given. Indexed pictures keep their own banks of 16, so a unit yields a
 * whole bank; other pictures yield a set of colour words that may still share a palette with other
 * sets. The units come out in the order of the sources, which lets palette assignment match them
 * by index.
 */
#include "gfxset/colours.h"

#include <algorithm>

namespace kit {

namespace {

// Thrown by measure and caught in measureColours, which turns it into a Failure; the first unit
// refused ends the measuring.
struct Refusal {
  std::string text;
};

std::string position(const TileAt& at) {
  std::string out = "(";
  out.append(std::to_string(at.x)).append(", ").append(std::to_string(at.y)).append(")");
  return out;
}

std::string tileName(const SourceAsset& asset, const Unit& unit) {
  // Unit tiles are counted from the asset's own corner; adding its origin gives the place to look
  // at in the picture file.
  const TileAt at{asset.origin.x + unit.tiles[0].x, asset.origin.y + unit.tiles[0].y};
  return asset.label + ": the tile at " + position(at) + " of '" + asset.description->picture + "'" +
         (unit.tiles.size() > 1 ? " (with its phases)" : "");
}

// Gives a bank for an indexed picture or a colour set for any other, never both; a unit with no
// visible pixel is marked blank. All phases of a unit are measured together, as they share one
// palette.
UnitColours measure(const SourceAsset& asset, const Unit& unit) {
  const ColourPicture& p = asset.picture;
  const int side = asset.rules->side;
  const std::size_t width = static_cast<std::size_t>(p.width);
  UnitColours out;
  if (p.indexed) {
    int bank = -1, bankColour = 0;
    for (const TileAt& at : unit.tiles) {
      for (int y = 0; y < side; ++y) {
        const std::uint8_t* row = &p.pixels[static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x)];
        for (int x = 0; x < side; ++x) {
          const int index = row[x];
          // Indices 0, 16, 32 and so on are the transparent entry of their bank, so they settle no
          // bank and may appear beside any other. Index 35 is colour 3 of bank 2.
          if (index % 16 == 0) continue;
          if (bank >= 0 && index / 16 != bank) {
            throw Refusal{tileName(asset, unit) + " mixes palette banks " + std::to_string(bank) + " and " +
                          std::to_string(index / 16) + " (colours " + std::to_string(bankColour) + " and " +
                          std::to_string(index) + "); a tile uses one bank of 16 colours"};
          }
          bank = index / 16;
          bankColour = index;
        }
      }
    }
    out.blank = bank < 0;
    if (!out.blank) {
      PaletteWords palette{};
      // Entry 0 stays at its default, so banks that differ only in their transparent entry compare
      // equal when palettes are assigned.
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
        // One bit a word: word 130 is bit 2 of element 2.
        std::uint64_t& bits = seen[w >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (w & 63);
        if (bits & bit) continue;
        bits |= bit;
        words.push_back(ColourWord{w});
      }
    }
  }
  // Cleared while the list still holds every word marked, and before the refusal below can throw;
  // otherwise the next unit measured on this thread would miss colours.
  for (const ColourWord& w : words) seen[w.bits >> 6] = 0;
  words.erase(std::remove(words.begin(), words.end(), ColourWord{TransparentWord}), words.end());
  // Sorted, so that tiles with the same colours give equal sets whatever order their pixels come
  // in.
  std::sort(words.begin(), words.end());
  out.blank = words.empty();
  if (words.size() > PaletteColours) {
    throw Refusal{tileName(asset, unit) + " has " + std::to_string(words.size()) +
                  " colours; a tile may have 15 and transparency"};
  }
  return out;
}

}  // namespace

Result<std::vector<UnitColours>> measureColours(const Sources& sources) {
  std::vector<UnitColours> out;
  out.reserve(sources.units.size());
  try {
    for (const Unit& unit : sources.units) out.push_back(measure(sources.assets[unit.asset], unit));
  } catch (const Refusal& refusal) {
    return Failure{refusal.text};
  }
  return out;
}

// Fills `block` with side * side colour numbers, row by row. The palette matters only for pictures
// that are not indexed; an indexed pixel already carries its number, so index 35 gives 3.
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
  // Counting down lets the lower number overwrite the higher: a word at both 3 and 7 ends as 3.
  for (std::uint8_t c = 15; c >= 1; --c) number[palette[c].bits] = c;
  // Unused palette entries may equal the transparent word, so this has to follow the loop that
  // fills the table.
  number[TransparentWord] = 0;
  for (int y = 0; y < side; ++y) {
    const std::uint16_t* row = &asset.words[static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x)];
    for (int x = 0; x < side; ++x) block[y * side + x] = number[row[x]];
  }
  for (std::uint8_t c = 1; c < 16; ++c) number[palette[c].bits] = 0;
}

}  // namespace kit
