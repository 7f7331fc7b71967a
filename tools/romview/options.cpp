#include "tools/romview/options.h"

#include <charconv>

namespace kit {

const char* RomviewUsage =
    "Usage: romview KIND FILE... -o PICTURE.png [options]\n"
    "Draws the tiles of a file the kit writes as an indexed PNG whose pixel values\n"
    "are the colour numbers 0 to 15.\n"
    "\n"
    "Kinds:\n"
    "  sprite ROM1 ROM2   a sprite ROM pair (16x16 tiles)\n"
    "  fix ROM            a fix ROM (8x8 tiles)\n"
    "  decoded FILE       a decoded sprite file, as cromdump writes it\n"
    "  planar FILE        a planar tile file, as sromdump writes it\n"
    "\n"
    "Options:\n"
    "  -o FILE            the PNG to write (-: standard output)\n"
    "  --palette FILE     colours from a 32-byte palette file (default: a grey ramp)\n"
    "  --transparent      colour 0 is transparent\n"
    "  --columns N        tiles per row (default 16)\n"
    "  --first T          the first tile to draw (default 0)\n"
    "  --count N          how many tiles to draw (default: to the end)\n"
    "  --compression N    zlib's level, 0 to 9 (default: 1, fast, or 0 for data that\n"
    "                     does not compress; 9: the smallest file)\n"
    "  --help             this text\n"
    "  --version          the version\n";

namespace {

bool parseNumber(const std::string& text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

bool parseRomviewArgs(const std::vector<std::string>& args, RomviewOptions& options, std::string& error) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return true;
    }
    if (arg == "--version") {
      options.version = true;
      return true;
    }
    if (arg == "--transparent") {
      options.transparent = true;
      continue;
    }
    if (arg == "-o" || arg == "--palette" || arg == "--columns" || arg == "--first" || arg == "--count" ||
        arg == "--compression") {
      if (i + 1 == args.size()) {
        error = "option '" + arg + "' needs a value";
        return false;
      }
      const std::string& value = args[++i];
      std::uint64_t number = 0;
      const bool numeric = parseNumber(value, number);
      if (arg == "-o") {
        options.output = value;
      } else if (arg == "--palette") {
        options.palette = value;
      } else if (!numeric || (arg == "--columns" && (number == 0 || number > 4096)) ||
                 (arg == "--compression" && number > 9)) {
        const char* range = arg == "--columns" ? " from 1 to 4096" : arg == "--compression" ? " from 0 to 9" : "";
        error = "option '" + arg + "' takes a whole number" + range + ", not '" + value + "'";
        return false;
      } else if (arg == "--compression") {
        options.compression = static_cast<int>(number);
      } else if (arg == "--columns") {
        options.columns = static_cast<std::uint32_t>(number);
      } else if (arg == "--first") {
        options.first = number;
      } else {
        options.count = number;
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + arg + "'";
      return false;
    }
    positional.push_back(arg);
  }
  if (positional.empty()) {
    error = "no kind given (sprite, fix, decoded or planar)";
    return false;
  }
  const std::string& kind = positional[0];
  const TileKindInfo* info = tileKindNamed(kind);
  if (info == nullptr) {
    error = "unknown kind '" + kind + "' (sprite, fix, decoded or planar)";
    return false;
  }
  options.kind = info->kind;
  const std::size_t files = info->files;
  options.inputs.assign(positional.begin() + 1, positional.end());
  if (options.inputs.size() != files) {
    error = "'" + kind + "' takes " + (files == 2 ? "two files" : "one file") + ", not " +
            std::to_string(options.inputs.size());
    return false;
  }
  if (options.output.empty()) {
    error = "no output named (-o PICTURE.png)";
    return false;
  }
  return true;
}

}  // namespace kit
