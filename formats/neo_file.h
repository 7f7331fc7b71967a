#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The .neo file that flash carts (NeoSD, MiSTer) load: a header of 4096
// bytes, integers little-endian, then the cartridge's parts one after the
// other, each exactly its header's size: the program (each word
// byte-swapped, as in MAME's program files, in the order the 68000 sees it),
// the fix tiles, the sound program, the two sample parts, and the sprite
// tiles (each pair of sprite ROMs interleaved byte by byte: 128 bytes a
// tile, the slice of bitplanes 0-1 on the even bytes).
namespace kit {

inline constexpr std::size_t NeoHeaderBytes = 4096;
inline constexpr std::size_t NeoNameBytes = 33;   // zero-padded
inline constexpr std::size_t NeoMakerBytes = 17;  // zero-padded
inline constexpr std::size_t NeoSpriteTileBytes = 128;

// The parts in their order in the file.
enum class NeoPart { Program, Fix, Sound, Samples1, Samples2, Sprites };
inline constexpr std::array<const char*, 6> NeoPartNames = {"program", "fix tiles", "sound program",
                                                            "samples", "samples B", "sprite tiles"};

struct NeoHeader {
  std::string name, maker;
  std::uint32_t year = 0, genre = 0, screenshot = 0, ngh = 0;
  std::array<std::uint64_t, 6> sizes{};  // of each part
};

// The genres a header names, by number: "other", "action", ... "puzzle".
extern const std::array<const char*, 11> NeoGenres;

// The file: the header, then the parts (each `sizes` long, the rest zeros).
std::vector<std::uint8_t> neoFileBytes(const NeoHeader& header,
                                       const std::array<std::span<const std::uint8_t>, 6>& parts);

// The header of a .neo file, checked: its mark and version, and parts that
// lie within the file's `fileBytes`; where each part begins. Nothing, with
// the reason in `why`, when it is not such a header.
struct NeoLayout {
  NeoHeader header;
  std::array<std::uint64_t, 6> offsets{};
};
std::optional<NeoLayout> readNeoHeader(std::span<const std::uint8_t> header, std::uint64_t fileBytes, std::string& why);

}  // namespace kit
