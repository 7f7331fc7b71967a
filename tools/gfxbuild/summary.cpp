/*
 * Turns the finished build into lines of text: one for each layer that has assets, one for the
 * palettes, one for each ROM, and one for each cartridge that has a host. Assets and units are
 * added up here from the map, while the tile counts are taken ready-made from the set. The helpers
 * only shape text, so nothing in the set is changed.
 */
#include "tools/gfxbuild/summary.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "map/layers.h"
#include "viewer/viewer_rom.h"

namespace kit {

namespace {

// Runs vsnprintf twice: the first pass has no buffer and only measures, the second writes. The
// first pass uses up its argument list, so the second needs the copy. The buffer has one byte more
// for the terminating zero, which the last resize cuts off. A negative size, vsnprintf's sign of
// an error, gives an empty string.
std::string formatted(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, again);
  va_end(again);
  out.resize(static_cast<std::size_t>(std::max(size, 0)));
  return out;
}

// One decimal: 1 of 3 gives "33.3%". A whole of 0 gives "0.0%" instead of a division by zero.
std::string percent(std::uint64_t part, std::uint64_t whole) {
  char text[32];
  const double share = whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  std::snprintf(text, sizeof text, "%.1f%%", share);
  return text;
}

// "1 asset", "3 assets".
std::string counted(std::uint64_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

// The report: each layer's tiles, which add up (every tile cut is blank,
// identical, mirrored or distinct; the stored are the distinct and the one
// blank tile), the palettes, and how full each ROM is.
std::vector<std::string> summaryLines(const Description& d, const BuiltSet& set, const SetCartridges& carts) {
  const std::string viewerFolder = d.output("viewer").empty() ? std::string() : inFolder(d.set, d.output("viewer"));
  const std::string romsetFolder = d.output("romset").empty() ? std::string() : inFolder(d.set, d.output("romset"));
  std::vector<std::string> lines;
  std::size_t assets[2] = {0, 0}, units[2] = {0, 0};
  for (const AssetMap& a : set.map.assets) {
    // The layer's enum value is the index, so the two-element arrays hold only for layers numbered
    // 0 and 1.
    ++assets[static_cast<std::size_t>(a.layer)];
    units[static_cast<std::size_t>(a.layer)] += a.units.size();
  }
  for (const LayerRules& rules : LayerTable) {
    const std::size_t l = static_cast<std::size_t>(rules.layer);
    if (assets[l] == 0) continue;
    const LayerCounts& c = set.counts[l];
    // With 100 tiles, 10 blank, 30 identical and 5 mirrored, 55 are distinct. The counts are
    // subtracted unsigned, so the three kinds together must never exceed the tiles cut.
    const std::uint64_t distinct = c.tiles - c.blank - c.identical - c.mirrored;
    std::string line = std::string(rules.layer == Layer::Sprite ? "sprites" : "fix") + ": " +
                       counted(assets[l], "asset") + ", " + counted(units[l], std::string(rules.unit).c_str()) + ", " +
                       counted(c.tiles, "tile") + ": " + std::to_string(c.blank) + " blank, " +
                       std::to_string(c.identical) + " identical, ";
    if (rules.flips) line += std::to_string(c.mirrored) + " mirrored, ";
    line += std::to_string(distinct) + " distinct; " + std::to_string(c.stored) + " stored";
    // In that example 56 stored tiles exceed the 55 distinct ones, and this note accounts for the
    // extra one.
    if (c.stored > distinct) line += " with the one blank tile";
    if (rules.blankTile && c.blank > 0) line += " (blank tiles are tile " + std::to_string(*rules.blankTile) + ")";
    lines.push_back(line);
  }
  std::string numbers;
  // Shown only when the palette numbers run past the count in use: 5 used in a list of 9 gives
  // "numbers up to 8". The list then has at least two entries, so the subtraction cannot wrap.
  if (set.palettes.size() > std::max<std::size_t>(set.palettesUsed, 1)) numbers = ", numbers up to " + std::to_string(set.palettes.size() - 1);
  lines.push_back(formatted("palettes: %zu%s (no packing needs fewer than %zu)", std::max<std::size_t>(set.palettesUsed, 1),
                            numbers.c_str(), std::max<std::size_t>(set.lowerBound, 1)));
  for (const BuiltRom& rom : set.roms) {
    const TileKindInfo& kind = tileKind(rom.kind->tiles);
    // Needs at least one part, and takes the last part to be the one that reaches highest.
    const RomPart& last = rom.parts.back();
    const std::uint64_t highest = last.firstTile + last.tiles;  // one past
    // A kind without a tile limit of its own (0) is measured by its first part's file size.
    const std::uint64_t capacity = rom.kind->mostTiles ? rom.kind->mostTiles : rom.parts[0].fileBytes / kind.tileBytes;
    const std::uint64_t used = set.counts[static_cast<std::size_t>(rom.kind->layer)].stored;
    std::string files = std::to_string(rom.parts[0].fileBytes) + " bytes";
    if (kind.files > 1) files = std::to_string(kind.files) + " x " + files;
    if (rom.parts.size() > 1) files = std::to_string(rom.parts.size()) + " files of at most " + files;
    // Fullness follows the highest tile, not the number used: 300 tiles used with the highest at
    // 511 of 1024 reads "50.0% full", because gaps below count too. The temporaries behind each
    // c_str() live until the whole call has ended.
    lines.push_back(formatted("%s: %s used, highest %s of %llu (%s, %s full)", std::string(rom.kind->what).c_str(),
                counted(used, "tile").c_str(), highest ? std::to_string(highest - 1).c_str() : "none",
                static_cast<unsigned long long>(capacity), files.c_str(), percent(highest, capacity).c_str()));
  }
  if (carts.viewerHost != nullptr) {
    // The map's viewer is read without a check, so a viewer host must come with a viewer in the
    // map.
    lines.push_back(formatted("viewer: %s as %s; run it: %s", counted(set.map.viewer->pages.size(), "page").c_str(),
                std::string(carts.viewerHost->name).c_str(), mameCommand(*carts.viewerHost, viewerFolder).c_str()));
  }
  if (carts.romsetHost != nullptr) {
    lines.push_back(formatted("ROM set: %s; run it: %s", std::string(carts.romsetHost->name).c_str(),
                mameCommand(*carts.romsetHost, romsetFolder).c_str()));
  }
  return lines;
}


}  // namespace kit
