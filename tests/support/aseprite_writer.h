#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes Aseprite files for the tests, from the file's layout written out
// here (not through the kit's reader): a header, then per frame its chunks.
namespace testkit {

using AseBytes = std::vector<std::uint8_t>;

struct AseLayer {
  std::string name;
  int type = 0;          // 0 image, 1 group, 2 tilemap
  int childLevel = 0;
  bool visible = true;
  bool background = false;
  bool reference = false;
  int blendMode = 0;
  int opacity = 255;
};

struct AseCel {
  int layer = 0;
  int x = 0, y = 0;
  int opacity = 255;
  int z = 0;
  enum Kind { Raw, Compressed, Linked, Tilemap } kind = Raw;
  int width = 0, height = 0;
  AseBytes pixels;        // width x height pixels in the file's depth
  int linkedFrame = 0;    // Linked: the frame whose cel this is
  long claimedBytes = -1; // Compressed: when >= 0, the stream inflates to this many bytes instead
};

struct AseTag {
  std::string name;
  int from = 0, to = 0, direction = 0, repeat = 0;
};

struct AseSlice {
  std::string name;
  int frame = 0, x = 0, y = 0, width = 0, height = 0;
  bool pivot = false;
  int pivotX = 0, pivotY = 0;
};

struct AseFile {
  int width = 16, height = 16;
  int depth = 32;                 // 32 RGBA, 16 grayscale, 8 indexed
  unsigned flags = 3;             // header flags: layer and group opacity valid
  int transparentIndex = 0;
  std::vector<AseLayer> layers;
  std::vector<std::vector<AseCel>> frames;  // the cels of each frame
  std::vector<int> durations;              // per frame, ms (100 when missing)
  std::vector<AseTag> tags;
  std::vector<std::array<std::uint8_t, 4>> palette;  // RGBA entries from 0
  std::vector<AseSlice> slices;
};

AseBytes writeAseprite(const AseFile& file);

}  // namespace testkit
