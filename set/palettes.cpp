/*
 * Gives each unit of the set a palette number and builds the colour words behind those numbers.
 * The work runs in one pass: units are sorted into groups by what they need, lower bounds refuse
 * hopeless sets early, true-colour sets are packed, numbers are handed out, and then words and
 * per-unit numbers are written. The order matters twice. Indexed banks are collected before
 * true-colour units look for one that holds their colours, and whatever fix cells use is numbered
 * before the rest, because the fix layer reaches only the lowest palettes. A failure leaves as a
 * thrown Refusal.
 */
#include "set/palettes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "formats/map_words.h"

namespace kit {

namespace {

// The palettes of the hardware, and those the fix layer reaches.
constexpr std::size_t MostPalettes = 256;
// The refusal texts below spell this reach out as "0 to 15", so they have to change together with
// it.
constexpr std::size_t FixReach = FixPalettes;

// The palettes of one group of assets: its banks, and its true-colour
// units' colour sets (each distinct one once, per layer that needs it).
struct Group {
  std::map<PaletteWords, std::size_t> bankIndex;
  std::vector<PaletteWords> banks;
  // Parallel to banks: true once any fix unit uses the bank, even if sprites use it too.
  std::vector<bool> bankForFix;
  // The flag in the key is true for a fix unit, so the same colours wanted by both layers make two
  // needs, which may end in different palettes.
  std::map<std::pair<ColourSet, bool>, std::size_t> needIndex;
  std::vector<std::optional<std::size_t>> bankOfNeed;  // a bank that holds the need's colours
  // SIZE_MAX where bankOfNeed has a value, so bankOfNeed must be looked at first.
  std::vector<std::size_t> packedOfNeed;               // or its index among the packed sets
  std::vector<ColourSet> sets;                         // the packed sets
  std::vector<bool> setForFix;
  ColourSetPacking packing;
  // Filled by placeGroups() in two calls, first the entries for fix cells, then the others.
  std::vector<std::size_t> bankPalette, packedPalette;  // their numbers
};

// What each unit needs: its group's bank, a bank holding its colours, or a
// packed palette; nothing for a blank one or one of a given palette.
struct Need {
  enum class Kind { None, Bank, Packed } kind = Kind::None;
  // For Bank, index counts into the group's banks. For Packed it counts into its sets, not its
  // palettes, and the packing's paletteOf leads on from there.
  std::size_t group = 0, index = 0;
};

// Palette numbers taken, and the lowest free ones from `first` on.
class Numbers {
 public:
  // The first number limits run() only. take() accepts lower ones, so a given palette's slot may
  // lie below it.
  explicit Numbers(std::size_t first) : first_(first) {}

  // Returns false and counts nothing when the number is already taken. It sets no upper limit; the
  // callers check the range.
  bool take(std::size_t number) {
    if (number >= taken_.size()) taken_.resize(number + 1, false);
    if (taken_[number]) return false;
    taken_[number] = true;
    ++used_;
    return true;
  }

  // The first of `count` free numbers in a row, taken.
  std::size_t run(std::size_t count) {
    // Each search starts again at first_, so gaps between slots get filled. Numbers beyond taken_
    // are free, and the clamped range is empty there, which ends the loop. With first_ 1 and only
    // 2 taken, a run of 2 fails at 1 and at 2 and takes 3 and 4.
    std::size_t at = first_;
    while (!std::all_of(taken_.begin() + static_cast<std::ptrdiff_t>(std::min(at, taken_.size())),
                        taken_.begin() + static_cast<std::ptrdiff_t>(std::min(at + count, taken_.size())),
                        [](bool t) { return !t; })) {
      ++at;
    }
    for (std::size_t n = at; n < at + count; ++n) take(n);
    return at;
  }

  std::size_t used() const { return used_; }

 private:
  std::size_t first_;
  std::vector<bool> taken_;
  std::size_t used_ = 0;
};

PaletteAssignment assign(const SetDescription& d, const Sources& sources, const std::vector<UnitColours>& colours,
                         const std::vector<GivenPalette>& given) {
  const std::vector<Unit>& units = sources.units;
  // The group of each asset, numbered as they first appear (the fix assets first).
  std::vector<std::string> groupNames;
  // Indexed by asset, as units name their asset and not their group.
  std::vector<std::size_t> groupOf;
  for (const SourceAsset& a : sources.assets) {
    const std::string name = paletteGroupOf(*a.description);
    const auto at = std::find(groupNames.begin(), groupNames.end(), name);
    groupOf.push_back(static_cast<std::size_t>(at - groupNames.begin()));
    if (at == groupNames.end()) groupNames.push_back(name);
  }
  std::vector<Group> groups(groupNames.size());
  std::vector<Need> needs(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const UnitColours& c = colours[i];
    // These units keep Kind::None. Units with colours but no bank wait for the second pass.
    if (c.blank || c.given || !c.bank) continue;
    Group& g = groups[groupOf[units[i].asset]];
    // For a bank already seen, emplace leaves the map alone and returns the old entry, so
    // at->second is the right index either way.
    auto [at, fresh] = g.bankIndex.emplace(*c.bank, g.banks.size());
    if (fresh) {
      g.banks.push_back(*c.bank);
      g.bankForFix.push_back(false);
    }
    if (sources.isFix(units[i])) g.bankForFix[at->second] = true;
    needs[i] = {Need::Kind::Bank, groupOf[units[i].asset], at->second};
  }
  // Word 0 is skipped because colour number 0 is transparent and can't show a colour that happens
  // to be stored there.
  auto holds = [](const PaletteWords& bank, const ColourSet& set) {
    return std::all_of(set.begin(), set.end(),
                       [&](ColourWord w) { return std::find(bank.begin() + 1, bank.end(), w) != bank.end(); });
  };
  // A second pass, since a true-colour unit may fit a bank that only a later unit brings in.
  for (std::size_t i = 0; i < units.size(); ++i) {
    const UnitColours& c = colours[i];
    if (c.blank || c.given || c.bank) continue;
    const std::size_t group = groupOf[units[i].asset];
    Group& g = groups[group];
    const bool fix = sources.isFix(units[i]);
    auto [at, fresh] = g.needIndex.emplace(std::pair(c.colours, fix), g.bankOfNeed.size());
    if (fresh) {
      std::optional<std::size_t> holder;
      for (std::size_t b = 0; b < g.banks.size() && !holder; ++b) {
        // A fix need accepts only a bank that fix units already use, since any other may get a
        // number beyond the fix layer's reach. Other needs may take either kind.
        if ((!fix || g.bankForFix[b]) && holds(g.banks[b], c.colours)) holder = b;
      }
      g.bankOfNeed.push_back(holder);
      g.packedOfNeed.push_back(holder ? SIZE_MAX : g.sets.size());
      if (!holder) {
        g.sets.push_back(c.colours);
        g.setForFix.push_back(fix);
      }
    }
    const std::size_t need = at->second;
    needs[i] = g.bankOfNeed[need] ? Need{Need::Kind::Bank, group, *g.bankOfNeed[need]}
                                  : Need{Need::Kind::Packed, group, g.packedOfNeed[need]};
  }

  // Refused at once when no packing could fit, before any packing is tried:
  // tiles that need a palette each would otherwise be packed one by one.
  const std::size_t most = std::min<std::size_t>(d.paletteRules.most, MostPalettes);
  // Given palettes count with all their variants, whether or not a unit uses them.
  std::size_t givenCount = 0;
  for (const GivenPalette& p : given) givenCount += 1 + p.variants.size();
  std::size_t fixNeed = 0, bound = givenCount;
  for (const Group& g : groups) {
    std::vector<ColourSet> fixSets;
    for (std::size_t s = 0; s < g.sets.size(); ++s) {
      if (g.setForFix[s]) fixSets.push_back(g.sets[s]);
    }
    // Given palettes are not in this sum; the numbers that fix cells really get are compared with
    // the reach at the end.
    fixNeed += static_cast<std::size_t>(std::count(g.bankForFix.begin(), g.bankForFix.end(), true)) +
               packingLowerBound(fixSets, FixReach);
    // Groups never share a palette, so their separate lower bounds can simply be added.
    bound += g.banks.size() + packingLowerBound(g.sets, MostPalettes);
  }
  if (fixNeed > FixReach) {
    throw Refusal{"the fix cells need at least " + std::to_string(fixNeed) +
                  " palettes, and the fix layer reaches only palettes 0 to 15"};
  }
  const auto tooMany = [&](const std::string& count) {
    return Refusal{"the set needs " + count + " palettes; " +
                   (d.paletteRules.most < MostPalettes ? "[palettes] max is " + std::to_string(d.paletteRules.most)
                                                       : std::string("the Neo Geo has 256"))};
  };
  if (bound > most) throw tooMany("at least " + std::to_string(bound));
  // Packing may need more palettes than the bound, so the real count is checked again once the
  // numbers are out.
  for (Group& g : groups) g.packing = packColourSets(g.sets, g.setForFix);

  // The numbers: the given palettes' slots, then the rest in their order.
  PaletteAssignment out;
  Numbers numbers(d.paletteRules.first);
  // SIZE_MAX marks a palette without a number yet; placeGiven() looks for it.
  out.givenAt.assign(given.size(), SIZE_MAX);
  for (std::size_t p = 0; p < given.size(); ++p) {
    const std::optional<std::uint32_t> slot = given[p].description->slot;
    if (!slot) continue;
    // The variants sit right after their palette: slot 20 with 3 variants takes 20 to 23, so last
    // is 23.
    const std::size_t last = *slot + given[p].variants.size();
    if (last >= MostPalettes) {
      throw Refusal{given[p].label + ": slot " + std::to_string(*slot) + " and its " +
                    std::to_string(given[p].variants.size()) + " variants reach palette " + std::to_string(last) +
                    "; the Neo Geo has palettes 0 to 255"};
    }
    for (std::size_t n = *slot; n <= last; ++n) {
      if (!numbers.take(n)) {
        std::string other;
        // Looks for the earlier palette whose run covers n. One without a slot still has SIZE_MAX
        // here, which is not <= n, so it is never named.
        for (std::size_t q = 0; q < p; ++q) {
          if (out.givenAt[q] <= n && n <= out.givenAt[q] + given[q].variants.size()) other = given[q].label;
        }
        throw Refusal{given[p].label + ": palette " + std::to_string(n) + " is taken by " + other};
      }
    }
    out.givenAt[p] = *slot;
  }
  std::vector<bool> givenForFix(given.size(), false);
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (colours[i].given && sources.isFix(units[i])) givenForFix[*colours[i].given] = true;
  }
  const auto placeGiven = [&](bool fix) {
    for (std::size_t p = 0; p < given.size(); ++p) {
      // One run for the palette and its variants together, as code finds a variant by counting on
      // from givenAt.
      if (out.givenAt[p] == SIZE_MAX && givenForFix[p] == fix) out.givenAt[p] = numbers.run(1 + given[p].variants.size());
    }
  };
  const auto placeGroups = [&](bool fix) {
    for (Group& g : groups) {
      // The second call resizes to the same lengths, so the numbers from the first call stay.
      g.bankPalette.resize(g.banks.size());
      g.packedPalette.resize(g.packing.palettes.size());
      for (std::size_t b = 0; b < g.banks.size(); ++b) {
        if (g.bankForFix[b] == fix) g.bankPalette[b] = numbers.run(1);
      }
      // The packing lists its palettes for fix cells first. With 5 palettes and fixPalettes 2, the
      // first call numbers 0 and 1, the second 2 to 4.
      const std::size_t from = fix ? 0 : g.packing.fixPalettes;
      const std::size_t to = fix ? g.packing.fixPalettes : g.packing.palettes.size();
      for (std::size_t p = from; p < to; ++p) g.packedPalette[p] = numbers.run(1);
    }
  };
  // These four calls set the numbering order. Moving the fix ones back could push their numbers
  // past the reach.
  placeGiven(true);
  placeGroups(true);
  placeGiven(false);
  placeGroups(false);

  // The words of every number.
  std::vector<PaletteWords>& words = out.palettes;
  const auto put = [&](std::size_t n, const PaletteWords& palette) {
    // Growing fills any skipped number with zero words.
    if (n >= words.size()) words.resize(n + 1, PaletteWords{});
    words[n] = palette;
  };
  for (std::size_t p = 0; p < given.size(); ++p) {
    put(out.givenAt[p], given[p].words);
    for (std::size_t v = 0; v < given[p].variants.size(); ++v) put(out.givenAt[p] + 1 + v, given[p].variants[v].words);
  }
  for (const Group& g : groups) {
    for (std::size_t b = 0; b < g.banks.size(); ++b) put(g.bankPalette[b], g.banks[b]);
    for (std::size_t p = 0; p < g.packing.palettes.size(); ++p) {
      PaletteWords palette{};
      // Packed colours begin at word 1; word 0 is the transparent entry and stays 0.
      std::copy(g.packing.palettes[p].begin(), g.packing.palettes[p].end(), palette.begin() + 1);
      put(g.packedPalette[p], palette);
    }
  }
  out.used = numbers.used();
  if (out.used > most) throw tooMany(std::to_string(out.used));
  // A count that fits can still run too high: 60 palettes numbered from 200 end at 259.
  if (words.size() > MostPalettes) {
    throw Refusal{"the set needs palettes up to number " + std::to_string(words.size() - 1) +
                  "; the Neo Geo has palettes 0 to 255"};
  }
  // Palette 0 has to exist even in a set without palettes, because its word 0 is written next.
  if (words.empty()) words.push_back(PaletteWords{});
  // Written after the palettes are in place, or the palette numbered 0 would overwrite it.
  words[0][0] = ReferenceBlack;

  out.paletteOf.assign(units.size(), 0);
  std::size_t highestFix = 0;
  bool fixGiven = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Need& need = needs[i];
    std::size_t& palette = out.paletteOf[i];
    if (colours[i].given) {
      palette = out.givenAt[*colours[i].given];
    } else if (need.kind == Need::Kind::Bank) {
      palette = groups[need.group].bankPalette[need.index];
    } else if (need.kind == Need::Kind::Packed) {
      const Group& g = groups[need.group];
      // Two steps: the unit's colour set leads to its packed palette, and that to its number.
      palette = g.packedPalette[g.packing.paletteOf[need.index]];
    }
    // With >= the first fix unit is looked at even when its palette is 0. A given palette out of
    // reach is refused here by name, other ones after the loop.
    if (sources.isFix(units[i]) && !colours[i].blank && palette >= highestFix) {
      highestFix = palette;
      fixGiven = colours[i].given.has_value();
      if (fixGiven && palette >= FixReach) {
        throw Refusal{sources.assets[units[i].asset].label + ": palette '" +
                      given[*colours[i].given].description->name + "' is number " + std::to_string(palette) +
                      ", and the fix layer reaches only palettes 0 to 15"};
      }
    }
  }
  if (highestFix >= FixReach) {
    throw Refusal{"the fix cells need palettes up to number " + std::to_string(highestFix) +
                  ", and the fix layer reaches only palettes 0 to 15"};
  }
  out.lowerBound = bound;
  return out;
}

}  // namespace

Result<PaletteAssignment> assignPalettes(const SetDescription& description, const Sources& sources,
                                         const std::vector<UnitColours>& colours,
                                         const std::vector<GivenPalette>& given) {
  return refusing([&]() -> Result<PaletteAssignment> { return assign(description, sources, colours, given); });
}

}  // namespace kit
