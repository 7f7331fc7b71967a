/*
 * Cuts a cartridge's images into the files of a MAME set, and builds the board's own files beside
 * them. A constant table gives the file names and sizes of each set; the lookups return pointers
 * into it, which stay valid for the whole run and are not to be freed. A file in the result
 * carries its real bytes and its full size separately, so the zeros behind the bytes are not
 * stored here. Parts are checked one after another, and the first that does not fit ends the work
 * with a refusal.
 */
#include "cartridge/host_sets.h"

#include <algorithm>

#include "formats/neogeo_machine.h"
#include "formats/sprite_tile.h"
#include "machine/programs.h"

namespace kit {

namespace {

constexpr std::uint32_t KiB = 1024, MiB = 1024 * KiB;

// A program file as MAME reads it: each 16-bit word byte-swapped.
Bytes swapped(const Bytes& words) {
  // The length is rounded up to even, since the last byte of an odd input lands one place beyond
  // its own index: the bytes 1 2 3 become 2 1 0 3.
  Bytes out(words.size() + (words.size() & 1), 0);
  for (std::size_t i = 0; i < words.size(); ++i) out[i ^ 1] = words[i];
  return out;
}

std::string inSet(std::string_view set, std::string_view file) { return std::string(set) + "/" + std::string(file); }

// The bytes the file holds, or a refusal naming how many it takes.
Result<RomSetFile> filled(std::string_view set, const HostFile& file, Bytes bytes, std::string_view what) {
  // Only too many bytes are refused. Fewer are fine, because the file's full size travels with
  // them in the result.
  if (bytes.size() > file.bytes) {
    return Failure{std::string(what) + " takes " + std::to_string(bytes.size()) + " bytes; " + std::string(set) +
                   "'s " + std::string(file.name) + " holds " + std::to_string(file.bytes)};
  }
  return RomSetFile{inSet(set, file.name), std::move(bytes), file.bytes};
}

}  // namespace

// The order of the rows matters: smallestHostFor() takes the first that fits and names the last as
// the largest. At 64 bytes a tile in each file of a pair, they hold 16384, 65536, 131072 and
// 262144 tiles. An empty pair of braces leaves a file at 0 bytes, which the code below reads as
// absent.
const HostSet HostSets[4] = {
    {"puzzledp", "Puzzle De Pon!", {"202-p1.p1", 512 * KiB}, false, {}, {"202-s1.s1", 128 * KiB},
     {"202-m1.m1", 128 * KiB}, {{{"202-v1.v1", 512 * KiB}}},
     {{{{{"202-c1.c1", 1 * MiB}, {"202-c2.c2", 1 * MiB}}}}}},
    {"turfmast", "Neo Turf Masters", {"200-p1.p1", 2 * MiB}, true, {}, {"200-s1.s1", 128 * KiB},
     {"200-m1.m1", 128 * KiB},
     {{{"200-v1.v1", 2 * MiB}, {"200-v2.v2", 2 * MiB}, {"200-v3.v3", 2 * MiB}, {"200-v4.v4", 2 * MiB}}},
     {{{{{"200-c1.c1", 4 * MiB}, {"200-c2.c2", 4 * MiB}}}}}},
    {"magdrop3", "Magical Drop III", {"233-p1.p1", 1 * MiB}, false, {}, {"233-s1.s1", 128 * KiB},
     {"233-m1.m1", 128 * KiB}, {{{"233-v1.v1", 4 * MiB}, {"233-v2.v2", 512 * KiB}}},
     {{{{{"233-c1.c1", 4 * MiB}, {"233-c2.c2", 4 * MiB}}}, {{{"233-c3.c3", 4 * MiB}, {"233-c4.c4", 4 * MiB}}}}}},
    {"mslug2", "Metal Slug 2", {"241-p1.p1", 1 * MiB}, false, {"241-p2.sp2", 2 * MiB}, {"241-s1.s1", 128 * KiB},
     {"241-m1.m1", 128 * KiB}, {{{"241-v1.v1", 4 * MiB}, {"241-v2.v2", 4 * MiB}}},
     {{{{{"241-c1.c1", 8 * MiB}, {"241-c2.c2", 8 * MiB}}}, {{{"241-c3.c3", 8 * MiB}, {"241-c4.c4", 8 * MiB}}}}}},
};

// systemFiles() picks these by index, so a change of order here must be made there too.
const std::array<HostFile, 4> SystemFiles = {{
    {"sp-s2.sp1", 128 * KiB},
    {"sfix.sfix", 128 * KiB},
    {"sm1.sm1", 128 * KiB},
    {"000-lo.lo", 128 * KiB},
}};

std::uint32_t HostSet::spriteTiles() const {
  std::uint32_t tiles = 0;
  // Only the first file of a pair counts, since its partner holds the other two bitplanes of the
  // same tiles. For magdrop3 that is 4 MiB / 64 twice, 131072 tiles; an absent pair adds nothing.
  for (const auto& pair : sprites) tiles += pair[0].bytes / static_cast<std::uint32_t>(SpriteSliceBytes);
  return tiles;
}

std::uint32_t HostSet::programWindow() const {
  // Of turfmast's 2 MiB file only the second half appears at address 0, so 1 MiB counts.
  const std::uint32_t atZero = programHalvesSwapped ? program.bytes / 2 : program.bytes;
  return std::min(atZero, ProgramWindowBytes);
}

// The name must match exactly, upper and lower case included; null when no row has it.
const HostSet* hostSetNamed(std::string_view name) {
  for (const HostSet& h : HostSets) {
    if (h.name == name) return &h;
  }
  return nullptr;
}

std::string hostSetNames() {
  std::string out;
  for (const HostSet& h : HostSets) out += (out.empty() ? "" : ", ") + std::string(h.name);
  return out;
}

Result<const HostSet*> smallestHostFor(std::uint64_t spriteTiles, std::uint64_t programBytes) {
  for (const HostSet& h : HostSets) {
    // Both needs must be met by the same row. 20000 sprite tiles pass over puzzledp with its 16384
    // and take turfmast, if the program fits its window too.
    if (spriteTiles <= h.spriteTiles() && programBytes <= h.programWindow()) return &h;
  }
  const HostSet& largest = HostSets[std::size(HostSets) - 1];
  return Failure{"it needs " + std::to_string(spriteTiles) + " sprite tiles and " + std::to_string(programBytes) +
                 " bytes of program; the largest host set, " + std::string(largest.name) + ", holds " +
                 std::to_string(largest.spriteTiles()) + " tiles and " + std::to_string(largest.programWindow()) +
                 " bytes"};
}

Result<std::vector<RomSetFile>> cartridgeFiles(const HostSet& host, const CartridgeImages& images) {
  std::vector<RomSetFile> out;
  const auto add = [&](Result<RomSetFile> file) -> Status {
    if (!file) return file.failure();
    out.push_back(std::move(*file));
    return {};
  };
  // Checked apart from the file's size, which can be larger than what the 68000 sees from address
  // 0: turfmast's file has 2 MiB, but half of it lies elsewhere.
  if (images.program.size() > host.programWindow()) {
    return Failure{"the program takes " + std::to_string(images.program.size()) + " bytes; " + std::string(host.name) +
                   " has " + std::to_string(host.programWindow()) + " from address 0"};
  }
  Bytes program = swapped(images.program);
  // Zeros fill the first half, so that the program begins in the half that MAME maps at address 0.
  // For turfmast it starts at byte 1 MiB of the file. The half is an even number of bytes, which
  // keeps the swapped words aligned.
  if (host.programHalvesSwapped) program.insert(program.begin(), host.program.bytes / 2, 0);
  if (Status s = add(filled(host.name, host.program, std::move(program), "the program")); !s) return s.failure();
  // The cartridge has nothing for this file, but MAME wants it there at its exact size, so it is
  // listed with no bytes of its own. The sample files below are treated alike.
  if (host.bankedProgram.bytes) out.push_back({inSet(host.name, host.bankedProgram.name), {}, host.bankedProgram.bytes});
  if (Status s = add(filled(host.name, host.fix, images.fix, "the fix tiles")); !s) return s.failure();
  if (Status s = add(filled(host.name, host.sound, images.sound, "the sound program")); !s) return s.failure();
  for (const HostFile& v : host.samples) {
    if (v.bytes) out.push_back({inSet(host.name, v.name), {}, v.bytes});
  }
  // The count comes from the low image alone. The high image must be as long, since the same
  // offsets are used to copy from both.
  const std::size_t tiles = images.spritesLow.size() / SpriteSliceBytes;
  if (tiles > host.spriteTiles()) {
    return Failure{"the sprites take " + std::to_string(tiles) + " tiles; " + std::string(host.name) + " holds " +
                   std::to_string(host.spriteTiles())};
  }
  std::size_t first = 0;
  for (const auto& pair : host.sprites) {
    // Without this, an absent pair would add files without a name.
    if (!pair[0].bytes) continue;
    const std::size_t perPair = pair[0].bytes / SpriteSliceBytes;
    // What is left for this pair, at most what it holds: of 70000 tiles, magdrop3's first pair
    // takes 65536 and its second 4464. The comparison with `tiles` keeps the unsigned subtraction
    // from wrapping.
    const std::size_t held = first < tiles ? std::min(perPair, tiles - first) : 0;
    const Bytes* images2[2] = {&images.spritesLow, &images.spritesHigh};
    for (std::size_t f = 0; f < 2; ++f) {
      const auto from = images2[f]->begin() + static_cast<std::ptrdiff_t>(first * SpriteSliceBytes);
      out.push_back({inSet(host.name, pair[f].name),
                     Bytes(from, from + static_cast<std::ptrdiff_t>(held * SpriteSliceBytes)), pair[f].bytes});
    }
    first += perPair;
  }
  return out;
}

std::vector<RomSetFile> systemFiles() {
  const std::string folder(SystemFolder);
  const std::span<const std::uint8_t> sysrom = sysromBytes();
  const std::span<const std::uint8_t> sound = soundStandInBytes();
  // The shrink table: for each of 256 vertical sizes, which of a strip's 256
  // lines each line shows (tile << 4 | line in the tile); the full size's
  // shows each line itself, a smaller one lines spread evenly over the strip.
  Bytes shrink(SystemFiles[3].bytes, 0);
  for (std::uint32_t size = 0; size < 256; ++size) {
    for (std::uint32_t line = 0; line <= size; ++line) shrink[size * 256 + line] = static_cast<std::uint8_t>(line * 256 / (size + 1));
  }
  // Only the system ROM is byte-swapped, being made of 68000 words; the Z80 reads its program byte
  // by byte.
  return {
      {folder + "/" + std::string(SystemFiles[0].name), swapped(Bytes(sysrom.begin(), sysrom.end())), SystemFiles[0].bytes},
      {folder + "/" + std::string(SystemFiles[1].name), {}, SystemFiles[1].bytes},
      {folder + "/" + std::string(SystemFiles[2].name), Bytes(sound.begin(), sound.end()), SystemFiles[2].bytes},
      {folder + "/" + std::string(SystemFiles[3].name), std::move(shrink), SystemFiles[3].bytes},
  };
}

}  // namespace kit
