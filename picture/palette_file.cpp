/*
 * Reads palettes of several file formats into one list of colour words, and writes such a list as
 * GIMP text. Reading goes down a table of formats: the first whose recogniser accepts the bytes
 * has its decoder run on those same bytes, so a decoder may rely on what its recogniser checked.
 * Formats with 8 bits a channel pass through colourWordOf, while stored palette words are taken
 * over unchanged. Decoders return only the bare reason of a failure; decodePaletteFile puts the
 * palette's name and format before it.
 */
#include "picture/palette_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "common/files.h"
#include "formats/palette.h"
#include "picture/picture_file.h"

namespace kit {

namespace {

using Words = std::vector<ColourWord>;

// The most entries a palette file may give: 256 palettes of 16.
constexpr std::size_t MostEntries = 4096;

// A view, not a copy: the lines cut from it point into the file's bytes and last only as long as
// those do.
std::string_view textOf(std::span<const std::uint8_t> file) {
  return {reinterpret_cast<const char*>(file.data()), file.size()};
}

// The lines of a text, each without its line end and outer blanks.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // A last line without a line end finds no '\n', so both steps are held to the text's size. The
    // '\r' of a CRLF ending goes with the outer blanks below.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

bool startsWith(std::span<const std::uint8_t> file, std::string_view head) {
  return textOf(file).substr(0, head.size()) == head;
}

// `line` counts from 0, the message from 1. Blank and comment lines stay in the list so that this
// number matches the file.
Failure lineFailure(std::size_t line, const std::string& why) {
  return Failure{"line " + std::to_string(line + 1) + ": " + why};
}

// Three whole numbers from 0 to 255 at the start of a line, blank apart;
// what follows them (a colour's name) is left.
bool threeChannels(std::string_view line, std::uint8_t rgb[3]) {
  for (int c = 0; c < 3; ++c) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    unsigned value = 256;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || value > 255) return false;
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    // A number must end at a blank or at the line's end, so "12,5,7" and "255red" are refused
    // instead of being read in part.
    if (!line.empty() && line.front() != ' ' && line.front() != '\t') return false;
    rgb[c] = static_cast<std::uint8_t>(value);
  }
  return true;
}

Result<Words> tooMany() {
  return Failure{"more than " + std::to_string(MostEntries) + " colours (256 palettes of 16)"};
}

// GIMP: "GIMP Palette", then "Name:" and "Columns:" lines, comments (#),
// and one "R G B name" line each colour.
bool isGimp(std::span<const std::uint8_t> file, std::string_view) { return startsWith(file, "GIMP Palette"); }

Result<Words> decodeGimp(std::span<const std::uint8_t> file) {
  const std::vector<std::string_view> lines = linesOf(textOf(file));
  Words out;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty() || line.front() == '#' || line.starts_with("Name:") || line.starts_with("Columns:")) continue;
    std::uint8_t rgb[3];
    if (!threeChannels(line, rgb)) return lineFailure(i, "a colour is three numbers from 0 to 255: R G B");
    // Tested before the push, so 4096 colours pass and the next one is refused.
    if (out.size() == MostEntries) return tooMany();
    out.push_back(colourWordOf(rgb[0], rgb[1], rgb[2]));
  }
  return out;
}

// JASC-PAL: "JASC-PAL", "0100", the number of colours, then "R G B" lines.
bool isJasc(std::span<const std::uint8_t> file, std::string_view) { return startsWith(file, "JASC-PAL"); }

Result<Words> decodeJasc(std::span<const std::uint8_t> file) {
  const std::vector<std::string_view> lines = linesOf(textOf(file));
  unsigned count = 0;
  // The number must fill its whole line: for "16 colours" the parse stops at the blank, short of
  // the end, and the file is refused.
  if (lines.size() < 3 || lines[1] != "0100" ||
      std::from_chars(lines[2].data(), lines[2].data() + lines[2].size(), count).ptr != lines[2].data() + lines[2].size()) {
    return Failure{"a JASC-PAL file begins with the lines JASC-PAL, 0100 and its number of colours"};
  }
  if (count > MostEntries) return tooMany();
  Words out;
  // Lines after the stated count are not looked at. A blank line before it is reached is an error,
  // since threeChannels finds no number there.
  for (std::size_t i = 3; i < lines.size() && out.size() < count; ++i) {
    std::uint8_t rgb[3];
    if (!threeChannels(lines[i], rgb)) return lineFailure(i, "a colour is three numbers from 0 to 255: R G B");
    out.push_back(colourWordOf(rgb[0], rgb[1], rgb[2]));
  }
  if (out.size() < count) {
    return Failure{"says it holds " + std::to_string(count) + " colours and holds " + std::to_string(out.size())};
  }
  return out;
}

// Adobe's colour table: 256 colours of red, green and blue bytes, and in
// the longer form the number of colours used (high byte first) and the
// transparent one.
bool isAct(std::span<const std::uint8_t> file, std::string_view extension) {
  // There is no signature to test, so both the extension and the exact size are asked for: 768 is
  // 256 x 3 bytes, and the longer form adds 4.
  return extension == ".act" && (file.size() == 768 || file.size() == 772);
}

Result<Words> decodeAct(std::span<const std::uint8_t> file) {
  std::size_t count = 256;
  if (file.size() == 772) {
    // Bytes 0x00 0x10 give 16 and 0x01 0x00 gives 256. A count of 0 or above 256 is ignored and
    // all 256 entries are kept.
    const std::size_t used = std::size_t{file[768]} << 8 | file[769];
    if (used >= 1 && used <= 256) count = used;
  }
  Words out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(colourWordOf(file[3 * i], file[3 * i + 1], file[3 * i + 2]));
  return out;
}

// Lines of six hex digits, each maybe after a '#'.
bool hexLine(std::string_view line, std::uint8_t rgb[3]) {
  if (!line.empty() && line.front() == '#') line.remove_prefix(1);
  if (line.size() != 6) return false;
  for (int c = 0; c < 3; ++c) {
    // Each channel is parsed from its own two characters and must use both: "#ff8000" gives 255,
    // 128, 0, while "1g" stops after one digit and is refused.
    const auto [end, error] = std::from_chars(line.data() + 2 * c, line.data() + 2 * c + 2, rgb[c], 16);
    if (error != std::errc() || end != line.data() + 2 * c + 2) return false;
  }
  return true;
}

// The extension alone is enough, so a faulty .hex file reaches decodeHex and gets a message with
// its line number. Under another name every line that is not blank must be a colour; a ';' comment
// is accepted only with the extension.
bool isHex(std::span<const std::uint8_t> file, std::string_view extension) {
  if (extension == ".hex") return true;
  if (file.empty() || std::any_of(file.begin(), file.end(), [](std::uint8_t b) { return b == 0; })) return false;
  bool any = false;
  for (const std::string_view line : linesOf(textOf(file))) {
    std::uint8_t rgb[3];
    if (line.empty()) continue;
    if (!hexLine(line, rgb)) return false;
    any = true;
  }
  return any;
}

Result<Words> decodeHex(std::span<const std::uint8_t> file) {
  const std::vector<std::string_view> lines = linesOf(textOf(file));
  Words out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i].front() == ';') continue;
    std::uint8_t rgb[3];
    if (!hexLine(lines[i], rgb)) return lineFailure(i, "a colour is six hex digits, #rrggbb");
    if (out.size() == MostEntries) return tooMany();
    out.push_back(colourWordOf(rgb[0], rgb[1], rgb[2]));
  }
  // Reached by a .hex file that is empty or holds only blank and ';' lines.
  if (out.empty()) return Failure{"holds no colour"};
  return out;
}

// The palette of an indexed picture: its reading stops at its shape.
class PaletteOnly : public PictureRows {
 public:
  // Keeps the palette, then fails on purpose: a failure here stops the decoder before it goes on
  // to the rows. decodeIndexedPicture compares the text "enough", so the two must change together.
  Status shape(const ColourPicture& shape) override {
    indexed = shape.indexed;
    palette = shape.palette;
    return Failure{"enough"};
  }
  void row(std::int32_t, const std::uint8_t*) override {}

  bool indexed = false;
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
};

// PCX's signature is one byte, which a file of palette words may begin
// with too: a PCX picture also has its version and encoding, and its header.
bool isIndexedPicture(std::span<const std::uint8_t> file, std::string_view) {
  const PictureFormat* format = pictureFormatOf(file);
  if (format == nullptr) return false;
  // The size test comes first, so bytes 1 and 2 exist when they are read.
  return format->name != "PCX" || (file.size() > 128 && file[1] == 5 && file[2] == 1);
}

Result<Words> decodeIndexedPicture(std::span<const std::uint8_t> file) {
  // Dereferenced without a test because isIndexedPicture has already found a format for these
  // bytes.
  const PictureFormat& format = *pictureFormatOf(file);
  if (!format.supported()) return Failure{"this build reads no " + std::string(format.name) + " picture"};
  PaletteOnly rows;
  std::vector<std::string> notes;
  const Status read = format.decode(file, rows, notes);
  // Only the reason "enough" counts as success here; a picture that fails before its shape is
  // known keeps its own reason.
  if (!read && read.reason() != "enough") return read.failure();
  if (!rows.indexed) {
    return Failure{"a true-colour " + std::string(format.name) + " picture has no palette; save it with indexed colours"};
  }
  Words out;
  // All 256 entries are given, whether or not the picture's pixels use them.
  for (const auto& c : rows.palette) out.push_back(colourWordOf(c[0], c[1], c[2]));
  return out;
}

// Palette words, 16 a palette, each high byte first.
bool isWords(std::span<const std::uint8_t> file, std::string_view) {
  // Length is the only test: whole palettes, at most 8192 bytes. Unrelated data of such a length
  // passes too, which is why no format may stand after this one.
  return !file.empty() && file.size() % PaletteFileBytes == 0 && file.size() / 2 <= MostEntries;
}

Result<Words> decodeWords(std::span<const std::uint8_t> file) {
  Words out;
  for (std::size_t at = 0; at < file.size(); at += PaletteFileBytes) {
    // isWords has made sure the length is a multiple of PaletteFileBytes, so each step has a full
    // palette to take.
    const PaletteTable table = *paletteFromFileBytes(file.subspan(at, PaletteFileBytes));
    out.insert(out.end(), table.begin(), table.end());
  }
  return out;
}

std::string lowerExtension(const std::string& name) {
  std::string extension = nameOf(pathOf(name).extension());
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

// Formats with a signature first; the palette words, which have none, last.
const PaletteFileFormat PaletteFileFormats[6] = {
    {"GIMP palette", ".gpl", isGimp, decodeGimp},
    {"JASC-PAL palette", ".pal", isJasc, decodeJasc},
    {"indexed picture", ".png", isIndexedPicture, decodeIndexedPicture},
    {"Adobe colour table", ".act", isAct, decodeAct},
    {"list of #rrggbb colours", ".hex", isHex, decodeHex},
    {"file of palette words", ".bin", isWords, decodeWords},
};

Result<std::vector<ColourWord>> decodePaletteFile(const std::string& name, std::span<const std::uint8_t> file) {
  const std::string extension = lowerExtension(name);
  for (const PaletteFileFormat& format : PaletteFileFormats) {
    // The first match is final. A file beginning with "JASC-PAL" but named .hex is read as
    // JASC-PAL, and if that decoder refuses it no later format is tried.
    if (!format.recognise(file, extension)) continue;
    Result<Words> words = format.decode(file);
    if (!words) return Failure{"palette '" + name + "' (" + std::string(format.name) + "): " + words.reason()};
    // Catches what a decoder lets through empty, such as a GIMP file with only its header or a
    // JASC-PAL count of 0.
    if (words->empty()) return Failure{"palette '" + name + "' (" + std::string(format.name) + ") holds no colour"};
    return words;
  }
  return Failure{"'" + name +
                 "' is not a palette the kit reads: a GIMP palette (.gpl), a JASC-PAL palette (.pal), an Adobe "
                 "colour table (.act, 768 or 772 bytes), #rrggbb lines (.hex), an indexed PNG, PCX or Aseprite "
                 "picture, or palette words (32 bytes a palette, as palettes.bin)"};
}

Result<std::vector<ColourWord>> readPaletteFile(const std::string& name) {
  const Result<Bytes> read = readRegularFile(name, std::uint64_t{64} << 20);
  if (!read) return fileFailure("cannot read palette", name, read.failure());
  return decodePaletteFile(name, *read);
}

std::string gimpPaletteText(const std::string& title, std::span<const ColourWord> words) {
  std::string out = "GIMP Palette\nName: " + title + "\nColumns: 16\n#\n";
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::array<std::uint8_t, 3> rgb = rgb8Of(words[i]);
    char line[64];
    // The padding and the tab suit threeChannels, which skips blanks before a number and ignores
    // what follows the third. The longest line, with a 20-digit index, takes 39 characters and
    // fits the buffer.
    std::snprintf(line, sizeof line, "%3u %3u %3u\tIndex %zu\n", rgb[0], rgb[1], rgb[2], i);
    out += line;
  }
  return out;
}

}  // namespace kit
