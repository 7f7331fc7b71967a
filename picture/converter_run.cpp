/*
 * Guards and file steps around a picture conversion. The checks run on names and numbers alone and
 * print the refusal themselves, so a caller only has to stop on false. Loading picks a decoder
 * from the file's first bytes, and the ROM step gives back a buffer already long enough to write
 * tiles into.
 */
#include "picture/converter_run.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "picture/palette.h"
#include "picture/pcx.h"
#include "picture/png.h"

namespace kit {

bool checkDistinctFiles(const char* tool, std::initializer_list<const std::string*> names) {
  const std::vector<const std::string*> list(names);
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      // An empty name is passed over before the files are compared, so two empty names never count
      // as a clash.
      if (list[i]->empty() || list[j]->empty() || !isSameFile(*list[i], *list[j])) continue;
      std::fprintf(stderr, "%s: '%s' and '%s' are the same file; give each its own name\n", tool,
                   list[i]->c_str(), list[j]->c_str());
      return false;
    }
  }
  return true;
}

bool readExistingRom(const char* tool, const std::string& name, std::size_t minimumSize, Bytes& image) {
  // Only a regular file holds earlier tiles to keep; a device such as
  // /dev/null or a pipe is written in place, and reading it could never end.
  std::error_code ec;
  // With `ec` passed, status does not throw, and a missing file is not "other", so it goes on to
  // the read below.
  if (std::filesystem::is_other(std::filesystem::status(name, ec))) {
    image.assign(minimumSize, 0);
    return true;
  }
  FileRead read = readWholeFile(name);
  if (read.status == ReadStatus::Failed) {
    std::fprintf(stderr, "%s: cannot read ROM file '%s': %s\n", tool, name.c_str(), read.reason.c_str());
    return false;
  }
  image = std::move(read.bytes);
  // Only grows the image: a file longer than `minimumSize` keeps its whole length.
  image.resize(std::max(image.size(), minimumSize), 0);
  return true;
}

bool loadPicture(const char* tool, const std::string& name, IndexedImage& image) {
  const FileRead read = readWholeFile(name);
  std::string reason = read.reason;
  if (read.status == ReadStatus::Ok) {
    if (hasPngSignature(read.bytes)) {
      if (decodePng(read.bytes, image, reason)) return true;
    } else {
      // Whatever lacks the PNG signature is tried as PCX, so a file of neither kind is reported
      // with a PCX reason.
      const PcxFailure failure = decodePcx(read.bytes, image);
      if (failure == PcxFailure::None) return true;
      reason = describePcxFailure(failure, read.bytes);
    }
  }
  std::fprintf(stderr, "%s: cannot read picture '%s': %s\n", tool, name.c_str(), reason.c_str());
  return false;
}

bool checkRoom(const char* tool, const char* label, std::int64_t start, std::int64_t tiles, std::int64_t tileSize,
               std::size_t imageSize) {
  // Positions are reported as ints, so the usable image ends at INT_MAX.
  const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(imageSize), INT_MAX);
  if (start >= 0 && start + tiles * tileSize <= end) return true;
  // Start 64 and 3 tiles of 128 bytes need 448 bytes; a 400-byte image has room for (400 - 64) /
  // 128 = 2. A start outside the image gives 0, not a negative count.
  const long long room = start < 0 || start > end ? 0 : (end - start) / tileSize;
  std::fprintf(stderr,
               "%s: no room for the picture's %lld tiles at %s %lld: the %lld-byte image has room for %lld tiles "
               "there\n",
               tool, static_cast<long long>(tiles), label, static_cast<long long>(start),
               static_cast<long long>(end), room);
  return false;
}

bool writePaletteOutput(const char* tool, const std::string& name, const IndexedImage& picture) {
  std::string reason;
  if (writePaletteFile(name, paletteWords(picture), reason)) return true;
  std::fprintf(stderr, "%s: cannot write palette file '%s': %s\n", tool, name.c_str(), reason.c_str());
  return false;
}

}  // namespace kit
