// Writes the inputs of the whole-process benchmark into a directory:
// usage: kit_bench_inputs DIR
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/pcx_writer.h"
#include "support/test_data.h"

namespace {

std::mt19937 generator(2026);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

std::vector<std::uint8_t> randomBytes(std::size_t size) { return testkit::randomBytes(generator, size); }

// A picture of runs of 1 to 32 pixels, like drawn art rather than noise.
std::vector<std::uint8_t> picture(int width, int height, int colours) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < pixels.size();) {
    const std::size_t run = 1 + generator() % 32;
    const auto value = static_cast<std::uint8_t>(generator() % static_cast<unsigned>(colours));
    for (std::size_t k = 0; k < run && i < pixels.size(); ++k) pixels[i++] = value;
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kit_bench_inputs DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  constexpr std::size_t MiB = 1 << 20;
  writeFile(dir + "/pair1.rom", randomBytes(16 * MiB));
  writeFile(dir + "/pair2.rom", randomBytes(16 * MiB));
  writeFile(dir + "/decoded.bin", randomBytes(32 * MiB));
  writeFile(dir + "/fix.rom", randomBytes(131072));
  writeFile(dir + "/planar.bin", randomBytes(131072));
  // Inputs of 1 MiB and 64 MiB in all, for the memory figures.
  for (const std::size_t size : {1 * MiB, 64 * MiB}) {
    const std::string tag = std::to_string(size / MiB) + "m";
    writeFile(dir + "/half" + tag + "a.rom", randomBytes(size / 2));
    writeFile(dir + "/half" + tag + "b.rom", randomBytes(size / 2));
    writeFile(dir + "/whole" + tag + ".bin", randomBytes(size));
  }
  writeFile(dir + "/sheet256.pcx", testkit::makePcx256(4096, 1024, picture(4096, 1024, 256)));
  writeFile(dir + "/sheet16.pcx", testkit::makePcx16(4096, 1024, picture(4096, 1024, 16)));
  writeFile(dir + "/tall256.pcx", testkit::makePcx256(1024, 256, picture(1024, 256, 256)));
  writeFile(dir + "/tall1024.pcx", testkit::makePcx256(1024, 1024, picture(1024, 1024, 256)));
  writeFile(dir + "/font256.pcx", testkit::makePcx256(256, 320, picture(256, 320, 256)));
  writeFile(dir + "/font16.pcx", testkit::makePcx16(256, 320, picture(256, 320, 16)));
  return 0;
}
