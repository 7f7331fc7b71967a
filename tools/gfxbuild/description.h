#pragma once
#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "map/code_names.h"
#include "map/set_description.h"

// The description of a game's graphics that gfxbuild builds: the set (which
// pictures become sprite frames and fix cells, and the ROMs they go to) and
// the name of every output.
namespace kit {

struct OutputRow;

enum class AsmSyntax { Gnu, Motorola };

// The file a tile map's words are written to, where the description names one.
struct TileMapOutput {
  std::string name;   // the tile map's
  std::string words;  // the file, or empty
  std::string place;  // where the description names it: "game.toml:31:9"
};

struct Description {
  SetDescription set;
  // Each output named, by its row's key in OutputTable: its name as given,
  // and where: "game.toml:4:6", "--viewer".
  struct NamedOutput {
    std::string name, place;
  };
  std::map<std::string, NamedOutput, std::less<>> outputs;
  AsmSyntax asmSyntax = AsmSyntax::Gnu;
  std::vector<TileMapOutput> tileMapFiles;  // in the order of the set's tile maps
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();  // when the build began

  // The name given to the output of that key, or empty; where it is given.
  const std::string& output(std::string_view key) const;
  const std::string& outputPlace(std::string_view key) const;
  // Whether the row writes anything: its output is named, or (the tile
  // maps' words, which [output] does not name) a tile map names its file.
  bool writes(const OutputRow& row) const;
};

// Reads a description from its TOML text; a mistake is refused as
// "FILE:LINE:COLUMN: KEY: what is wrong".
Result<Description> parseDescription(const std::string& file, std::string_view text);

// Reads the named description file.
Result<Description> readDescription(const std::string& file);


}  // namespace kit
