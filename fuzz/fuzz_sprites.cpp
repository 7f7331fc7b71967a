// Any bytes split into a sprite ROM pair (the first byte chooses where),
// decoded, then packed again: the pair's whole tiles must come back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cromdump/sprite_record.h"
#include "crompack/sprite_pack.h"

namespace {

std::FILE* reader(const std::uint8_t* data, std::size_t size) {
  static std::uint8_t empty[1];
  std::FILE* file = fmemopen(size ? const_cast<std::uint8_t*>(data) : empty, size ? size : 1, "rb");
  if (size == 0) std::fgetc(file);  // an empty stream: at its end from the start
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = std::min<std::size_t>(size - 1, static_cast<std::size_t>(data[0]) * 64 + data[0] % 7);
  const std::uint8_t* rom1 = data + 1;
  const std::uint8_t* rom2 = rom1 + split;
  const std::size_t size1 = split, size2 = size - 1 - split;

  static std::vector<std::uint8_t> decoded(1 << 22), back1(1 << 21), back2(1 << 21);
  char* text = nullptr;
  std::size_t length = 0;
  kit::NamedFile in1{"rom1", reader(rom1, size1)}, in2{"rom2", reader(rom2, size2)};
  kit::NamedFile out{"out", open_memstream(&text, &length)};
  if (!kit::decodeSpritePair("fuzz", in1, in2, out)) __builtin_trap();
  std::fclose(in1.file);
  std::fclose(in2.file);
  std::fclose(out.file);
  if (length % kit::SpriteRecordSize != 0) __builtin_trap();
  const std::size_t tiles = length / kit::SpriteRecordSize;

  kit::NamedFile records{"records", reader(reinterpret_cast<std::uint8_t*>(text), length)};
  kit::NamedFile pack1{"pack1", fmemopen(back1.data(), back1.size(), "wb")};
  kit::NamedFile pack2{"pack2", fmemopen(back2.data(), back2.size(), "wb")};
  if (!kit::packSpriteRecords("fuzz", records, tiles, pack1, pack2)) __builtin_trap();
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
