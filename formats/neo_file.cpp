/*
 * Builds a .neo file in memory and checks the header of an existing one. Both directions use the
 * same field offsets and lay the parts end to end after the header, so a part begins at the
 * header's length plus the sizes before it. The reader needs only the header bytes and the file's
 * length, and returns offsets, not part data.
 */
#include "formats/neo_file.h"

#include <algorithm>

namespace kit {

namespace {

// Header offsets: "NEO" and version 1; the six sizes; year, genre,
// screenshot, NGH; name; maker.
constexpr std::size_t SizesAt = 4, YearAt = 28, GenreAt = 32, ScreenshotAt = 36, NghAt = 40, NameAt = 44,
                      MakerAt = 77;

// Stores the low 32 bits, lowest byte first: 0x12345678 becomes 78 56 34 12. A part's size must
// therefore stay below 4 GiB.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value) {
  for (std::size_t b = 0; b < 4; ++b) out[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
}

std::uint32_t get32(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t b = 0; b < 4; ++b) v |= std::uint32_t{in[at + b]} << (8 * b);
  return v;
}

// Stops at the first zero or after `most` bytes, so a field filled to its end needs no terminator.
std::string text(std::span<const std::uint8_t> in, std::size_t at, std::size_t most) {
  std::string out;
  for (std::size_t i = 0; i < most && in[at + i] != 0; ++i) out += static_cast<char>(in[at + i]);
  return out;
}

}  // namespace

// An entry's position is the number stored in the header, so the order must not change: 8 is
// "quiz".
const std::array<const char*, 11> NeoGenres = {"other",   "action",  "beat-em-up", "sports", "driving",
                                               "platformer", "mahjong", "shooter", "quiz", "fighting", "puzzle"};

std::vector<std::uint8_t> neoFileBytes(const NeoHeader& header,
                                       const std::array<std::span<const std::uint8_t>, 6>& parts) {
  std::uint64_t total = NeoHeaderBytes;
  for (const std::uint64_t size : header.sizes) total += size;
  // The zero fill supplies the name padding, the unused header bytes and the tail of any part
  // shorter than its size.
  std::vector<std::uint8_t> out(total, 0);
  out[0] = 'N';
  out[1] = 'E';
  out[2] = 'O';
  out[3] = 1;
  for (std::size_t p = 0; p < 6; ++p) put32(out, SizesAt + 4 * p, header.sizes[p]);
  put32(out, YearAt, header.year);
  put32(out, GenreAt, header.genre);
  put32(out, ScreenshotAt, header.screenshot);
  put32(out, NghAt, header.ngh);
  // Copying one byte less than the field leaves a closing zero: at most 32 characters of name and
  // 16 of maker.
  std::copy_n(header.name.begin(), std::min(header.name.size(), NeoNameBytes - 1), out.begin() + NameAt);
  std::copy_n(header.maker.begin(), std::min(header.maker.size(), NeoMakerBytes - 1), out.begin() + MakerAt);
  std::uint64_t at = NeoHeaderBytes;
  for (std::size_t p = 0; p < 6; ++p) {
    std::copy_n(parts[p].begin(), std::min<std::uint64_t>(parts[p].size(), header.sizes[p]),
                out.begin() + static_cast<std::ptrdiff_t>(at));
    // Moves by the declared size, not the bytes copied, so a short part does not shift the next
    // one.
    at += header.sizes[p];
  }
  return out;
}

std::optional<NeoLayout> readNeoHeader(std::span<const std::uint8_t> header, std::uint64_t fileBytes, std::string& why) {
  // The mark is tested before the full length, so a short file of another kind is reported as not
  // .neo rather than as cut.
  if (header.size() < 3 || header[0] != 'N' || header[1] != 'E' || header[2] != 'O') {
    why = "not a .neo file (no \"NEO\" at its start)";
    return std::nullopt;
  }
  if (header.size() < NeoHeaderBytes) {
    why = "a .neo file cut inside its header: it holds " + std::to_string(header.size()) + " bytes, the header " +
          std::to_string(NeoHeaderBytes);
    return std::nullopt;
  }
  if (header[3] != 1) {
    why = "a .neo file of version " + std::to_string(header[3]) + "; this kit reads version 1";
    return std::nullopt;
  }
  NeoLayout out;
  std::uint64_t at = NeoHeaderBytes;
  for (std::size_t p = 0; p < 6; ++p) {
    out.header.sizes[p] = get32(header, SizesAt + 4 * p);
    out.offsets[p] = at;
    at += out.header.sizes[p];
  }
  // Bytes after the last part are accepted; only too few are an error.
  if (at > fileBytes) {
    why = "its header's parts take " + std::to_string(at) + " bytes; the file holds " + std::to_string(fileBytes);
    return std::nullopt;
  }
  out.header.year = get32(header, YearAt);
  out.header.genre = get32(header, GenreAt);
  out.header.screenshot = get32(header, ScreenshotAt);
  out.header.ngh = get32(header, NghAt);
  out.header.name = text(header, NameAt, NeoNameBytes);
  out.header.maker = text(header, MakerAt, NeoMakerBytes);
  return out;
}

}  // namespace kit
