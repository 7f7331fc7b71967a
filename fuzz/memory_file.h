#pragma once
#include <cstdint>
#include <cstdio>

// A stream that reads the given bytes, for the fuzz targets of the streaming
// conversions; an empty one is at its end from the start.
inline std::FILE* memoryReader(const std::uint8_t* data, std::size_t size) {
  static std::uint8_t empty[1];
  std::FILE* file = fmemopen(size ? const_cast<std::uint8_t*>(data) : empty, size ? size : 1, "rb");
  if (size == 0) std::fgetc(file);
  return file;
}
