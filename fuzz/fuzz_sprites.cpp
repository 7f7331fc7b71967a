// Any bytes split into a sprite ROM pair (the first byte chooses where),
// decoded, then packed again: the pair's whole tiles must come back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/sprite_record.h"
#include "memory_file.h"
#include "smalltools/tile_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = std::min<std::size_t>(size - 1, static_cast<std::size_t>(data[0]) * 64 + data[0] % 7);
  const std::uint8_t* rom1 = data + 1;
  const std::uint8_t* rom2 = rom1 + split;
  const std::size_t size1 = split, size2 = size - 1 - split;

  static std::vector<std::uint8_t> decoded(1 << 22), back1(1 << 21), back2(1 << 21);
  char* text = nullptr;
  std::size_t length = 0;
  kit::NamedFile in1{"rom1", memoryReader(rom1, size1)}, in2{"rom2", memoryReader(rom2, size2)};
  kit::NamedFile out{"out", open_memstream(&text, &length)};
  if (!kit::decodeSpritePair(in1, in2, out)) __builtin_trap();
  std::fclose(in1.file);
  std::fclose(in2.file);
  std::fclose(out.file);
  if (length % kit::SpriteRecordBytes != 0) __builtin_trap();
  const std::size_t tiles = length / kit::SpriteRecordBytes;

  kit::NamedFile records{"records", memoryReader(reinterpret_cast<std::uint8_t*>(text), length)};
  kit::NamedFile pack1{"pack1", fmemopen(back1.data(), back1.size(), "wb")};
  kit::NamedFile pack2{"pack2", fmemopen(back2.data(), back2.size(), "wb")};
  if (!kit::packSpriteRecords(records, tiles, pack1, pack2)) __builtin_trap();
  std::fclose(records.file);
  std::fclose(pack1.file);
  std::fclose(pack2.file);
  // Every whole tile of both images comes back; only a last tile padded
  // with 0xFF in Rom2 may differ there.
  const std::size_t both = std::min(size1, size2) / 64 * 64;
  if (std::memcmp(back1.data(), rom1, std::min(both, 64 * tiles)) != 0) __builtin_trap();
  if (std::memcmp(back2.data(), rom2, std::min(both, 64 * tiles)) != 0) __builtin_trap();
  std::free(text);
  return 0;
}
