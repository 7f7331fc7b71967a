/*
 * Copies 32-byte tiles from one open file to another through a caller's transform, up to 1024
 * tiles per read and write. The dialogue asks for the names, opens both files and hands them to
 * the conversion loop, which reads with readUpTo and writes with writeAll. A successful run's
 * output length depends only on the tile count asked for, since missing input is made up from the
 * last tile buffer. A failed read or write stops the loop and becomes exit status 1.
 */
#include "prompting/tile_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/files.h"
#include "prompting/dialogue.h"

namespace kit {

bool readUpTo(const char* tool, const NamedFile& in, std::uint8_t* to, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const std::size_t read = std::fread(to + got, 1, size - got, in.file);
    got += read;
    // A short read is not yet the end: only one that gives nothing is, and ferror then tells a
    // failure from the end of the input.
    if (read > 0) continue;
    if (std::ferror(in.file)) {
      std::fprintf(stderr, "%s: cannot read '%s': %s\n", tool, in.name.c_str(), systemReason(errno).c_str());
      return false;
    }
    break;  // the end of the input
  }
  return true;
}

bool writeAll(const char* tool, const NamedFile& out, const std::uint8_t* from, std::size_t size) {
  if (size == 0 || std::fwrite(from, 1, size, out.file) == size) return true;
  std::fprintf(stderr, "%s: cannot write '%s': %s\n", tool, out.name.c_str(), systemReason(errno).c_str());
  return false;
}

bool transformFixTiles(const char* tool, const NamedFile& in, const NamedFile& out, std::size_t tiles,
                       FixTileTransform transform) {
  constexpr std::size_t ChunkTiles = 1024;
  static std::uint8_t source[ChunkTiles * FixTileBytes];
  static std::uint8_t target[ChunkTiles * FixTileBytes];
  std::uint8_t buffer[FixTileBytes] = {};
  bool ended = false;
  while (tiles > 0) {
    const std::size_t want = std::min(tiles, ChunkTiles);
    std::size_t got = 0;
    if (!ended && !readUpTo(tool, in, source, want * FixTileBytes, got)) return false;
    // After the end, got stays 0, so later chunks are filled from buffer alone.
    ended = ended || got < want * FixTileBytes;

    const std::size_t whole = got / FixTileBytes;
    for (std::size_t t = 0; t < whole; ++t) transform(source + t * FixTileBytes, target + t * FixTileBytes);
    // Kept across chunks, since the next chunk may begin with the short read.
    if (whole > 0) std::memcpy(buffer, source + (whole - 1) * FixTileBytes, FixTileBytes);
    if (whole < want) {
      // The input has ended: a last short read lands over the tile before,
      // and every tile from here on converts that same buffer.
      std::memcpy(buffer, source + whole * FixTileBytes, got % FixTileBytes);
      // With 70 bytes read, tiles 0 and 1 are whole and tile 2 is 6 new bytes followed by tile 1's
      // last 26.
      transform(buffer, target + whole * FixTileBytes);
      for (std::size_t t = whole + 1; t < want; ++t) {
        std::memcpy(target + t * FixTileBytes, target + whole * FixTileBytes, FixTileBytes);
      }
    }
    if (!writeAll(tool, out, target, want * FixTileBytes)) return false;
    tiles -= want;
  }
  return true;
}

int runFixTileDialogue(const char* tool, const char* title, const char* inputPrompt, const char* outputPrompt,
                       std::size_t tiles, FixTileTransform transform) {
  printBanner(title);
  std::string why;
  NamedFile fin{askName(inputPrompt)};
  fin.file = openInput(fin.name, why);
  if (fin.file == nullptr) return cantOpen(tool, fin.name, why);
  NamedFile fout{askName(outputPrompt)};
  if (wouldOverwrite(fin.name, fout.name, why)) return cantOpen(tool, fout.name, why);
  fout.file = openOutput(fout.name, why);
  if (fout.file == nullptr) return cantOpen(tool, fout.name, why);

  bool ok = transformFixTiles(tool, fin, fout, tiles, transform);
  // closeOutput stands first so that it runs even after a failed conversion.
  ok = closeOutput(tool, fout.name, fout.file) && ok;
  std::fclose(fin.file);
  return ok ? 0 : 1;
}

}  // namespace kit
