#pragma once
#include <string>
#include <vector>

#include "set/build.h"
#include "tools/gfxbuild/cartridges.h"
#include "tools/gfxbuild/description.h"

namespace kit {

// What a build says of the set, a line each: each layer's tiles (which add
// up: every tile cut is blank, identical, mirrored or distinct; the stored
// are the distinct and the one blank tile), the palettes, how full each ROM
// is, and how to run the cartridges written.
std::vector<std::string> summaryLines(const Description& d, const BuiltSet& set, const SetCartridges& cartridges);

}  // namespace kit
