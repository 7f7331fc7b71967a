#pragma once
#include <string>

#include "common/result.h"
#include "picture/indexed_image.h"

namespace kit {

// Loads a picture file, a PCX picture or an indexed PNG (told apart by the
// PNG signature). The failure reads "cannot read picture '<name>': <why>".
Result<IndexedImage> loadPicture(const std::string& name);

}  // namespace kit
