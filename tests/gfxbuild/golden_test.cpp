// The golden cases of gfxbuild: each folder of tests/gfxbuild/cases holds a
// description (game.toml), its pictures, and in expected/ what the build
// gives: the exit status, standard output (without its "time:" line),
// standard error, and every file written (files.txt lists each one's size
// and name; files/ holds each without its trailing zero bytes, and of a
// report page only the element of its data), and, where
// the system words a message, a file posix-only saying so. One test per
// folder builds it in a sandbox and compares everything; adding a case is
// adding a folder (scripts/update-golden.py writes its expected/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

#include "common/base64.h"
#include "picture/colour_picture.h"
#include "picture/png.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;
using testkit::Bytes;
using testkit::Sandbox;

namespace {

const fs::path Cases = fs::path(KIT_SOURCE_DIR) / "tests" / "gfxbuild" / "cases";

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Cases, ec)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string text(const fs::path& file) {
  const Bytes bytes = testkit::readFile(file);
  return std::string(bytes.begin(), bytes.end());
}

// Line ends as "\n" (the Windows console writes "\r\n").
std::string unixLines(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// A report page as its data (the set the page's script draws, without the
// template around it, which the browser test covers) and its pictures,
// decoded: PNG encoders differ between systems, the pixels may not. The
// expected file holds the data's element alone.
struct PageParts {
  std::string text;
  std::vector<kit::ColourPicture> pictures;
};

constexpr std::string_view SetDataOpening = "<script type=\"application/json\" id=\"set\">";

std::string setDataElement(const Bytes& page) {
  const std::string text(page.begin(), page.end());
  const std::size_t at = text.find(SetDataOpening);
  if (at == std::string::npos) return {};
  const std::size_t end = text.find("</script>", at);
  return end == std::string::npos ? std::string() : text.substr(at, end + 9 - at);
}

std::vector<std::uint8_t> fromBase64(std::string_view text) {
  std::optional<std::vector<std::uint8_t>> bytes = kit::base64Decoded(text);
  EXPECT_TRUE(bytes) << "a picture of the page in base64";
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

PageParts pageParts(const Bytes& page) {
  PageParts out;
  const std::string text = setDataElement(page);
  EXPECT_FALSE(text.empty()) << "the page's data";
  constexpr std::string_view Png = "data:image/png;base64,";
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(Png, at)) != std::string::npos;) {
    const std::size_t end = text.find('"', found + Png.size());
    out.text += text.substr(at, found + Png.size() - at) + "...";
    const std::vector<std::uint8_t> png = fromBase64(std::string_view(text).substr(found + Png.size(), end - found - Png.size()));
    kit::ColourPicture picture;
    EXPECT_TRUE(kit::decodeColourPng(png, picture)) << "a picture of the page";
    out.pictures.push_back(std::move(picture));
    at = end;
  }
  out.text += text.substr(at);
  return out;
}

// The data a report page draws from.
nlohmann::json pageData(const Bytes& page) {
  const std::string text(page.begin(), page.end());
  const std::string open = "<script type=\"application/json\" id=\"set\">";
  const std::size_t at = text.find(open);
  EXPECT_NE(at, std::string::npos) << "the page's data";
  if (at == std::string::npos) return nlohmann::json::object();
  const std::size_t end = text.find("</script>", at);
  return nlohmann::json::parse(text.substr(at + open.size(), end - at - open.size()));
}

// A picture of a page, from its data address.
kit::ColourPicture dataPicture(const std::string& uri) {
  constexpr std::string_view Png = "data:image/png;base64,";
  kit::ColourPicture picture;
  EXPECT_TRUE(uri.starts_with(Png));
  EXPECT_TRUE(kit::decodeColourPng(fromBase64(std::string_view(uri).substr(Png.size())), picture));
  return picture;
}

std::string withoutTimeLine(const std::string& out) {
  std::istringstream lines(out);
  std::string line, kept;
  while (std::getline(lines, line)) {
    if (line.rfind("time: ", 0) != 0) kept += line + "\n";
  }
  return kept;
}

// Every regular file under `folder`, by its name relative to it, with '/'.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).generic_string());
  }
  return names;
}

bool usesPng(const fs::path& folder) {
  for (const std::string& name : tree(folder)) {
    if (name.rfind("expected/", 0) != 0 && fs::path(name).extension() == ".png") return true;
  }
  return false;
}

class GoldenCase : public testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, BuildsWhatItExpects) {
  const fs::path folder = Cases / GetParam();
  if (usesPng(folder) && !kit::pngSupported()) GTEST_SKIP() << "its pictures are PNG, and this build reads no PNG";
  // A case whose messages the system words holds a file posix-only saying so.
  if (fs::exists(folder / "posix-only")) {
    KIT_POSIX_ONLY(text(folder / "posix-only"));
  }
  const fs::path expected = folder / "expected";
  ASSERT_TRUE(fs::is_directory(expected)) << "no expected/: run scripts/update-golden.py";
  Sandbox box;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != "expected" && entry.path().filename() != "posix-only") {
      fs::copy(entry.path(), box.dir() / entry.path().filename(), fs::copy_options::recursive);
    }
  }
  const std::set<std::string> inputs = tree(box.dir());
  testkit::RunOptions options;
  options.readFiles = false;
  const auto result = box.run("gfxbuild", {"game.toml"}, options);

  EXPECT_EQ(std::to_string(result.status) + "\n", text(expected / "status"));
  EXPECT_EQ(withoutTimeLine(unixLines(result.out)), text(expected / "stdout"));
  // A build that reads no PNG lists only the formats it reads.
  std::string err = text(expected / "stderr");
  if (const std::size_t at = err.find("(PNG, Aseprite or PCX)"); at != std::string::npos && !kit::pngSupported()) {
    err.replace(at, 22, "(Aseprite or PCX)");
  }
  EXPECT_EQ(unixLines(result.err), err);

  std::map<std::string, std::uint64_t> sizes;
  std::istringstream listing(text(expected / "files.txt"));
  std::uint64_t size = 0;
  std::string name;
  while (listing >> size >> name) sizes[name] = size;
  std::map<std::string, std::uint64_t> written;
  const auto isPage = [](const std::string& file) { return file.ends_with(".html"); };
  for (const std::string& file : tree(box.dir())) {
    // A page's size changes with its time line and its pictures' encoder.
    if (!inputs.count(file)) written[file] = isPage(file) ? 0 : fs::file_size(box.dir() / file);
  }
  for (auto& [file, size] : sizes) size = isPage(file) ? 0 : size;
  EXPECT_EQ(written, sizes) << "the files written";
  for (const auto& [file, bytes] : sizes) {
    if (!written.count(file)) continue;
    const Bytes got = box.read(file);
    const Bytes trimmed = testkit::readFile(expected / "files" / file);
    if (isPage(file)) {
      if (!kit::pngSupported()) continue;
      const PageParts want = pageParts(trimmed), have = pageParts(got);
      EXPECT_EQ(have.text, want.text) << file << " differs";
      ASSERT_EQ(have.pictures.size(), want.pictures.size()) << file;
      for (std::size_t i = 0; i < want.pictures.size(); ++i) {
        EXPECT_EQ(have.pictures[i].width, want.pictures[i].width) << file << ": picture " << i;
        EXPECT_EQ(have.pictures[i].height, want.pictures[i].height) << file << ": picture " << i;
        EXPECT_TRUE(have.pictures[i].pixels == want.pictures[i].pixels) << file << ": picture " << i << " differs";
      }
      continue;
    }
    ASSERT_LE(trimmed.size(), got.size()) << file;
    EXPECT_TRUE(std::equal(trimmed.begin(), trimmed.end(), got.begin())) << file << " differs";
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(trimmed.size()), got.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << file << " differs after its last expected byte";
  }
  // Every input is as it was, and no folder is left but those of the files written.
  for (const std::string& file : inputs) EXPECT_EQ(box.read(file), testkit::readFile(folder / file)) << file;
  std::set<std::string> folders;
  for (const auto& entry : fs::recursive_directory_iterator(box.dir())) {
    if (entry.is_directory()) folders.insert(fs::relative(entry.path(), box.dir()).generic_string());
  }
  for (const auto& [file, bytes] : sizes) {
    for (fs::path up = fs::path(file).parent_path(); !up.empty(); up = up.parent_path()) folders.erase(up.generic_string());
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_directory()) folders.erase(fs::relative(entry.path(), folder).generic_string());
  }
  EXPECT_EQ(folders, std::set<std::string>{}) << "folders left behind";
}

// The expected files checked on their own, by a reader written here from the
// hardware's layouts and nothing of the kit's but its picture reader: every
// frame and cell that the expected map names, drawn from the expected ROMs
// and palettes, is its source picture after the colour rule (each channel
// rounded to 5 bits; colour 0 where the picture is transparent, or of the
// colour that the description names transparent for the asset: its colour
// key, or entry 0 of the colours of its palette).
class ExpectedSet {
  struct Rom {
    std::string kind;  // "cartridge-sprite", "cd-fix", ...
    unsigned first;    // the layer's tile its files begin with
    std::vector<Bytes> files;
  };

 public:
  ExpectedSet(const fs::path& folder, const fs::path& mapName) : folder_(folder) {
    const fs::path files = folder / "expected" / "files";
    readTransparentColours(folder / "game.toml");
    readTilesetColours(folder / "game.toml");
    map_ = nlohmann::json::parse(text(files / mapName));
    root_ = (files / mapName).parent_path() / map_["root"].get<std::string>();
    palettes_ = expectedFile(map_["palettes"]["file"].get<std::string>());
    for (const auto& rom : map_["roms"]) {
      Rom r{rom["kind"].get<std::string>(), rom["first_tile"].get<unsigned>(), {}};
      for (const auto& f : rom["files"]) r.files.push_back(expectedFile(f.get<std::string>()));
      roms_.push_back(std::move(r));
    }
  }

  // The families of ROMs the set was written to: "cartridge", "cd".
  std::set<std::string> families() const {
    std::set<std::string> out;
    for (const Rom& r : roms_) out.insert(r.kind.substr(0, r.kind.find('-')));
    return out;
  }

  // The number of pixels of the asset's picture that differ from what its
  // entries draw, and of entries drawn.
  std::pair<std::size_t, std::size_t> check(const nlohmann::json& asset, bool sprite, const std::string& family) {
    family_ = family;
    std::vector<std::string> notes;
    // An Aseprite file is checked against the strip of its frames that the
    // editor itself exported, the PNG of the same name beside it.
    const auto clear = transparentColours_.find(asset["name"].get<std::string>());
    clear_ = clear == transparentColours_.end() ? std::vector<std::array<int, 3>>{} : clear->second;
    fs::path source = folder_ / asset["picture"].get<std::string>();
    if (source.extension() == ".aseprite") source.replace_extension(".png");
    const auto picture = kit::loadColourPicture(source.string(), notes);
    EXPECT_TRUE(picture) << picture.reason();
    if (!picture) return {1, 0};
    return checkUnits(asset, sprite, *picture);
  }

  // Each frame or cell of an asset against a picture of it: its tiles read
  // from the ROMs through its words, here, must draw the picture.
  std::pair<std::size_t, std::size_t> checkUnits(const nlohmann::json& asset, bool sprite, const kit::ColourPicture& picture) {
    std::size_t wrong = 0, drawn = 0;
    const int side = sprite ? 16 : 8;
    for (const auto& unit : asset[sprite ? "frames" : "cells"]) {
      std::vector<std::pair<int, int>> places;
      if (unit.contains("phases")) {
        for (const auto& p : unit["phases"]) places.emplace_back(p[0].get<int>(), p[1].get<int>());
      } else {
        places.emplace_back(unit["x"].get<int>(), unit["y"].get<int>());
      }
      const auto& lines = unit[sprite ? "strips" : "words"];
      for (std::size_t phase = 0; phase < places.size(); ++phase) {
        for (std::size_t l = 0; l < lines.size(); ++l) {
          for (std::size_t i = 0; i < lines[l].size(); ++i) {
            // A sprite strip is a column of tiles; a fix row a row of them.
            const int x0 = places[phase].first + static_cast<int>(sprite ? l : i) * side;
            const int y0 = places[phase].second + static_cast<int>(sprite ? i : l) * side;
            wrong += sprite ? spriteTile(picture, lines[l][i], phase, x0, y0) : fixTile(picture, lines[l][i], x0, y0);
            ++drawn;
          }
        }
      }
    }
    return {wrong, drawn};
  }

  // A tile map: the picture it shows, drawn here from the Tiled map's own
  // cells and its tilesets' pictures (the map read with the JSON library, as
  // the editor wrote it), against what the map's words draw from the ROMs.
  std::pair<std::size_t, std::size_t> checkTileMap(const nlohmann::json& m, const std::string& family) {
    family_ = family;
    clear_.clear();
    const bool sprite = m["target"] == "sprites";
    const int side = sprite ? 16 : 8;
    const fs::path file = root_ / m["file"].get<std::string>();
    const fs::path source = folder_ / m["file"].get<std::string>();
    const nlohmann::json tiled = nlohmann::json::parse(text(source));
    (void)file;
    // The layer, by its name within its groups.
    const nlohmann::json* layer = nullptr;
    std::function<void(const nlohmann::json&, const std::string&)> find = [&](const nlohmann::json& layers,
                                                                             const std::string& prefix) {
      for (const auto& l : layers) {
        const std::string name = prefix + l["name"].get<std::string>();
        if (l["type"] == "group") find(l["layers"], name + "/");
        if (l["type"] == "tilelayer" && name == m["layer"]) layer = &l;
      }
    };
    find(tiled["layers"], "");
    EXPECT_NE(layer, nullptr) << m["layer"];
    if (layer == nullptr) return {1, 0};
    struct Tileset {
      unsigned first;
      int columns, margin, spacing;
      kit::ColourPicture picture;
      std::vector<std::array<int, 3>> clear;
      // Tiles Tiled animates: each the tiles it shows, phase by phase (the
      // hardware's auto-animation: sprites, 4 or 8 frames of one duration),
      // or its first frame alone (a table for the game).
      std::map<unsigned, std::vector<unsigned>> animations;
    };
    std::size_t phases = 1;
    std::vector<Tileset> tilesets;
    for (const auto& t : tiled["tilesets"]) {
      const auto [set, folder] = tilesetOf(source, t);
      std::vector<std::string> notes;
      const fs::path image = folder / set["image"].get<std::string>();
      auto picture = kit::loadColourPicture(image.string(), notes);
      EXPECT_TRUE(picture) << picture.reason();
      if (!picture) return {1, 0};
      Tileset loaded{t["firstgid"].get<unsigned>(), set["columns"].get<int>(), set.value("margin", 0),
                     set.value("spacing", 0), std::move(*picture), {}, {}};
      if (set.contains("transparentcolor")) loaded.clear.push_back(fiveBitsOf(set["transparentcolor"].get<std::string>()));
      // The tileset asset's own colour key, by its picture.
      for (const auto& [asset, colours] : pictureKeys_) {
        if (fs::weakly_canonical(folder_ / asset) == fs::weakly_canonical(image)) {
          loaded.clear.insert(loaded.clear.end(), colours.begin(), colours.end());
        }
      }
      for (const auto& tile : set.value("tiles", nlohmann::json::array())) {
        if (!tile.contains("animation")) continue;
        const auto& frames = tile["animation"];
        bool even = true;
        for (const auto& f : frames) even = even && f["duration"] == frames[0]["duration"] && f["duration"] > 0;
        const bool hardware = sprite && (frames.size() == 4 || frames.size() == 8) && even;
        std::vector<unsigned> shown;
        for (const auto& f : frames) {
          if (hardware || shown.empty()) shown.push_back(f["tileid"].get<unsigned>());
        }
        if (hardware) phases = std::max(phases, shown.size());
        loaded.animations[tile["id"].get<unsigned>()] = shown;
      }
      tilesets.push_back(std::move(loaded));
    }
    // The picture the cells show in a phase of the auto-animation, true
    // colour, transparent where nothing is drawn. The map's words are the
    // hardware's tiles; a cell of Tiled's may cover a block of them.
    const int width = m["width"].get<int>(), height = m["height"].get<int>();
    const int cellWidth = tiled["tilewidth"].get<int>(), cellHeight = tiled["tileheight"].get<int>();
    const int across = (*layer)["width"].get<int>(), down = (*layer)["height"].get<int>();
    EXPECT_EQ(across * cellWidth, width * side);
    EXPECT_EQ(down * cellHeight, height * side);
    const auto& cells = (*layer)["data"];
    const auto draw = [&](std::size_t phase) {
      kit::ColourPicture expected;
      expected.indexed = false;
      expected.width = width * side;
      expected.height = height * side;
      expected.pixels.assign(static_cast<std::size_t>(expected.width) * static_cast<std::size_t>(expected.height) * 4, 0);
      for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x) {
          const std::uint32_t cell = cells[static_cast<std::size_t>(y * across + x)].get<std::uint32_t>();
          const std::uint32_t gid = cell & 0x0FFFFFFF;
          if (gid == 0) continue;
          const Tileset* t = nullptr;
          for (const Tileset& candidate : tilesets) {
            if (candidate.first <= gid) t = &candidate;
          }
          unsigned local = gid - t->first;
          if (const auto animated = t->animations.find(local); animated != t->animations.end()) {
            local = animated->second[phase % animated->second.size()];
          }
          const int tx = t->margin + static_cast<int>(local) % t->columns * (cellWidth + t->spacing);
          const int ty = t->margin + static_cast<int>(local) / t->columns * (cellHeight + t->spacing);
          for (int py = 0; py < cellHeight; ++py) {
            for (int px = 0; px < cellWidth; ++px) {
              // Tiled's flips: a swap of x and y first (the diagonal flip), then left to right, top to bottom.
              const int fx = (cell & 0x80000000u) ? cellWidth - 1 - px : px;
              const int fy = (cell & 0x40000000u) ? cellHeight - 1 - py : py;
              const bool diagonal = (cell & 0x20000000u) != 0;
              const int sx = tx + (diagonal ? fy : fx);
              const int sy = ty + (diagonal ? fx : fy);
              const kit::ColourPicture& p = t->picture;
              const std::size_t from = static_cast<std::size_t>(sy) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(sx);
              std::array<std::uint8_t, 4> rgba{};
              if (p.indexed) {
                const auto& c = p.palette[p.pixels[from]];
                rgba = {c[0], c[1], c[2], static_cast<std::uint8_t>(p.pixels[from] % 16 ? 255 : 0)};
              } else {
                std::copy_n(&p.pixels[4 * from], 4, rgba.begin());
              }
              const std::array<int, 3> five = fiveBits({rgba[0], rgba[1], rgba[2]});
              if (std::find(t->clear.begin(), t->clear.end(), five) != t->clear.end()) rgba[3] = 0;
              const std::size_t to = static_cast<std::size_t>(y * cellHeight + py) * static_cast<std::size_t>(expected.width) +
                                     static_cast<std::size_t>(x * cellWidth + px);
              std::copy_n(rgba.begin(), 4, &expected.pixels[4 * to]);
            }
          }
        }
      }
      return expected;
    };
    // Each cell's words, where the hardware's order puts them: a sprite map
    // column by column, a pair a cell; a fix map column by column or row by
    // row, screen after screen.
    std::size_t wrong = 0, drawn = 0;
    for (std::size_t phase = 0; phase < phases; ++phase) {
      const auto [w, d] = checkTileMapWords(m, draw(phase), phase);
      wrong += w;
      drawn += d;
    }
    return {wrong, drawn};
  }

  // A tile map's words against a picture of the map in a phase of its
  // auto-animation.
  std::pair<std::size_t, std::size_t> checkTileMapWords(const nlohmann::json& m, const kit::ColourPicture& expected,
                                                        std::size_t phase) {
    const bool sprite = m["target"] == "sprites";
    const int width = m["width"].get<int>(), height = m["height"].get<int>();
    const auto& words = m["words"];
    const bool rows = m.contains("order") && m["order"] == "rows";
    const int screensAcross = m.contains("screens") ? m["screens"][0].get<int>() : 0;
    std::size_t wrong = 0, drawn = 0;
    {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          if (sprite) {
            const std::size_t at = 2 * static_cast<std::size_t>(x * height + y);
            wrong += spriteTile(expected, nlohmann::json::array({words[at], words[at + 1]}), phase, x * 16, y * 16);
          } else {
            std::size_t at = 0;
            if (screensAcross == 0) {
              at = static_cast<std::size_t>(rows ? y * width + x : x * height + y);
            } else {
              const int screen = (y / 32) * screensAcross + x / 40, lx = x % 40, ly = y % 32;
              at = static_cast<std::size_t>(screen * 1280 + (rows ? ly * 40 + lx : lx * 32 + ly));
            }
            wrong += fixTile(expected, words[at], x * 8, y * 8);
          }
          ++drawn;
        }
      }
    }
    return {wrong, drawn};
  }

  const nlohmann::json& map() const { return map_; }

 private:
  // An expected file, with the zeros its copy leaves out.
  Bytes expectedFile(const std::string& name) const {
    const std::string listing = text(folder_ / "expected" / "files.txt");
    const fs::path path = root_ / name;
    const std::string relative = fs::relative(path, folder_ / "expected" / "files").generic_string();
    Bytes bytes = testkit::readFile(path);
    const std::size_t at = listing.find(" " + relative + "\n");
    const std::size_t lineStart = listing.rfind('\n', at) == std::string::npos ? 0 : listing.rfind('\n', at) + 1;
    bytes.resize(std::stoull(listing.substr(lineStart, at - lineStart)), 0);
    return bytes;
  }

  // The 5-bit red, green and blue of colour c of palette p: the word is
  // D R0 G0 B0 R4 R3 R2 R1 G4 G3 G2 G1 B4 B3 B2 B1, high byte first.
  std::array<int, 3> colour(unsigned p, unsigned c) const {
    const unsigned w = palettes_[32 * p + 2 * c] << 8 | palettes_[32 * p + 2 * c + 1];
    return {static_cast<int>(((w >> 8) & 15) << 1 | ((w >> 14) & 1)),
            static_cast<int>(((w >> 4) & 15) << 1 | ((w >> 13) & 1)), static_cast<int>((w & 15) << 1 | ((w >> 12) & 1))};
  }

  static std::array<int, 3> fiveBits(const std::array<std::uint8_t, 3>& rgb) {
    std::array<int, 3> five{};
    for (int k = 0; k < 3; ++k) five[static_cast<std::size_t>(k)] = static_cast<int>(std::lround(rgb[static_cast<std::size_t>(k)] * 31.0 / 255.0));
    return five;
  }

  // "#rrggbb" in 5 bits a channel.
  static std::array<int, 3> fiveBitsOf(const std::string& hex) {
    const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
    return fiveBits({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  }

  // The colours the description makes transparent in each asset's true-colour
  // picture: its own colour key or the set's, and entry 0 of a palette it
  // lists the colours of.
  void readTransparentColours(const fs::path& description) {
    const toml::table root = toml::parse_file(description.string());
    const auto key = root["palettes"]["transparent"].value<std::string>();
    for (const char* layer : {"sprite", "fix"}) {
      const toml::array* assets = root[layer].as_array();
      if (assets == nullptr) continue;
      for (const toml::node& node : *assets) {
        const toml::table& a = *node.as_table();
        std::vector<std::array<int, 3>>& clear = transparentColours_[a["name"].value<std::string>().value()];
        if (auto own = a["transparent"].value<std::string>().value_or(key.value_or("")); !own.empty()) {
          clear.push_back(fiveBitsOf(own));
          pictureKeys_[a["picture"].value<std::string>().value()].push_back(fiveBitsOf(own));
        }
        const std::string palette = a["palette"].value<std::string>().value_or("");
        if (const toml::array* palettes = root["palette"].as_array(); palettes != nullptr && !palette.empty()) {
          for (const toml::node& p : *palettes) {
            const toml::table& t = *p.as_table();
            if (t["name"].value<std::string>() == palette && t["colours"].as_array() != nullptr) {
              clear.push_back(fiveBitsOf(t["colours"][0].value<std::string>().value()));
            }
          }
        }
      }
    }
  }

  // A tileset of a Tiled map in JSON, embedded or in its own file, and the
  // folder its picture is named from.
  static std::pair<nlohmann::json, fs::path> tilesetOf(const fs::path& map, const nlohmann::json& t) {
    if (!t.contains("source")) return {t, map.parent_path()};
    const fs::path file = map.parent_path() / t["source"].get<std::string>();
    return {nlohmann::json::parse(text(file)), file.parent_path()};
  }

  // The colours the tilesets of the description's tile maps name
  // transparent, which are transparent in the pictures of their assets too.
  void readTilesetColours(const fs::path& description) {
    const toml::table root = toml::parse_file(description.string());
    const toml::array* maps = root["tilemap"].as_array();
    if (maps == nullptr) return;
    for (const toml::node& node : *maps) {
      const fs::path file = folder_ / node.as_table()->get("file")->value<std::string>().value();
      if (file.extension() != ".tmj") continue;
      const nlohmann::json tiled = nlohmann::json::parse(text(file));
      for (const auto& t : tiled["tilesets"]) {
        const auto [set, folder] = tilesetOf(file, t);
        if (!set.contains("transparentcolor")) continue;
        const fs::path image = fs::weakly_canonical(folder / set["image"].get<std::string>());
        for (const char* layer : {"sprite", "fix"}) {
          const toml::array* assets = root[layer].as_array();
          for (std::size_t i = 0; assets != nullptr && i < assets->size(); ++i) {
            const toml::table& a = *assets->get(i)->as_table();
            if (fs::weakly_canonical(folder_ / a["picture"].value<std::string>().value()) != image) continue;
            transparentColours_[a["name"].value<std::string>().value()].push_back(
                fiveBitsOf(set["transparentcolor"].get<std::string>()));
          }
        }
      }
    }
  }

  // Whether a picture's pixel is drawn, and its channels rounded to 5 bits;
  // beyond the picture (where a frame is filled out), nothing is drawn.
  bool source(const kit::ColourPicture& p, int x, int y, std::array<int, 3>& five, int& index) const {
    if (x >= p.width || y >= p.height) return false;
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x);
    std::array<std::uint8_t, 3> rgb{};
    bool drawn = false;
    if (p.indexed) {
      index = p.pixels[at];
      drawn = index % 16 != 0;
      rgb = p.palette[static_cast<std::size_t>(index)];
    } else {
      index = -1;
      drawn = p.pixels[4 * at + 3] >= 128;
      rgb = {p.pixels[4 * at], p.pixels[4 * at + 1], p.pixels[4 * at + 2]};
    }
    five = fiveBits(rgb);
    if (index < 0 && std::find(clear_.begin(), clear_.end(), five) != clear_.end()) return false;
    return drawn;
  }

  // Compares a pixel of colour number c, palette `palette`, with the source.
  std::size_t compare(const kit::ColourPicture& p, int x, int y, unsigned c, unsigned palette) const {
    std::array<int, 3> five{};
    int index = 0;
    const bool drawn = source(p, x, y, five, index);
    if (!drawn) return c != 0;
    if (c == 0) return 1;
    if (index >= 0 && static_cast<unsigned>(index % 16) != c) return 1;
    return colour(palette, c) != five;
  }

  // The file of a ROM of the family and layer that holds the tile, and where
  // in it the tile begins.
  std::pair<const Rom*, std::size_t> holder(const char* layer, unsigned tile, std::size_t tileBytes) const {
    for (const Rom& r : roms_) {
      if (r.kind != family_ + "-" + layer || tile < r.first) continue;
      const std::size_t at = std::size_t{tile - r.first} * tileBytes;
      if (at < r.files[0].size()) return {&r, at};
    }
    ADD_FAILURE() << "no " << family_ << " " << layer << " file holds tile " << tile;
    static const Rom none{"", 0, {Bytes(256, 0), Bytes(256, 0)}};
    return {&none, 0};
  }

  // Sprite tile layout: on a cartridge, tile n is 64 bytes at 64n of each
  // image; byte 2r (right half, columns 8-15) and 32 + 2r (left half) of row
  // r hold bitplanes 0 and 2 (c1 and c2), the byte after each bitplanes 1 and
  // 3; bit k is column k of its half. On a CD, tile n is 128 bytes at 128n,
  // for each pair r the four bytes c1[2r + 1], c1[2r], c2[2r + 1], c2[2r].
  std::size_t spriteTile(const kit::ColourPicture& p, const nlohmann::json& words, std::size_t phase, int x0,
                         int y0) {
    const unsigned w0 = words[0].get<unsigned>(), w1 = words[1].get<unsigned>();
    unsigned tile = w0 | ((w1 >> 4) & 15) << 16;
    if (w1 & 8) tile = (tile & ~7u) | static_cast<unsigned>(phase);
    else if (w1 & 4) tile = (tile & ~3u) | static_cast<unsigned>(phase);
    Bytes c1(64), c2(64);
    if (family_ == "cd") {
      const auto [rom, start] = holder("sprite", tile, 128);
      for (std::size_t r = 0; r < 32; ++r) {
        c1[2 * r + 1] = rom->files[0][start + 4 * r];
        c1[2 * r] = rom->files[0][start + 4 * r + 1];
        c2[2 * r + 1] = rom->files[0][start + 4 * r + 2];
        c2[2 * r] = rom->files[0][start + 4 * r + 3];
      }
    } else {
      const auto [rom, start] = holder("sprite", tile, 64);
      std::copy_n(&rom->files[0][start], 64, c1.begin());
      std::copy_n(&rom->files[1][start], 64, c2.begin());
    }
    std::size_t wrong = 0;
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) {
        const std::size_t at = (c >= 8 ? 0 : 32) + 2 * static_cast<std::size_t>(r);
        const int k = c % 8;
        const unsigned colourNumber = ((c1[at] >> k) & 1) | ((c1[at + 1] >> k) & 1) << 1 | ((c2[at] >> k) & 1) << 2 |
                                      ((c2[at + 1] >> k) & 1) << 3;
        const int x = (w1 & 1) ? 15 - c : c, y = (w1 & 2) ? 15 - r : r;
        wrong += compare(p, x0 + x, y0 + y, colourNumber, w1 >> 8);
      }
    }
    return wrong;
  }

  // Fix tile layout (the fix ROM's and the CD fix file's): tile n is 32
  // bytes at 32n; byte 8g + r holds two pixels of row r: g = 0 columns 4 and
  // 5, 1 columns 6 and 7, 2 columns 0 and 1, 3 columns 2 and 3, the left one
  // of each pair in the low nibble.
  std::size_t fixTile(const kit::ColourPicture& p, const nlohmann::json& word, int x0, int y0) {
    const unsigned w = word.get<unsigned>(), tile = w & 0xFFF;
    const auto [rom, start] = holder("fix", tile, 32);
    const int groupOfColumn[8] = {2, 2, 3, 3, 0, 0, 1, 1};
    std::size_t wrong = 0;
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const std::uint8_t byte =
            rom->files[0][start + 8 * static_cast<std::size_t>(groupOfColumn[c]) + static_cast<std::size_t>(r)];
        wrong += compare(p, x0 + c, y0 + r, c % 2 ? byte >> 4 : byte & 15, w >> 12);
      }
    }
    return wrong;
  }

  fs::path folder_, root_;
  std::map<std::string, std::vector<std::array<int, 3>>> transparentColours_;  // by asset
  std::vector<std::array<int, 3>> clear_;  // of the asset being checked
  std::map<std::string, std::vector<std::array<int, 3>>> pictureKeys_;  // colour keys, by the asset's picture
  nlohmann::json map_;
  Bytes palettes_;
  std::vector<Rom> roms_;
  std::string family_;
};

// The maps a case expects, by their names under expected/files.
std::vector<fs::path> expectedMaps(const fs::path& folder) {
  std::vector<fs::path> maps;
  const fs::path files = folder / "expected" / "files";
  if (!fs::is_directory(files)) return maps;
  for (const std::string& name : tree(files)) {
    if (fs::path(name).extension() == ".json") maps.emplace_back(name);
  }
  return maps;
}

std::vector<std::string> casesWithMaps() {
  std::vector<std::string> names;
  for (const std::string& name : caseNames()) {
    if (!expectedMaps(Cases / name).empty()) names.push_back(name);
  }
  return names;
}

class ExpectedFiles : public testing::TestWithParam<std::string> {};

TEST_P(ExpectedFiles, DrawTheirPictures) {
  const fs::path folder = Cases / GetParam();
  if (usesPng(folder) && !kit::pngSupported()) GTEST_SKIP() << "its pictures are PNG, and this build reads no PNG";
  for (const fs::path& mapName : expectedMaps(folder)) {
    ExpectedSet set(folder, mapName);
    for (const std::string& family : set.families()) {
      for (const char* list : {"sprites", "fixes"}) {
        for (const auto& asset : set.map()[list]) {
          const auto [wrong, drawn] = set.check(asset, std::string(list) == "sprites", family);
          EXPECT_EQ(wrong, 0u) << asset["name"] << " from the " << family << " files";
          EXPECT_GT(drawn, 0u) << asset["name"];
        }
      }
      if (set.map().contains("tilemaps")) {
        for (const auto& m : set.map()["tilemaps"]) {
          const auto [wrong, drawn] = set.checkTileMap(m, family);
          EXPECT_EQ(wrong, 0u) << "tile map " << m["name"] << " from the " << family << " files";
          EXPECT_GT(drawn, 0u) << m["name"];
        }
      }
      // A report page's pictures: each asset as built and each phase of each
      // tile map, drawn from the ROMs through the words here.
      for (const auto& entry : fs::recursive_directory_iterator(folder / "expected" / "files")) {
        if (entry.path().extension() != ".html") continue;
        const nlohmann::json page = pageData(testkit::readFile(entry.path()));
        std::vector<std::pair<nlohmann::json, bool>> assets;
        for (const char* list : {"sprites", "fixes"}) {
          if (!set.map().contains(list)) continue;
          for (const auto& asset : set.map()[list]) assets.emplace_back(asset, std::string(list) == "sprites");
        }
        ASSERT_EQ(page["assets"].size(), assets.size());
        for (std::size_t a = 0; a < assets.size(); ++a) {
          const kit::ColourPicture picture = dataPicture(page["assets"][a]["sheets"][""].get<std::string>());
          const auto [wrong, drawn] = set.checkUnits(assets[a].first, assets[a].second, picture);
          EXPECT_EQ(wrong, 0u) << "the page's picture of " << assets[a].first["name"];
          EXPECT_GT(drawn, 0u);
        }
        const nlohmann::json maps = set.map().contains("tilemaps") ? set.map()["tilemaps"] : nlohmann::json::array();
        ASSERT_EQ(page["tileMaps"].size(), maps.size());
        for (std::size_t i = 0; i < maps.size(); ++i) {
          const auto& pictures = page["tileMaps"][i]["pictures"];
          for (std::size_t phase = 0; phase < pictures.size(); ++phase) {
            const auto [wrong, drawn] = set.checkTileMapWords(maps[i], dataPicture(pictures[phase].get<std::string>()), phase);
            EXPECT_EQ(wrong, 0u) << "the page's picture of tile map " << maps[i]["name"] << " in phase " << phase;
            EXPECT_GT(drawn, 0u);
          }
        }
      }
    }
  }
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCase, testing::ValuesIn(caseNames()), testName);
INSTANTIATE_TEST_SUITE_P(Cases, ExpectedFiles, testing::ValuesIn(casesWithMaps()), testName);

}  // namespace
