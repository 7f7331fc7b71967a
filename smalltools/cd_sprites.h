#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

// Converting sprite tiles between a cartridge's sprite ROM pair and the
// Neo Geo CD's sprite files, byte for byte both ways, a chunk of tiles at a
// time: memory stays the same whatever the size of the files. Every output
// is written to a temporary file and put in place only once all are whole.
namespace kit {

// One file written: its name, and the tiles it holds.
struct WrittenTiles {
  std::string name;
  std::uint64_t firstTile = 0;
  std::uint64_t tiles = 0;
};

// The pair `rom1`, `rom2` as the CD sprite file `spr`: the two must be the
// same size, a whole number of tile slices. More tiles than a CD sprite
// file holds are refused, or with `split` written as consecutive files of
// at most that many, "GAME0.SPR", "GAME1.SPR", ...; more than the system's
// sprite memory holds are refused.
Result<std::vector<WrittenTiles>> cartridgeToCd(const std::string& rom1, const std::string& rom2,
                                                const std::string& spr, bool split);

// The CD sprite files `sprs`, one after the other, as the pair `rom1`,
// `rom2`; each must hold a whole number of tiles.
Result<std::vector<WrittenTiles>> cdToCartridge(const std::vector<std::string>& sprs, const std::string& rom1,
                                                const std::string& rom2);

}  // namespace kit
