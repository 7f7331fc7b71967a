#pragma once
#include <cstdint>
#include <span>

#include "common/result.h"

// The PNG file's own structure, which every backend checks before its
// decoder sees the file.
namespace kit {

inline constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk may claim any length up to 2 GiB, and a decoder may set aside
// memory for some chunks from the length alone before it reads them. So
// every chunk up to IEND must lie inside the file: refused otherwise, naming
// the chunk.
Status pngChunksFitTheFile(std::span<const std::uint8_t> file);

}  // namespace kit
