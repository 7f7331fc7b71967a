#pragma once
#include <vector>

#include "map/set_map.h"
#include "map/viewer_pages.h"

// The viewer cartridge's pages laid out from a set's map.
namespace kit {

// Lays out the pages of a set's map: each asset's frames or cells (as many
// as fit a page, then the next), its animations, each tile map, and the
// palettes; every page's first line names what it shows. `textPalette`
// is left off the palette pages (the viewer's text is drawn with it).
ViewerLayout layoutViewer(const SetMap& map, int textPalette);

// The same pages without their text, for a set that leaves the font no room
// (or its text no palette).
void dropText(ViewerLayout& layout);

}  // namespace kit
