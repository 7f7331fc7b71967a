/*
 * Joins a file name to the description's folder; the folder "." leaves the name unchanged.
 */
#include "gfxset/set_description.h"

#include "platform/platform.h"

namespace kit {

std::string inFolder(const SetDescription& description, const std::string& name) {
  if (description.folder == ".") return name;
  return nameOf(pathOf(description.folder) / pathOf(name));
}

}  // namespace kit
