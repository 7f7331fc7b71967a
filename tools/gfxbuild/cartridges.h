#pragma once
#include <vector>

#include "cartridge/host_sets.h"
#include "common/files.h"
#include "common/result.h"
#include "set/build.h"
#include "tools/gfxbuild/description.h"

// The cartridges a description asks for, made of its built set: the viewer
// and the game's own.
namespace kit {

struct SetCartridges {
  // The viewer cartridge: the MAME set it runs as, and its files in that
  // set's folder and in the board's; the viewer as a .neo file.
  const HostSet* viewerHost = nullptr;
  std::vector<RomSetFile> viewerFiles;
  Bytes viewerNeo;
  // The game's cartridge: its ROM set for MAME (and the MAME set it is) and
  // its .neo file.
  const HostSet* romsetHost = nullptr;
  std::vector<RomSetFile> romsetFiles;
  Bytes neo;
};

// Builds each cartridge whose output the description names: the viewer (its
// pages laid out from the whole map, which then holds them) and the game's,
// each with the security code where the description gives the file it is
// copied from. Notes go to the set's. A failure names the output's key and
// where it is given.
Result<SetCartridges> buildCartridges(const Description& description, BuiltSet& set);

// The files a cartridge the description asks for is made of beside the set
// (the program, the sound program, the security code's), as the tools open
// them.
std::vector<std::string> cartridgeInputs(const Description& description);

}  // namespace kit
