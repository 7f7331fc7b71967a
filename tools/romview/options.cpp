/*
 * Turns the command line of romview into a RomviewOptions and holds its help text. Option values
 * are parsed first, some into local variables that are copied over once parsing has succeeded. The
 * first positional then selects the kind and how many input files it takes, and last come the
 * checks on options that depend on the kind. A false return always comes with a message in error.
 */
#include "tools/romview/options.h"

#include <cstdint>
#include <cstdio>

#include "common/command_options.h"

namespace kit {

// Written by hand, whereas kindNames and the parser take the tile kinds from TileKinds; a kind
// added there does not appear here by itself.
const char* RomviewUsage =
    "Usage: romview KIND FILE... -o PICTURE.png [options]\n"
    "Draws the tiles of a file the kit writes as an indexed PNG whose pixel values\n"
    "are the colour numbers 0 to 15, or a built graphics set as its pictures.\n"
    "\n"
    "Kinds:\n"
    "  sprite ROM1 ROM2   a sprite ROM pair (16x16 tiles)\n"
    "  fix ROM            a fix ROM (8x8 tiles)\n"
    "  decoded FILE       a decoded sprite file, as cromdump writes it\n"
    "  planar FILE        a planar tile file, as sromdump writes it\n"
    "  cd-sprite FILE     a Neo Geo CD sprite file (.SPR; a .FIX file is a fix ROM)\n"
    "  gfx MAP.json       a set that gfxbuild built: each asset's frames and cells\n"
    "                     drawn through its map, flips and palettes, in true colour,\n"
    "                     at their places in the source picture (the assets one\n"
    "                     below the other)\n"
    "  neo FILE.neo       a .neo file (for flash carts): its parts listed, its sprite\n"
    "                     tiles drawn (--fix: its fix tiles)\n"
    "  viewer FOLDER      a page of a set's viewer cartridge (gfxbuild's output.viewer)\n"
    "                     as MAME shows it: 320x224, in MAME's colours, drawn from\n"
    "                     the set's own ROMs through the pages its map lists\n"
    "\n"
    "Options:\n"
    "  -o FILE            the PNG to write (-: standard output)\n"
    "  --palette FILE     the first 16 colours of a palette file: the 32 bytes of\n"
    "                     pcxcrom, a palettes.bin, a .gpl, ... (default: a grey ramp)\n"
    "  --transparent      colour 0 is transparent\n"
    "  --columns N        tiles per row (default 16)\n"
    "  --first T          the first tile to draw (default 0)\n"
    "  --count N          how many tiles to draw (default: to the end)\n"
    "  --asset NAME       gfx: draw only this asset\n"
    "  --variant NAME     gfx, viewer: draw with the palette swaps of this name (\"p2\")\n"
    "  --page K           viewer: the page, from 1 (default 1)\n"
    "  --frame N          viewer: N video frames after the page was shown (default 0)\n"
    "  --view X,Y         viewer: a tile map's page scrolled to show cell (X, Y) first\n"
    "  --fix              neo: draw the fix tiles\n"
    "  --compression N    zlib's level, 0 to 9 (default: 1, fast, or 0 for data that\n"
    "                     does not compress; 9: the smallest file)\n"
    "  --help             this text\n"
    "  --version          the version\n";

namespace {

// "sprite, fix, decoded, planar, cd-sprite, neo-sprite, neo, gfx or viewer":
// every kind of tile file, a .neo file, a built set and its viewer.
std::string kindNames() {
  std::string names;
  for (const TileKindInfo& kind : TileKinds) names += std::string(kind.name) + ", ";
  // Drops the ", " after the last name, which relies on TileKinds holding at least one kind.
  names.resize(names.size() - 2);
  return names + ", neo, gfx or viewer";
}

}  // namespace

// Returns true for --help and --version as well, with only the flag to rely on, so the caller must
// test those two before using anything else. Whether --asset and --variant suit the kind is not
// tested here; run in main.cpp does that.
bool parseRomviewArgs(const std::vector<std::string>& args, RomviewOptions& options, std::string& error) {
  CommandOptions parser("romview", "romview");
  std::vector<std::string> positional;
  // Parsed at 64 bits and narrowed afterwards. columns starts from the option's default, so it
  // survives when --columns is absent.
  std::uint64_t columns = options.columns, count = 0, compression = 1;
  // Tell an option that was given from one left out. --count 0 is passed on as a count of 0, which
  // run refuses, while no --count means up to the last tile.
  bool countGiven = false, compressionGiven = false;
  parser.positionals("KIND", positional, "the kind of file, then the files");
  parser.text("-o", options.output, "the PNG to write");
  parser.text("--palette", options.palette, "a palette file");
  parser.flag("--transparent", options.transparent, "colour 0 is transparent");
  // The upper bound of 4096 is what makes the later cast to 32 bits lossless.
  parser.number("--columns", columns, 1, 4096, "tiles per row");
  parser.number("--first", options.first, 0, UINT64_MAX, "the first tile to draw");
  parser.number("--count", count, 0, UINT64_MAX, "how many tiles to draw", &countGiven);
  parser.number("--compression", compression, 0, 9, "zlib's level", &compressionGiven);
  parser.text("--asset", options.asset, "gfx: the one asset to draw");
  parser.text("--variant", options.variant, "gfx, viewer: the palette swaps to draw with");
  parser.number("--page", options.page, 1, 65535, "viewer: the page");
  parser.number("--frame", options.frame, 0, UINT32_MAX, "viewer: video frames after the page was shown");
  std::string view;
  parser.text("--view", view, "viewer: the tile map's first cell shown, X,Y");
  parser.flag("--fix", options.fixPart, "neo: draw the fix tiles");
  const CommandOptions::Parsed parsed = parser.parse(args);
  switch (parsed.kind) {
    // Help and version return before the checks on kind, files and output, so they work on their
    // own.
    case CommandOptions::Parsed::Help:
      options.help = true;
      return true;
    case CommandOptions::Parsed::Version:
      options.version = true;
      return true;
    case CommandOptions::Parsed::Mistake:
      error = parsed.text;
      return false;
    case CommandOptions::Parsed::Run:
      break;
  }
  options.columns = static_cast<std::uint32_t>(columns);
  if (countGiven) options.count = count;
  if (compressionGiven) options.compression = static_cast<int>(compression);
  if (positional.empty()) {
    error = "no kind given (" + kindNames() + ")";
    return false;
  }
  const std::string& kind = positional[0];
  // One file suits gfx, viewer and neo; a tile kind replaces this with its own number, such as two
  // for a sprite ROM pair.
  std::size_t files = 1;
  if (kind == "gfx") {
    options.graphicsSet = true;
  } else if (kind == "viewer") {
    options.viewer = true;
  } else if (kind == "neo") {
    options.neo = true;
  } else {
    const TileKindInfo* info = tileKindNamed(kind);
    if (info == nullptr) {
      error = "unknown kind '" + kind + "' (" + kindNames() + ")";
      return false;
    }
    options.kind = info->kind;
    files = info->files;
  }
  // Everything after the kind is an input. The exact count is enforced next, so later code may use
  // inputs[0] freely.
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
  if (!view.empty()) {
    int x = -1, y = -1, end = 0;
    // %n stores how many characters were read and is not counted in the result. "3,4" gives 2 with
    // end 3, the whole text; "3,4x" also stops at 3 but is 4 long, so it is refused, and "3,"
    // yields only one number.
    if (std::sscanf(view.c_str(), "%d,%d%n", &x, &y, &end) != 2 || end != static_cast<int>(view.size()) || x < 0 ||
        y < 0) {
      error = "--view takes two cells, X,Y: not '" + view + "'";
      return false;
    }
    options.viewX = x;
    options.viewY = y;
  }
  // Compares values, not whether the option was typed: an explicit --page 1 or --frame 0 passes
  // with any kind, as it asks for nothing special.
  const bool viewerOnly = options.page != 1 || options.frame != 0 || !view.empty();
  if (viewerOnly && !options.viewer) {
    error = "--page, --frame and --view choose what a viewer page shows; this is not a viewer";
    return false;
  }
  // Only a .neo file holds both sprite and fix tiles to choose between; a plain fix ROM has its
  // own kind.
  if (options.fixPart && !options.neo) {
    error = "--fix draws a .neo file's fix tiles; this is not a .neo file";
    return false;
  }
  return true;
}

}  // namespace kit
