#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "formats/colour_word.h"

// The palette files that artists' programs write, one row of a table each:
// GIMP's .gpl, JASC-PAL .pal, Adobe's .act, lines of #rrggbb (.hex), the
// palette of an indexed picture (PNG, PCX, Aseprite), and the kit's own
// palette words (32 bytes a palette, high byte first, as palettes.bin and
// the palette file of pcxcrom hold them).
namespace kit {

struct PaletteFileFormat {
  std::string_view name;       // "GIMP palette"
  std::string_view extension;  // ".gpl": the name a file of it usually has
  // True when the bytes are of this format; `extension` is the file's own,
  // in lower case, for the formats with no signature of their own.
  bool (*recognise)(std::span<const std::uint8_t> file, std::string_view extension);
  // The entries in order. Colours in 8 bits a channel go through the colour
  // rule of the pictures; palette words are taken as they are.
  Result<std::vector<ColourWord>> (*decode)(std::span<const std::uint8_t> file);
};

extern const PaletteFileFormat PaletteFileFormats[6];

// The entries of the palette file `name` (used for the messages and for its
// extension), whatever format of the table it is. A file of none is refused,
// naming what the kit reads.
Result<std::vector<ColourWord>> decodePaletteFile(const std::string& name, std::span<const std::uint8_t> file);

// The same, read from the file.
Result<std::vector<ColourWord>> readPaletteFile(const std::string& name);

// A GIMP palette of `words`, named `title`, each entry drawn as romview
// draws it (a 5-bit channel c as c << 3 | c >> 2), so that reading it back
// gives the same words (the dark bit aside).
std::string gimpPaletteText(const std::string& title, std::span<const ColourWord> words);

}  // namespace kit
