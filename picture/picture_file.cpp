#include "picture/picture_file.h"

#include "common/files.h"
#include "picture/pcx.h"
#include "picture/png.h"

namespace kit {

Result<IndexedImage> loadPicture(const std::string& name) {
  const Result<Bytes> read = readWholeFile(name);
  if (!read) return fileFailure("cannot read picture", name, read.failure());
  IndexedImage image;
  const Status decoded = hasPngSignature(*read) ? decodePng(*read, image) : decodePcx(*read, image);
  if (!decoded) return fileFailure("cannot read picture", name, decoded.failure());
  return image;
}

}  // namespace kit
