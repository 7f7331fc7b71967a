#include "picture/picture_file.h"

#include "common/files.h"
#include "picture/pcx.h"
#include "picture/png.h"

namespace kit {

Result<IndexedImage> loadPicture(const std::string& name, std::vector<std::string>& notes) {
  const Result<Bytes> read = readWholeFile(name, PictureFileLimit);
  if (!read) return fileFailure("cannot read picture", name, read.failure());
  IndexedImage image;
  std::vector<std::string> found;
  const Status decoded =
      hasPngSignature(*read) ? decodePng(*read, image) : decodePcx(*read, image, MaxPicturePixels, &found);
  if (!decoded) return fileFailure("cannot read picture", name, decoded.failure());
  for (const std::string& note : found) notes.push_back("'" + name + "': " + note);
  return image;
}

}  // namespace kit
