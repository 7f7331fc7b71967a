// Any bytes as an Aseprite file: read, every layer chosen as the editor
// shows them and by each name, and every frame drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "picture/aseprite.h"

// Canvases and cels larger than this are refused, so that the fuzzer spends
// its time on many inputs rather than on a few huge ones.
constexpr std::int64_t FuzzPicturePixels = 1 << 18;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kit::Result<kit::AsepriteFile> file = kit::readAseprite({data, size}, FuzzPicturePixels);
  if (!file) return 0;
  std::vector<std::vector<std::string>> choices = {{}};
  for (const kit::AsepriteLayer& layer : file->layers) choices.push_back({layer.name});
  for (const std::vector<std::string>& names : choices) {
    const kit::Result<std::vector<bool>> layers = kit::chooseAsepriteLayers(*file, names);
    if (!layers) continue;
    for (std::size_t f = 0; f < file->frames.size() && f < 16; ++f) {
      (void)kit::drawAsepriteFrame(*file, static_cast<int>(f), *layers);
    }
  }
  for (const kit::AsepriteTag& tag : file->tags) (void)kit::asepritePlayOrder(tag);
  return 0;
}
