#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "set/build.h"
#include "map/set_description.h"
#include "map/set_files.h"

// The set as a page to look at: one HTML file that holds its styles, its
// script and its pictures, which any current browser opens from the disk.
// Every picture on it is drawn from the built ROMs and palettes through the
// map, as romview gfx draws them: the ROMs' fill tile by tile and owner by
// owner, the palettes, every asset's frames and animations (with their
// palette variants), every tile map, and what each takes of the hardware.
namespace kit {

// The most pixels one picture of the page holds, and all of them together:
// an asset or a tile map larger is left out with a warning.
inline constexpr std::int64_t PagePictureMostPixels = std::int64_t{1} << 22;  // 2048 x 2048
inline constexpr std::int64_t PageMostPixels = std::int64_t{1} << 25;

// What the build knows beyond the set: its description's name, its report
// lines and notes, when it ran and how long it took.
struct ReportFacts {
  std::string title;
  std::vector<std::string> summary, notes;
  std::string stamp;  // "2026-12-18 10:04:05 UTC"
  std::int64_t milliseconds = 0;
};

// The set read back from a build in memory, as readSetMap and readTiles read
// it from the disk.
SetFiles loadedSet(const BuiltSet& set);

// The page's HTML; refused with a reason where a picture cannot be made.
Result<std::string> reportPage(const SetDescription& description, const BuiltSet& set, const ReportFacts& facts);

// Puts the run's time into a page made by reportPage, at the last moment
// before it is written: the page then tells the whole run's time, its own
// making included.
void stampPageTime(std::string& page, std::int64_t milliseconds);

// The page's templates, as the repository keeps them.
extern const char* const ReportPageTemplate;
extern const char* const ReportStyleTemplate;
extern const char* const ReportScriptTemplate;

}  // namespace kit
