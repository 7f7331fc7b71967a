#pragma once
#include <string>

#include "gfxset/build.h"
#include "tools/gfxbuild/description.h"

// The code the game includes: the palettes, each asset's numbers, each
// frame's strips as word pairs and each fix asset's cell words.
namespace kit {

// A C header: macros and `static const` arrays, so that several files may
// include it.
std::string cHeader(const Description& description, const BuiltSet& set);

// The same data for the assembler (GNU as: .word; Motorola: dc.w).
std::string asmInclude(const Description& description, const BuiltSet& set);

}  // namespace kit
