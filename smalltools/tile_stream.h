#pragma once
#include <cstddef>
#include <cstdint>

#include "common/result.h"
#include "smalltools/dialogue.h"

// Moving tiles between the open files of a prompting tool, many tiles per
// read and write through fixed buffers, so memory stays the same whatever
// the size of the files. Failures read "cannot read/write '<name>': why".
namespace kit {

// Fix tiles moved per read and write.
inline constexpr std::size_t ChunkTiles = 1024;

// Sprite tiles moved per read and write: 2 MiB of buffers in all, one large
// page, so that a 32 MiB ROM pair takes about a hundred reads and writes, each of
// which costs far more than its copy on a virtual machine.
inline constexpr std::size_t SpriteChunkTiles = 8192;

// Reads up to `size` bytes into `to`, stopping early only at the end of the
// input; `got` says how many came.
Status readUpTo(const NamedFile& in, std::uint8_t* to, std::size_t size, std::size_t& got);

// Writes all `size` bytes.
Status writeAll(const NamedFile& out, const std::uint8_t* from, std::size_t size);

using FixTileTransform = void (*)(const std::uint8_t* from, std::uint8_t* to);

// Converts `tiles` 32-byte tiles from `in` to `out`, tile by tile in order,
// as if each were read into one 32-byte `buffer` (zeros at first): a short
// read fills only the first positions of `buffer`, the rest keep the bytes of
// the tile before, and once the input has ended every further tile converts
// the same last contents of `buffer`.
Status transformFixTiles(const NamedFile& in, const NamedFile& out, std::size_t tiles, FixTileTransform transform);

// The whole run of a tool that converts a fix-tile file: --help and
// --version, the banner, the input asked for and opened, the output asked for
// and created, `tiles` tiles converted; returns the exit status.
struct FixTileDialogue {
  const char* tool;
  const char* title;
  const char* usage;
  const char* inputPrompt;
  const char* outputPrompt;
  std::size_t tiles;
  FixTileTransform transform;
};
int runFixTileDialogue(const FixTileDialogue& dialogue, int argc, char** argv);

// Decodes a whole sprite ROM pair into tile records, as if each slice were
// read byte by byte from both images in turn: bytes past the end of an image
// read as 0xFF, and an image is exhausted once a read went past its end. A
// record is written while Rom1 is not exhausted; the decoding stops once
// either image is.
Status decodeSpritePair(const NamedFile& rom1, const NamedFile& rom2, const NamedFile& out);

// Converts the first `tiles` tile records of `in` into the two images; an
// input that ends before the last record fails.
Status packSpriteRecords(const NamedFile& in, std::uint64_t tiles, const NamedFile& rom1, const NamedFile& rom2);

}  // namespace kit
