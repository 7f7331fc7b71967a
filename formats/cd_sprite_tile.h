#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The Neo Geo CD's sprite file (.SPR): 16x16 tiles of 128 bytes, tile n at
// byte 128n, no header. It holds the bytes of the cartridge pair's two
// slices, interleaved: for each of the 32 byte pairs r of a slice, the four
// bytes Rom1[2r+1], Rom1[2r], Rom2[2r+1], Rom2[2r] (bitplanes 1, 0, 3, 2).
namespace kit {

inline constexpr std::size_t CdSpriteTileBytes = 128;

// The system's sprite memory holds 4 MiB of tiles, loaded from files of at
// most 1 MiB each.
inline constexpr std::uint32_t CdSpriteMemoryTiles = 32768;
inline constexpr std::uint32_t CdSpriteFileTiles = 8192;

// Where each byte of a CD tile's four-byte group comes from: the slice
// (0: Rom1, 1: Rom2) and the byte of the pair (0 or 1).
struct CdSpritePiece {
  int slice;
  std::size_t byteOfPair;
};
inline constexpr CdSpritePiece CdSpritePieces[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};

// The CD tile of a tile's two cartridge slices, and back.
void slicesToCdTile(const std::uint8_t* rom1Slice, const std::uint8_t* rom2Slice, std::uint8_t* cdTile);
void cdTileToSlices(const std::uint8_t* cdTile, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice);

// `tiles` tiles of the two images into CD tiles, and back.
void slicesToCdTiles(const std::uint8_t* rom1, const std::uint8_t* rom2, std::size_t tiles, std::uint8_t* cd);
void cdTilesToSlices(const std::uint8_t* cd, std::size_t tiles, std::uint8_t* rom1, std::uint8_t* rom2);

// The name of part `part` of a set of tiles split over several files, the
// number before the extension: "GAME.SPR" gives "GAME0.SPR".
std::string partName(const std::string& name, std::size_t part);

// True when a file name (without its folder) fits the disc's file system:
// at most 8 characters before the dot and 3 after it (8.3).
bool fitsDiscName(const std::string& file);

}  // namespace kit
