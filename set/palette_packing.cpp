#include "set/palette_packing.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace kit {

namespace {

std::size_t unionSize(const ColourSet& a, const ColourSet& b) {
  std::size_t common = 0;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] < b[j]) {
      ++i;
    } else if (b[j] < a[i]) {
      ++j;
    } else {
      ++common, ++i, ++j;
    }
  }
  return a.size() + b.size() - common;
}

ColourSet unite(const ColourSet& a, const ColourSet& b) {
  ColourSet out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

struct Palette {
  ColourSet colours;
  std::vector<std::size_t> members;  // indices of distinct sets
  bool fix = false;
};

// The palette that takes `set` with the fewest new colours (then the fullest
// result, then the first), among those `allowed`; -1 when none can.
template <typename Allowed>
long bestFit(const std::vector<Palette>& palettes, const ColourSet& set, Allowed allowed) {
  long best = -1;
  std::size_t bestAdded = 0, bestSize = 0;
  for (std::size_t p = 0; p < palettes.size(); ++p) {
    if (!allowed(p)) continue;
    const std::size_t size = unionSize(palettes[p].colours, set);
    if (size > PaletteColours) continue;
    const std::size_t added = size - palettes[p].colours.size();
    if (best < 0 || added < bestAdded || (added == bestAdded && size > bestSize)) {
      best = static_cast<long>(p);
      bestAdded = added;
      bestSize = size;
    }
  }
  return best;
}

// Larger sets first; equal sizes in their own order, so that the result
// depends on nothing but the input.
std::vector<std::size_t> largestFirst(const std::vector<ColourSet>& sets, const std::vector<std::size_t>& which) {
  std::vector<std::size_t> order = which;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sets[a].size() > sets[b].size(); });
  return order;
}

// Empties palettes whose sets all fit in the others, smallest first, until
// none can be emptied.
void mergeAway(std::vector<Palette>& palettes, const std::vector<ColourSet>& sets, const std::vector<bool>& fix) {
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<std::size_t> order(palettes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return palettes[a].colours.size() < palettes[b].colours.size();
    });
    for (std::size_t victim : order) {
      // Where each of its sets would go, tried on a copy of the colours.
      std::vector<Palette> trial(palettes.size());
      for (std::size_t p = 0; p < palettes.size(); ++p) trial[p] = Palette{palettes[p].colours, {}, palettes[p].fix};
      std::vector<std::pair<std::size_t, std::size_t>> moves;  // set, palette
      bool placedAll = true;
      for (std::size_t s : largestFirst(sets, palettes[victim].members)) {
        const long to =
            bestFit(trial, sets[s], [&](std::size_t p) { return p != victim && (!fix[s] || trial[p].fix); });
        if (to < 0) {
          placedAll = false;
          break;
        }
        trial[to].colours = unite(trial[to].colours, sets[s]);
        moves.emplace_back(s, static_cast<std::size_t>(to));
      }
      if (!placedAll) continue;
      for (auto [s, to] : moves) {
        palettes[to].colours = trial[to].colours;
        palettes[to].members.push_back(s);
      }
      palettes.erase(palettes.begin() + static_cast<long>(victim));
      changed = true;
      break;
    }
  }
}

}  // namespace

ColourSetPacking packColourSets(const std::vector<ColourSet>& given, const std::vector<bool>& forFix) {
  // Each distinct set once; a set is a fix set when any tile of the fix uses it.
  std::map<ColourSet, std::size_t> index;
  std::vector<ColourSet> sets;
  std::vector<bool> fix;
  std::vector<std::size_t> distinctOf(given.size());
  for (std::size_t i = 0; i < given.size(); ++i) {
    auto [at, fresh] = index.emplace(given[i], sets.size());
    if (fresh) {
      sets.push_back(given[i]);
      fix.push_back(false);
    }
    distinctOf[i] = at->second;
    if (forFix[i]) fix[at->second] = true;
  }

  std::vector<Palette> palettes;
  auto place = [&](std::size_t s) {
    long to = bestFit(palettes, sets[s], [&](std::size_t p) { return !fix[s] || palettes[p].fix; });
    if (to < 0) {
      palettes.push_back(Palette{{}, {}, fix[s]});
      to = static_cast<long>(palettes.size() - 1);
    }
    palettes[to].colours = unite(palettes[to].colours, sets[s]);
    palettes[to].members.push_back(s);
  };
  std::vector<std::size_t> fixSets, spriteSets;
  for (std::size_t s = 0; s < sets.size(); ++s) (fix[s] ? fixSets : spriteSets).push_back(s);
  for (std::size_t s : largestFirst(sets, fixSets)) place(s);
  for (std::size_t s : largestFirst(sets, spriteSets)) place(s);
  mergeAway(palettes, sets, fix);

  // A palette that holds no fix set need not stay among the first.
  for (Palette& p : palettes) {
    p.fix = std::any_of(p.members.begin(), p.members.end(), [&](std::size_t s) { return fix[s]; });
  }
  std::stable_partition(palettes.begin(), palettes.end(), [](const Palette& p) { return p.fix; });

  ColourSetPacking packing;
  std::vector<std::size_t> paletteOfDistinct(sets.size());
  for (std::size_t p = 0; p < palettes.size(); ++p) {
    packing.palettes.push_back(palettes[p].colours);
    for (std::size_t s : palettes[p].members) paletteOfDistinct[s] = p;
    if (palettes[p].fix) packing.fixPalettes = p + 1;
  }
  packing.paletteOf.resize(given.size());
  for (std::size_t i = 0; i < given.size(); ++i) packing.paletteOf[i] = paletteOfDistinct[distinctOf[i]];
  return packing;
}

std::size_t packingLowerBound(const std::vector<ColourSet>& given, std::size_t most) {
  ColourSet all;
  for (const ColourSet& s : given) all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  const std::size_t byColours = (all.size() + PaletteColours - 1) / PaletteColours;
  if (byColours > most) return byColours;

  // Sets that pairwise overflow a palette each need their own: gather such a
  // group greedily, largest sets first, until it passes `most`.
  std::vector<const ColourSet*> sets;
  for (const ColourSet& s : given) sets.push_back(&s);
  std::sort(sets.begin(), sets.end(), [](const ColourSet* a, const ColourSet* b) { return *a < *b; });
  sets.erase(std::unique(sets.begin(), sets.end(), [](const ColourSet* a, const ColourSet* b) { return *a == *b; }),
             sets.end());
  std::stable_sort(sets.begin(), sets.end(),
                   [](const ColourSet* a, const ColourSet* b) { return a->size() > b->size(); });
  std::vector<const ColourSet*> apart;
  for (const ColourSet* s : sets) {
    if (apart.size() > most) break;
    if (std::all_of(apart.begin(), apart.end(),
                    [&](const ColourSet* other) { return unionSize(*other, *s) > PaletteColours; })) {
      apart.push_back(s);
    }
  }
  return std::max(byColours, apart.size());
}

}  // namespace kit
