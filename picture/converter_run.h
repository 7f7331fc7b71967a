#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/files.h"
#include "picture/indexed_image.h"

// Steps that the runs of both picture converters take the same way. Each one
// reports its failure on stderr as "tool: reason" and returns false.
namespace kit {

// Refuses when two of the given non-empty names reach the same file: writing
// one would silently overwrite the other.
bool checkDistinctFiles(const char* tool, std::initializer_list<const std::string*> names);

// Reads an existing ROM file into an image at least `minimumSize` bytes long
// (zero-filled behind the file's bytes). A file that does not exist begins a
// new, all-zero image, and so does a device or a pipe; one that exists but
// cannot be read is refused.
bool readExistingRom(const char* tool, const std::string& name, std::size_t minimumSize, Bytes& image);

// Loads the picture, a PCX file or an indexed PNG (told apart by the PNG
// signature), explaining on stderr why it cannot be read.
bool loadPicture(const char* tool, const std::string& name, IndexedImage& image);

// Refuses tiles that would not lie wholly inside the image: `start` is the
// byte position of the first tile, `label` what the user calls it.
bool checkRoom(const char* tool, const char* label, std::int64_t start, std::int64_t tiles, std::int64_t tileSize,
               std::size_t imageSize);

// Writes the palette file of the picture's first 16 colours, explaining a
// failure on stderr.
bool writePaletteOutput(const char* tool, const std::string& name, const IndexedImage& picture);

}  // namespace kit
