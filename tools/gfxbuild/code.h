#pragma once
#include <string>

#include "set/build.h"
#include "tools/gfxbuild/description.h"

// The code the game includes: the palettes, each asset's numbers, each
// frame's strips as word pairs and each fix asset's cell words.
namespace kit {

// A C header: macros and `static const` arrays, so that several files may
// include it.
std::string cHeader(const Description& description, const BuiltSet& set);

// The same data for the assembler (GNU as: .word; Motorola: dc.w).
std::string asmInclude(const Description& description, const BuiltSet& set);

// Refuses a description two of whose names in the code would be one: an
// asset named `gfx` (gfx_palettes), a data key `width` (NAME_WIDTH),
// another asset's derived names. The failure names the later one and where
// it is. With the built set, also the names of the data that the pictures'
// files add (an Aseprite file's animations and slices).
Status checkGeneratedNames(const Description& description, const BuiltSet* set = nullptr);

}  // namespace kit
