#pragma once
#include <string>
#include <vector>

#include "common/result.h"
#include "set/build.h"
#include "cartridge/cartridge.h"
#include "cartridge/host_sets.h"
#include "viewer/viewer_layout.h"

// The viewer cartridge of a built set: a ROM set that MAME runs as it is,
// which shows the set page by page (machine/viewer.c), with the kit's
// stand-in system ROM beside it.
namespace kit {

struct ViewerBuild {
  const HostSet* host = nullptr;
  ViewerLayout layout;             // the pages, for the set's map
  CartridgeImages images;          // the cartridge, before it is cut into files
  std::vector<RomSetFile> files;   // the host set's files, then the board's (in "neogeo/")
  std::vector<std::string> notes;  // what the viewer leaves out, and why
};

// The viewer of the set, in the smallest host set that holds it (or in
// `host` when named); refused, naming the sizes, when none does. Its header
// takes `fields` (the description's NGH number and security code).
Result<ViewerBuild> buildViewer(const BuiltSet& set, const std::string& host = {}, const HeaderFields& fields = {});

// The command that runs a viewer written to `folder` in MAME.
std::string mameCommand(const HostSet& host, const std::string& folder);

}  // namespace kit
