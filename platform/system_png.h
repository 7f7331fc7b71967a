#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// PNG through the system's own imaging component, where the system has one
// (Windows: WIC, windowscodecs): a build there needs no PNG library of its
// own. Plain types in and out; the picture layer puts its own interface
// over it. Each call returns an empty text on success, or the reason.
namespace kit {

#ifdef _WIN32

struct SystemPngShape {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool indexed = false;
  std::vector<std::array<std::uint8_t, 3>> palette;  // an indexed picture's entries, as many as it has
  std::vector<std::uint8_t> alpha;                   // and the opacity of each
};

// Takes the shape before any row; a reason stops the decoding.
using SystemPngShapeTaker = std::function<std::string(const SystemPngShape& shape)>;
// Takes each row from the top: an indexed picture's indices, one a byte, or
// red, green, blue and alpha of 8 bits.
using SystemPngRowTaker = std::function<void(std::uint32_t y, const std::uint8_t* row)>;

// Decodes the PNG file: an indexed PNG as its indices and palette, any other
// as RGBA (grey as RGB, 16-bit samples rounded to 8 as libpng rounds them, a
// missing alpha opaque).
std::string decodeSystemPng(const std::uint8_t* file, std::size_t size, const SystemPngShapeTaker& takeShape,
                            const SystemPngRowTaker& takeRow);

// Fills a row as the encoder asks for it, top to bottom: `width` colour
// numbers for an indexed picture, 4 * width bytes of RGBA otherwise.
using SystemPngRowSource = std::function<std::string(std::uint32_t y, std::uint8_t* row)>;
// Takes the encoded bytes as they come.
using SystemPngSink = std::function<std::string(const std::uint8_t* bytes, std::size_t size)>;

// Encodes an indexed PNG of the 16 colours `palette` (colour 0 transparent
// when asked), or with no palette an RGBA PNG. The system chooses the
// compression.
std::string encodeSystemPng(std::uint32_t width, std::uint32_t height,
                            const std::array<std::array<std::uint8_t, 3>, 16>* palette, bool transparent,
                            const SystemPngRowSource& rows, const SystemPngSink& sink);

#endif

}  // namespace kit
