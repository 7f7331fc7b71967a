#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/result.h"

// The MAME sets that a cartridge of the kit's can run as: games whose
// graphics are not encrypted, one row each with its files as MAME's
// -listroms and -listxml give them (0.251). MAME loads a file only at its
// exact size, and starts a set only when every file is there; it warns of
// checksums, which ours never match, and runs on.
namespace kit {

struct HostFile {
  std::string_view name;
  std::uint32_t bytes = 0;  // 0: the set has no such file
};

struct HostSet {
  std::string_view name;  // "puzzledp"
  std::string_view game;  // "Puzzle De Pon!"
  HostFile program;       // the 68000's program ROM, from address 0
  // MAME maps a 2 MiB program file's second half at address 0 and its first
  // half at the banked window (turfmast).
  bool programHalvesSwapped = false;
  HostFile bankedProgram;  // a second program file, the banked window's
  HostFile fix;            // the fix ROM
  HostFile sound;          // the Z80's ROM
  std::array<HostFile, 4> samples;               // the sound chip's
  std::array<std::array<HostFile, 2>, 2> sprites;  // pairs: bitplanes 0-1, then 2-3

  // The sprite tiles its pairs hold together.
  std::uint32_t spriteTiles() const;
  // The bytes of program the 68000 sees from address 0.
  std::uint32_t programWindow() const;
};

// Smallest first.
extern const HostSet HostSets[4];

const HostSet* hostSetNamed(std::string_view name);

// The names of every host set, for messages: "puzzledp, turfmast, ...".
std::string hostSetNames();

// The MAME set's board: the system's own files, which MAME's set `neogeo`
// holds and the kit's stand-ins fill.
extern const std::array<HostFile, 4> SystemFiles;  // program, fix tiles, sound program, shrink table
inline constexpr std::string_view SystemFolder = "neogeo";

// What a cartridge is made of, before it is cut into a host set's files.
struct CartridgeImages {
  Bytes program;               // as the 68000 reads it from address 0 (words high byte first)
  Bytes fix;                   // the fix ROM's bytes, the rest zeros
  Bytes sound;                 // the Z80's, the rest zeros
  Bytes spritesLow, spritesHigh;  // every sprite tile's slice of bitplanes 0-1 and of 2-3, 64 bytes a tile
};

// A file of a ROM set: its name within the set's folder ("puzzledp/202-p1.p1"),
// its bytes, then zeros up to its size.
struct RomSetFile {
  std::string name;
  Bytes bytes;
  std::uint64_t size = 0;
};

// The smallest host set whose sprite ROMs hold `spriteTiles` tiles and whose
// program window holds `programBytes`; refused, naming the sizes, when none.
Result<const HostSet*> smallestHostFor(std::uint64_t spriteTiles, std::uint64_t programBytes);

// The cartridge's files as the host set names and sizes them, each program
// file's words byte-swapped as MAME wants them; refused when a part does not
// fit.
Result<std::vector<RomSetFile>> cartridgeFiles(const HostSet& host, const CartridgeImages& images);

// The board's files with the kit's stand-ins: its system ROM, blank fix
// tiles, the sound stand-in and a shrink table.
std::vector<RomSetFile> systemFiles();

}  // namespace kit
