/*
 * Turns a built set into the cartridge outputs its description names, and lists the extra input
 * files those cartridges read. One optional security code is loaded first and handed to both the
 * viewer and the game build. The viewer comes first and writes its layout and notes back into the
 * set; the game's images are then made from that same set and packed as a ROM set, a .neo file or
 * both.
 */
#include "tools/gfxbuild/cartridges.h"

#include <optional>

#include "cartridge/cartridge.h"
#include "formats/sprite_tile.h"
#include "viewer/viewer_rom.h"

namespace kit {

// A failure returns no cartridges, but the set may already have changed: when the game's part
// fails, the viewer's layout and notes stay in it.
Result<SetCartridges> buildCartridges(const Description& description, BuiltSet& set) {
  const SetDescription& d = description.set;
  // Last, the cartridges: the viewer (its pages are laid out from the whole
  // map) and the game's, each with the security code where the description
  // gives the file it is copied from.
  SetCartridges out;
  const bool game = !description.output("romset").empty() || !description.output("neo").empty();
  const bool viewer = !description.output("viewer").empty() || !description.output("viewer_neo").empty();
  // With no cartridge output named, the set gains no note and the security code's file is not
  // opened.
  if (!game && !viewer) return out;
  // "game.toml:9:10: output.romset: ", or "--romset: " from the command line.
  const auto at = [&](const char* key) {
    const std::string& place = description.outputPlace(key);
    if (place.starts_with("--")) return place + ": ";
    return (place.empty() ? d.file : place) + ": output." + key + ": ";
  };
  // One prefix serves both outputs of a build, so when both are named a failure points at the
  // first, here output.viewer.
  const std::string viewerAt = description.output("viewer").empty() ? at("viewer_neo") : at("viewer");
  const std::string gameAt = description.output("romset").empty() ? at("neo") : at("romset");
  std::optional<Bytes> security;
  if (!d.cartridge.securityCode.empty()) {
    Result<Bytes> code = securityCodeOf(inFolder(d, d.cartridge.securityCode));
    if (!code) return Failure{d.cartridge.where + ": cartridge.security_code: " + code.reason()};
    security = std::move(*code);
  } else if (game || !d.cartridge.where.empty()) {
    // A viewer alone is for MAME and the kit's stand-in system ROM: no note.
    set.notes.push_back(NoSecurityCodeNote);
  }
  if (viewer) {
    Result<ViewerBuild> built = buildViewer(set, d.host, {d.cartridge.ngh, {}, {}, security});
    if (!built) return Failure{viewerAt + built.reason()};
    // Kept in the map even when only the .neo output is wanted.
    set.map.viewer = std::move(built->layout);
    if (!description.output("viewer").empty()) {
      out.viewerHost = built->host;
      out.viewerFiles = std::move(built->files);
    }
    if (!description.output("viewer_neo").empty()) out.viewerNeo = neoFile(built->images, d.cartridge, "KIT VIEWER");
    set.notes.insert(set.notes.end(), built->notes.begin(), built->notes.end());
  }
  if (game) {
    if (d.cartridge.program.empty()) {
      return Failure{gameAt + "a cartridge needs the game's program: name it in [cartridge], program = "
                              "\"build/game.bin\""};
    }
    Result<CartridgeImages> images = gameImages(set, d, security);
    if (!images) return Failure{d.cartridge.where + ": " + images.reason()};
    if (!description.output("romset").empty()) {
      const std::uint64_t tiles = images->spritesLow.size() / SpriteSliceBytes;
      // Null here means the choice is made by size: the smallest host set that takes this many
      // tiles and this program.
      const HostSet* host = hostSetNamed(d.host);
      if (host == nullptr) {
        Result<const HostSet*> smallest = smallestHostFor(tiles, images->program.size());
        if (!smallest) return Failure{gameAt + "no host set holds the cartridge: " + smallest.reason()};
        host = *smallest;
      }
      Result<std::vector<RomSetFile>> files = cartridgeFiles(*host, *images);
      if (!files) return Failure{gameAt + files.reason()};
      out.romsetHost = host;
      out.romsetFiles = std::move(*files);
      for (RomSetFile& f : systemFiles()) out.romsetFiles.push_back(std::move(f));
    }
    // Needs no host set, so a game too large for all of them can still be written as .neo alone.
    if (!description.output("neo").empty()) out.neo = neoFile(*images, d.cartridge, d.cartridge.name);
  }
  return out;
}

std::vector<std::string> cartridgeInputs(const Description& description) {
  const CartridgeDescription& c = description.set.cartridge;
  // These tests repeat those of buildCartridges and must change with them, or the list no longer
  // matches what is read.
  const bool game = !description.output("romset").empty() || !description.output("neo").empty();
  const bool any = game || !description.output("viewer").empty() || !description.output("viewer_neo").empty();
  std::vector<std::string> files;
  for (const std::string* name : {&c.program, &c.sound, &c.securityCode}) {
    // Comparing addresses tells which field this is. With only a viewer output, a named program
    // and sound are skipped and the security code is listed.
    if (name->empty() || !(name == &c.securityCode ? any : game)) continue;
    files.push_back(inFolder(description.set, *name));
  }
  return files;
}

}  // namespace kit
