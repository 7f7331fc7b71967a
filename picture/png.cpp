/*
 * Recognises PNG data, checks by the length fields alone that its chunks lie within the file, and
 * builds the whole-picture decoder on the row-by-row one.
 */
#include "picture/png.h"

#include <cstring>

#include "picture/png_chunks.h"

// What every PNG backend shares: the signature, the check of the chunks'
// lengths, and the whole picture kept from its rows.
namespace kit {

bool hasPngSignature(std::span<const std::uint8_t> file) {
  return file.size() >= sizeof PngSignature && std::memcmp(file.data(), PngSignature, sizeof PngSignature) == 0;
}

Status pngChunksFitTheFile(std::span<const std::uint8_t> file) {
  // Bytes without the signature pass, as they have no chunks to measure.
  if (!hasPngSignature(file)) return {};
  std::size_t at = sizeof PngSignature;
  while (file.size() - at >= 8) {
    std::uint32_t length = 0;
    // The length is stored with its highest byte first: 0, 0, 1, 0 gives 256.
    for (std::size_t i = 0; i < 4; ++i) length = length << 8 | file[at + i];
    std::string type;
    for (std::size_t i = 4; i < 8; ++i) {
      const char c = static_cast<char>(file[at + i]);
      type += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    }
    // The 12 bytes are the length, type and checksum around the data. The sum is made in 64 bits
    // so that a length near 0xFFFFFFFF cannot wrap, and passing it keeps `at` within the file, so
    // the subtraction in the loop condition cannot underflow.
    if (std::uint64_t{length} + 12 > file.size() - at) {
      return Failure{"corrupt PNG: the " + std::to_string(length) + "-byte chunk '" + type +
                     "' runs past the end of the file"};
    }
    at += std::size_t{length} + 12;
    if (type == "IEND") break;
  }
  return {};
}

Status decodeColourPng(std::span<const std::uint8_t> file, ColourPicture& picture, std::int64_t maxPixels) {
  KeptRows kept(picture);
  return decodeColourPngRows(file, kept, maxPixels);
}

}  // namespace kit
