/*
 * Loads the palettes a description gives, along with their variants, and finds the one an asset
 * names. Each source becomes a flat list of colours, from which one bank of up to 16 is cut.
 * Variants come first from the further banks of the same source, then from separate files, and
 * each must match its palette's entry count. The first problem ends the loading with a Failure
 * that begins with the palette's label.
 */
#include "set/given_palettes.h"

#include <algorithm>

#include "map/code_names.h"
#include "picture/palette_file.h"
#include "platform/platform.h"

namespace kit {

namespace {

struct Taken {
  PaletteWords words{};
  std::size_t entries = 0;
};

// Entries 16 bank to 16 bank + 15 of `all`.
Result<Taken> bankOf(const std::vector<ColourWord>& all, std::size_t bank, const std::string& what) {
  // For 40 colours, bank 2 starts at 32 and gives 8 entries, and bank 3 is refused. An empty
  // source is refused even for bank 0, so a result has at least one entry.
  const std::size_t from = 16 * bank;
  if (from >= all.size()) {
    return Failure{what + " has " + std::to_string(all.size()) + " colours: no bank " + std::to_string(bank) +
                   " (colours " + std::to_string(from) + " to " + std::to_string(from + 15) + ")"};
  }
  Taken out;
  out.entries = std::min<std::size_t>(16, all.size() - from);
  std::copy_n(all.begin() + static_cast<std::ptrdiff_t>(from), out.entries, out.words.begin());
  return out;
}

}  // namespace

std::string variantNameOf(const std::string& file, const std::string& palette) {
  std::string stem = nameOf(pathOf(file).stem());
  const std::string prefix = palette + "_";
  // The strict size test keeps a stem that is nothing but the prefix: "hero_" stays whole instead
  // of becoming an empty name.
  if (stem.size() > prefix.size() && stem.compare(0, prefix.size(), prefix) == 0) stem.erase(0, prefix.size());
  return wordsOnly(stem);
}

Result<std::vector<GivenPalette>> loadGivenPalettes(const SetDescription& d) {
  std::vector<GivenPalette> out;
  for (const PaletteDescription& p : d.givenPalettes) {
    GivenPalette given;
    // Points into `d`, which must therefore outlive the palettes returned.
    given.description = &p;
    given.label = p.where + ": palette '" + p.name + "'";
    std::vector<ColourWord> all = p.colours;
    if (!p.file.empty()) {
      // A file's colours replace those written in the description.
      Result<std::vector<ColourWord>> read = readPaletteFile(inFolder(d, p.file));
      if (!read) return Failure{given.label + ": " + read.reason()};
      all = std::move(*read);
    }
    Result<Taken> taken = bankOf(all, p.bank.value_or(0), "'" + p.file + "'");
    if (!taken) return Failure{given.label + ": " + taken.reason()};
    given.words = taken->words;
    given.entries = taken->entries;
    const auto addVariant = [&](const Taken& v, std::string name, const std::string& what) -> Status {
      if (v.entries != given.entries) {
        return Failure{given.label + ": " + what + " gives " + std::to_string(v.entries) +
                       " colours, and the palette " + std::to_string(given.entries) +
                       "; a palette swap holds as many colours as its palette"};
      }
      // Names go by position over both kinds of variant: after two from banks, the first file's
      // variant takes the third name. Past the end of the list, the name passed in stays.
      const std::size_t n = given.variants.size();
      if (n < p.variantNames.size()) name = p.variantNames[n];
      given.variants.push_back({std::move(name), v.words});
      return {};
    };
    if (p.banks) {
      // The loop's condition already ensures that the bank exists, so the result is used
      // unchecked. 48 colours give banks 1 and 2; with 40, bank 2 has only 8 entries and is
      // refused beside a palette of 16.
      for (std::size_t bank = 1; 16 * bank < all.size(); ++bank) {
        Result<Taken> v = bankOf(all, bank, "'" + p.file + "'");
        if (Status added = addVariant(*v, std::to_string(bank), "bank " + std::to_string(bank)); !added) {
          return added.failure();
        }
      }
    }
    for (const std::string& file : p.variants) {
      Result<std::vector<ColourWord>> read = readPaletteFile(inFolder(d, file));
      if (!read) return Failure{given.label + ": " + read.reason()};
      // A variant's file is cut at the same bank as the palette itself.
      Result<Taken> v = bankOf(*read, p.bank.value_or(0), "'" + file + "'");
      if (!v) return Failure{given.label + ": " + v.reason()};
      if (Status added = addVariant(*v, variantNameOf(file, p.name), "'" + file + "'"); !added) {
        return added.failure();
      }
    }
    // Fewer names than variants is fine, but a name left without a variant is refused.
    if (given.variants.size() < p.variantNames.size()) {
      return Failure{given.label + ": names " + std::to_string(p.variantNames.size()) + " variants and has " +
                     std::to_string(given.variants.size())};
    }
    out.push_back(std::move(given));
  }
  return out;
}

// Gives an index into `palettes`, the first match if a name occurs twice. A name that matches none
// gives nothing, just like an asset that names no palette.
std::optional<std::size_t> givenPaletteOf(const std::vector<GivenPalette>& palettes, const AssetDescription& asset) {
  if (asset.palette.empty()) return std::nullopt;
  for (std::size_t i = 0; i < palettes.size(); ++i) {
    if (palettes[i].description->name == asset.palette) return i;
  }
  return std::nullopt;
}

}  // namespace kit
