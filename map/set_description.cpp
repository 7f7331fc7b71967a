/*
 * Turns the names in a set's description into paths, and gathers the files the set is built from.
 * inputFiles passes each name through inFolder, so two names count as one file when the resulting
 * texts are equal.
 */
#include "map/set_description.h"

#include <algorithm>
#include <set>

#include "platform/platform.h"

namespace kit {

std::string inFolder(const SetDescription& description, const std::string& name) {
  // With the folder "." the name comes back as written, untouched by pathOf.
  if (description.folder == ".") return name;
  return nameOf(pathOf(description.folder) / pathOf(name));
}

std::vector<std::string> inputFiles(const SetDescription& description) {
  std::vector<std::string> files;
  std::set<std::string> seen;  // a set may have thousands of pictures
  for (const AssetDescription& a : description.assets) {
    const std::string path = inFolder(description, a.picture);
    if (seen.insert(path).second) files.push_back(path);
  }
  for (const PaletteDescription& p : description.givenPalettes) {
    std::vector<std::string> named = p.variants;
    // A palette with listed colours has no file and adds just its variants.
    if (!p.file.empty()) named.insert(named.begin(), p.file);
    for (const std::string& name : named) {
      const std::string path = inFolder(description, name);
      if (seen.insert(path).second) files.push_back(path);
    }
  }
  for (const TileMapDescription& m : description.tileMaps) {
    const std::string path = inFolder(description, m.file);
    if (seen.insert(path).second) files.push_back(path);
  }
  return files;
}

}  // namespace kit
