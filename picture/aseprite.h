#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "picture/colour_picture.h"
#include "picture/indexed_image.h"

// The Aseprite editor's own file (.aseprite, .ase): layers, frames with
// their durations, tags and slices, drawn frame by frame as the editor
// exports them. No size the file states is trusted: every read is checked
// against the bytes there are, a cel is cut to the canvas, and a compressed
// cel must inflate to exactly the size its header gives. Cels stay
// compressed until a frame is drawn, so a file holds no more memory than its
// own bytes and one frame.
namespace kit {

enum class AsepriteMode { Rgba, Grayscale, Indexed };

struct AsepriteLayer {
  std::string name;
  std::string path;      // "group/layer": the names of its groups and its own
  int type = 0;          // 0 image, 1 group, 2 tilemap
  int childLevel = 0;
  int parent = -1;       // the index of its group, or -1
  bool visible = true;   // its own flag, not its groups'
  bool background = false;
  bool reference = false;
  int blendMode = 0;
  std::uint8_t opacity = 255;  // as it counts: 255 where the file's flags say the value is not valid
};

// A cel as the file stores it: where its pixels lie in the file.
struct AsepriteCel {
  int layer = 0;
  int x = 0, y = 0;
  std::uint8_t opacity = 255;
  int z = 0;
  int width = 0, height = 0;
  bool compressed = false;
  bool tilemap = false;
  std::size_t at = 0, size = 0;  // the pixels (or the zlib stream) in the file
  bool linked = false;           // other frames link to it: drawn from one inflation
};

struct AsepriteFrame {
  int durationMs = 100;
  std::vector<AsepriteCel> cels;  // linked cels already resolved to the cel they link to
};

enum class TagDirection { Forward, Reverse, PingPong, PingPongReverse };

struct AsepriteTag {
  std::string name;
  int from = 0, to = 0;
  TagDirection direction = TagDirection::Forward;
  int repeat = 0;  // 0: forever
};

struct AsepriteSliceKey {
  std::uint32_t frame = 0;  // valid from this frame on
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  bool hasPivot = false;
  std::int32_t pivotX = 0, pivotY = 0;
};

struct AsepriteSlice {
  std::string name;
  std::vector<AsepriteSliceKey> keys;
};

struct AsepriteFile {
  std::vector<std::uint8_t> bytes;  // the file, which the cels point into
  int width = 0, height = 0;
  AsepriteMode mode = AsepriteMode::Rgba;
  std::uint8_t transparentIndex = 0;
  std::array<std::array<std::uint8_t, 4>, 256> palette{};  // red, green, blue, alpha
  int paletteSize = 0;
  std::vector<AsepriteLayer> layers;
  std::vector<AsepriteFrame> frames;
  std::vector<AsepriteTag> tags;
  std::vector<AsepriteSlice> slices;
};

// True when the bytes hold the file's magic numbers (the header's and the
// first frame's).
bool hasAsepriteSignature(std::span<const std::uint8_t> file);

// Reads the file's structure; refused with a reason naming what is wrong
// (a truncated file, a chunk that runs past its frame, a canvas of more than
// `maxPixels` pixels).
Result<AsepriteFile> readAseprite(std::span<const std::uint8_t> file, std::int64_t maxPixels = MaxPicturePixels);

// The layers to draw, chosen by name or by "group/layer" path, visible or
// not: an unknown name is refused listing the layers, an ambiguous one
// listing its paths. With no names: every layer the editor would draw
// (visible, in visible groups, not a reference layer).
Result<std::vector<bool>> chooseAsepriteLayers(const AsepriteFile& file, const std::vector<std::string>& names);

// Draws one frame from the chosen layers: an indexed file as its indices and
// palette (the transparent index becomes index 0, and 0 takes its place, as
// the hardware's colour 0 is the transparent one), the others as RGBA, with
// the editor's normal blend. Refused, naming the layer: another blend mode,
// a tilemap layer, an opacity below 255 in an indexed file, a cel whose
// compressed pixels are not what its header says.
Result<ColourPicture> drawAsepriteFrame(const AsepriteFile& file, int frame, const std::vector<bool>& layers);

// Frames of the file side by side (as the editor exports a horizontal
// strip), or one below the other, from the chosen layers: the sheet an asset
// cuts its frames from, in the form drawAsepriteFrame gives. Each frame
// stands in a cell of the canvas's sides rounded up to multiples of
// `multiple`, filled out with transparency (index 0). Refused as
// drawAsepriteFrame refuses, and when the sheet would hold more than
// `maxPixels` pixels.
enum class SheetLayout { Across, Down };
Result<ColourPicture> drawAsepriteSheet(const AsepriteFile& file, const std::vector<int>& frames,
                                        const std::vector<bool>& layers, SheetLayout layout, int multiple = 1,
                                        std::int64_t maxPixels = MaxPicturePixels);

// The frames a tag plays, in order: forward a..b; reverse b..a; ping-pong
// a..b then b-1..a+1; ping-pong reverse b..a then a+1..b-1.
std::vector<int> asepritePlayOrder(const AsepriteTag& tag);

}  // namespace kit
