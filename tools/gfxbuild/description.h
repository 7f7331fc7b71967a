#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

// The description of a game's graphics that gfxbuild builds: which pictures
// become sprite frames and fix cells, and where the outputs go.
namespace kit {

enum class Dedupe { None, Exact, Flips };
enum class AsmSyntax { Gnu, Motorola };

struct SpriteAsset {
  std::string name, picture;        // the picture relative to the description's folder
  std::int32_t frameWidth = 0;      // 0: the whole picture
  std::int32_t frameHeight = 0;
  Dedupe dedupe = Dedupe::Flips;
  int autoAnimation = 0;            // 0, 4 or 8
  std::string where;                // "game.toml:12" for messages
};

struct FixAsset {
  std::string name, picture;
  std::int32_t cellWidth = 8, cellHeight = 8;
  std::optional<std::uint32_t> firstTile;
  std::string where;
};

struct Description {
  std::string file;    // as given
  std::string folder;  // the names below are relative to it
  std::string c1, c2, s1, palettes, cHeader, asmInclude, map;  // empty: not written
  std::optional<std::uint64_t> spriteImageBytes;              // none: the smallest that holds the tiles
  AsmSyntax asmSyntax = AsmSyntax::Gnu;
  std::vector<SpriteAsset> sprites;
  std::vector<FixAsset> fixes;
};

// The smallest size of a sprite ROM image, and the largest (2^20 tiles).
inline constexpr std::uint64_t MinimumImageBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t MaximumImageBytes = std::uint64_t{1} << 26;

// Reads a description from its TOML text; a mistake is refused as
// "FILE:LINE:COLUMN: KEY: what is wrong".
Result<Description> parseDescription(const std::string& file, std::string_view text);

// Reads the named description file.
Result<Description> readDescription(const std::string& file);

// A name in capitals, as asset names are compared and as macros spell them.
std::string upperCase(std::string name);

// The path of a name of the description, as the tools open it.
std::string inFolder(const Description& description, const std::string& name);

}  // namespace kit
