/*
 * Gives every unit of tiles a palette number and builds the palettes themselves. Banks taken from
 * indexed pictures are kept whole, equal ones once; each colour set first looks for a bank that
 * already holds its colours, and the rest are packed together into new palettes. What the fix
 * layer uses is numbered first, because that layer reaches only the lowest numbers. Units are
 * linked to palettes through indices into these lists, so the order in which the lists grow has to
 * be kept.
 */
#include "gfxset/palettes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "formats/map_words.h"

namespace kit {

namespace {

// The palettes of the hardware, and those the fix layer reaches.
constexpr std::size_t MostPalettes = 256;
constexpr std::size_t FixReach = FixPalettes;

}  // namespace

// `colours` has to match the sources' units one to one, by index. Fails when the fix layer or the
// whole set needs more palettes than it can reach.
Result<PaletteAssignment> assignPalettes(const Sources& sources, const std::vector<UnitColours>& colours) {
  const std::vector<Unit>& units = sources.units;
  std::map<PaletteWords, std::size_t> bankIndex;
  std::vector<PaletteWords> banks;
  std::vector<bool> bankForFix;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const UnitColours& c = colours[i];
    if (c.blank || !c.bank) continue;
    // An equal bank seen before keeps its index; the size given here is used only for a new one.
    auto [at, fresh] = bankIndex.emplace(*c.bank, banks.size());
    if (fresh) {
      banks.push_back(*c.bank);
      bankForFix.push_back(false);
    }
    // One fix unit is enough to put the bank among the low numbers, even if sprites use it too.
    if (sources.isFix(units[i])) bankForFix[at->second] = true;
  }
  // The search starts after entry 0, which is transparent and cannot stand for a colour.
  auto holds = [](const PaletteWords& bank, const ColourSet& set) {
    return std::all_of(set.begin(), set.end(),
                       [&](ColourWord w) { return std::find(bank.begin() + 1, bank.end(), w) != bank.end(); });
  };
  // Each distinct colour set once (per layer that needs it), in the order
  // they first appear: tiles of the same colours are one question.
  std::vector<ColourSet> sets;
  std::vector<bool> setForFix;
  // The layer is part of the key because the answer can differ: a sprite set may use any bank, a
  // fix set only one that the fix layer reaches.
  std::map<std::pair<ColourSet, bool>, std::size_t> setIndex;
  std::vector<std::optional<std::size_t>> inBank(units.size());
  // SIZE_MAX marks a unit that needs no packed palette: blank, from a bank, or held by one.
  std::vector<std::size_t> setOfUnit(units.size(), SIZE_MAX);
  std::vector<std::optional<std::size_t>> bankOfSet;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const UnitColours& c = colours[i];
    if (c.blank || c.bank) continue;
    const bool fix = sources.isFix(units[i]);
    auto [at, fresh] = setIndex.emplace(std::pair(c.colours, fix), bankOfSet.size());
    if (fresh) {
      std::optional<std::size_t> holder;
      for (std::size_t b = 0; b < banks.size() && !holder; ++b) {
        // A bank used by sprites alone is passed over for a fix set, as it may get a number out of
        // reach.
        if ((!fix || bankForFix[b]) && holds(banks[b], c.colours)) holder = b;
      }
      bankOfSet.push_back(holder);
      if (!holder) {
        sets.push_back(c.colours);
        setForFix.push_back(fix);
      }
    }
    const std::size_t need = at->second;
    if (bankOfSet[need]) {
      inBank[i] = bankOfSet[need];
    } else {
      setOfUnit[i] = need;
    }
  }
  // The packing's index of each set that is packed.
  std::vector<std::size_t> packedIndex(bankOfSet.size(), SIZE_MAX);
  // Numbers the sets without a bank in the order they were added to `sets`. If sets 0 and 2 of
  // four found a bank, set 1 becomes 0 and set 3 becomes 1.
  for (std::size_t n = 0, p = 0; n < bankOfSet.size(); ++n) {
    if (!bankOfSet[n]) packedIndex[n] = p++;
  }
  // Refused at once when no packing could fit, before any packing is tried:
  // tiles that need a palette each would otherwise be packed one by one.
  const std::size_t fixBanks = static_cast<std::size_t>(std::count(bankForFix.begin(), bankForFix.end(), true));
  std::vector<ColourSet> fixSets;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    if (setForFix[s]) fixSets.push_back(sets[s]);
  }
  // Each fix bank takes a number whole, so only the sets left over can share.
  const std::size_t fixNeed = fixBanks + packingLowerBound(fixSets, FixReach);
  if (fixNeed > FixReach) {
    return Failure{"the fix cells need at least " + std::to_string(fixNeed) +
                   " palettes, and the fix layer reaches only palettes 0 to 15"};
  }
  const std::size_t bound = packingLowerBound(sets, MostPalettes);
  if (banks.size() + bound > MostPalettes) {
    return Failure{"the set needs at least " + std::to_string(banks.size() + bound) + " palettes; the Neo Geo has " +
                   std::to_string(MostPalettes)};
  }
  const ColourSetPacking packing = packColourSets(sets, setForFix);

  // The order: fix banks, packed fix palettes, the other banks, the other packed.
  PaletteAssignment out;
  std::vector<std::size_t> bankPalette(banks.size()), packedPalette(packing.palettes.size());
  std::vector<PaletteWords>& words = out.palettes;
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
      // Colours start at entry 1; entries left over stay at their default.
      std::copy(packing.palettes[p].begin(), packing.palettes[p].end(), palette.begin() + 1);
      words.push_back(palette);
    }
  };
  // The fix palettes must be added first, so that their count at this point is also the end of the
  // range they take.
  addBanks(true);
  addPacked(0, packing.fixPalettes);
  const std::size_t fixPalettes = words.size();
  addBanks(false);
  addPacked(packing.fixPalettes, packing.palettes.size());
  // Checked again because the earlier test used a lower bound, and the packing found may need more
  // than that.
  if (fixPalettes > FixReach) {
    return Failure{"the fix cells need " + std::to_string(fixPalettes) +
                   " palettes, and the fix layer reaches only palettes 0 to 15"};
  }
  if (words.size() > MostPalettes) {
    return Failure{"the set needs " + std::to_string(words.size()) + " palettes; the Neo Geo has 256"};
  }
  // A set of blank tiles still gets one palette, which the next line needs.
  if (words.empty()) words.push_back(PaletteWords{});
  words[0][0] = ReferenceBlack;

  // Blank units keep palette 0, since they show no colour of it.
  out.paletteOf.assign(units.size(), 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (colours[i].bank) out.paletteOf[i] = bankPalette[bankIndex.at(*colours[i].bank)];
    if (inBank[i]) out.paletteOf[i] = bankPalette[*inBank[i]];
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    // From the unit to its colour set, then its place among the packed sets, then the packed
    // palette, then that palette's final number.
    if (setOfUnit[i] != SIZE_MAX) out.paletteOf[i] = packedPalette[packing.paletteOf[packedIndex[setOfUnit[i]]]];
  }
  out.lowerBound = banks.size() + bound;
  return out;
}

}  // namespace kit
