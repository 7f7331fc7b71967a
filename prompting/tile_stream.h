#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Moving tiles between the open files of a prompting tool, many tiles per
// read and write through fixed buffers. Failures are explained on stderr as
// "tool: cannot read/write 'name': reason".
namespace kit {

struct NamedFile {
  std::string name;
  std::FILE* file = nullptr;
};

// Reads up to `size` bytes, stopping early only at the end of the input.
// False (with a message) on a read error.
bool readUpTo(const char* tool, const NamedFile& in, std::uint8_t* to, std::size_t size, std::size_t& got);

// Writes all `size` bytes; false (with a message) when they cannot be written.
bool writeAll(const char* tool, const NamedFile& out, const std::uint8_t* from, std::size_t size);

using FixTileTransform = void (*)(const std::uint8_t* from, std::uint8_t* to);
inline constexpr std::size_t FixTileBytes = 32;

// Converts `tiles` 32-byte tiles from `in` to `out`, tile by tile in order,
// as if each were read into one 32-byte `buffer` (zeros at first): a short
// read fills only the first positions of `buffer`, the rest keep the bytes of
// the tile before, and once the input has ended every further tile converts
// the same last contents of `buffer`.
bool transformFixTiles(const char* tool, const NamedFile& in, const NamedFile& out, std::size_t tiles,
                       FixTileTransform transform);

// The whole run of a tool that converts a fix-tile file: the banner, the
// input asked for and opened, the output asked for and created, `tiles`
// tiles converted; returns the exit status.
int runFixTileDialogue(const char* tool, const char* title, const char* inputPrompt, const char* outputPrompt,
                       std::size_t tiles, FixTileTransform transform);

}  // namespace kit
