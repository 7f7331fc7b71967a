// Any bytes as a palette file: the first byte picks the name it is read
// under (the formats with no signature go by their extension), the rest is
// the file. What it gives is written back as a GIMP palette.
#include <cstdint>
#include <string>

#include "picture/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"p.gpl", "p.pal", "p.act", "p.hex", "p.bin", "p.png", "p"};
  const std::string name = names[data[0] % std::size(names)];
  const auto words = kit::decodePaletteFile(name, {data + 1, size - 1});
  if (words) (void)kit::gimpPaletteText("p", *words);
  return 0;
}
