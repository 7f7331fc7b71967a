#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "set/build.h"
#include "tools/gfxbuild/cartridges.h"
#include "tools/gfxbuild/description.h"

// Every file gfxbuild writes, one row each: its key in the description's
// [output] table, what it holds, and how its bytes are made from the built
// set. A ROM's files take their bytes from the set's ROM of that kind.
namespace kit {

// An output's bytes: text made for it, or bytes of the built set, and then
// `zeros` zero bytes.
struct OutputContent {
  std::string text;
  std::span<const std::uint8_t> bytes;
  std::uint64_t zeros = 0;
  std::span<const std::uint8_t> view() const {
    return bytes.data() ? bytes : std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
};

// One file an output row writes: most write one, under the name the
// description gives; a ROM split into parts writes one a part.
struct MadeFile {
  std::string name;  // as the description gives it
  OutputContent content;
};

struct OutputRow {
  std::string_view key;   // in [output]
  std::string_view what;  // in messages: "sprite ROM"
  std::string_view rom;   // the ROM kind one of whose files it is, or empty
  std::size_t file;       // which of them
  std::string_view need;  // why the layer's assets need it: "the sprites need a sprite ROM pair (c1 and c2)"
  bool required;          // every description names it
  bool folder;            // it names a folder, which the files go into
  bool inOutput;          // [output] names it (the tile maps name their own word files)
  std::vector<MadeFile> (*make)(const OutputRow& row, const Description& description, const BuiltSet& set,
                                const SetCartridges& cartridges);
};

extern const OutputRow OutputTable[17];

// The map a viewer's folder holds, with its pages.
inline constexpr std::string_view ViewerMapName = "gfx.json";

}  // namespace kit
