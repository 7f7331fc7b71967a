#pragma once
#include <string>
#include <vector>

#include "common/result.h"
#include "picture/indexed_image.h"

namespace kit {

// Loads a picture file, a PCX picture or an indexed PNG (told apart by the
// PNG signature). The failure reads "cannot read picture '<name>': <why>".
// What the reading noticed of a damaged file goes to `notes`, one line each.
Result<IndexedImage> loadPicture(const std::string& name, std::vector<std::string>& notes);

}  // namespace kit
