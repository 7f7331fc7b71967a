// Reads pictures as gfxbuild reads them, and nothing else: the baseline that
// gfxbuild's whole build is measured against. usage: kit_decode_pictures PICTURE...
#include <cstdio>

#include "picture/colour_picture.h"

namespace {

// Takes the rows and keeps nothing, as a reader that converts them would.
class Discard : public kit::PictureRows {
 public:
  kit::Status shape(const kit::ColourPicture&) override { return {}; }
  void row(std::int32_t, const std::uint8_t* pixels) override { sum_ += pixels[0]; }
  unsigned sum_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    Discard rows;
    std::vector<std::string> notes;
    if (kit::Status read = kit::readColourPicture(argv[i], rows, notes); !read) {
      std::fprintf(stderr, "%s\n", read.reason().c_str());
      return 1;
    }
    std::printf("%u\n", rows.sum_);
  }
  return 0;
}
