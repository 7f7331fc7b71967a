// The Aseprite reader: real files drawn as the editor exported them, and
// files made here from the layout for each feature and each refusal.
#include <gtest/gtest.h>

#include <filesystem>

#include "picture/aseprite.h"
#include "picture/picture_file.h"
#include "picture/png.h"
#include "support/aseprite_writer.h"
#include "support/tool_runner.h"

using testkit::AseCel;
using testkit::AseFile;
using testkit::AseLayer;
using testkit::Bytes;

namespace {

std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(KIT_FIXTURE_DIR) / "aseprite" / name;
}

kit::AsepriteFile read(const Bytes& bytes) {
  kit::Result<kit::AsepriteFile> file = kit::readAseprite(bytes);
  EXPECT_TRUE(file) << file.reason();
  return file ? std::move(*file) : kit::AsepriteFile{};
}

kit::Result<kit::ColourPicture> draw(const kit::AsepriteFile& file, int frame,
                                     const std::vector<std::string>& layers = {}) {
  const kit::Result<std::vector<bool>> chosen = kit::chooseAsepriteLayers(file, layers);
  if (!chosen) return chosen.failure();
  return kit::drawAsepriteFrame(file, frame, *chosen);
}

// RGBA of every pixel: an indexed picture through its palette, index 0
// transparent.
Bytes rgba(const kit::ColourPicture& picture) {
  if (!picture.indexed) return picture.pixels;
  Bytes out;
  for (const std::uint8_t p : picture.pixels) {
    const auto& c = picture.palette[p];
    out.insert(out.end(), {c[0], c[1], c[2], static_cast<std::uint8_t>(p == 0 ? 0 : 255)});
  }
  return out;
}

// Pixels that differ, where a pixel of alpha 0 equals any other of alpha 0.
std::size_t differences(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return a.size() + b.size();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    if (a[i + 3] == 0 && b[i + 3] == 0) continue;
    wrong += !std::equal(a.begin() + static_cast<std::ptrdiff_t>(i), a.begin() + static_cast<std::ptrdiff_t>(i + 4),
                         b.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return wrong;
}

Bytes solid(int w, int h, std::array<std::uint8_t, 4> pixel) {
  Bytes out(static_cast<std::size_t>(w * h) * 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = pixel[i % 4];
  return out;
}

AseCel rawCel(int layer, int x, int y, int w, int h, Bytes pixels, int opacity = 255) {
  AseCel cel;
  cel.layer = layer;
  cel.x = x;
  cel.y = y;
  cel.width = w;
  cel.height = h;
  cel.pixels = std::move(pixels);
  cel.opacity = opacity;
  return cel;
}

const std::uint8_t* at(const kit::ColourPicture& p, int x, int y) {
  return &p.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) *
                   (p.indexed ? 1 : 4)];
}

}  // namespace

// Every frame that the editor exported, drawn by the reader from the file,
// equals the export pixel for pixel.
TEST(Aseprite, RealFilesDrawAsTheEditorExportedThem) {
  if (!kit::pngSupported()) GTEST_SKIP() << "the editor's exports are PNG, and this build reads no PNG";
  const struct {
    const char* file;
    int frame;
    const char* png;
  } cases[] = {
      {"asefile_layers_and_tags.aseprite", 0, "asefile_layers_and_tags_01.png"},
      {"asefile_layers_and_tags.aseprite", 1, "asefile_layers_and_tags_02.png"},
      {"asefile_layers_and_tags.aseprite", 2, "asefile_layers_and_tags_03.png"},
      {"asefile_layers_and_tags.aseprite", 3, "asefile_layers_and_tags_04.png"},
      {"asefile_indexed.aseprite", 0, "asefile_indexed_01.png"},
      {"asefile_grayscale.aseprite", 0, "asefile_grayscale.png"},
      {"asefile_transparency.aseprite", 0, "asefile_transparency_01.png"},
      {"asefile_transparency.aseprite", 1, "asefile_transparency_02.png"},
      {"asefile_linked_cels.aseprite", 0, "asefile_linked_cels_01.png"},
      {"asefile_linked_cels.aseprite", 1, "asefile_linked_cels_02.png"},
      {"asefile_linked_cels.aseprite", 2, "asefile_linked_cels_03.png"},
  };
  for (const auto& c : cases) {
    const kit::AsepriteFile file = read(testkit::readFile(fixture(c.file)));
    const kit::Result<kit::ColourPicture> drawn = draw(file, c.frame);
    ASSERT_TRUE(drawn) << c.file << ": " << drawn.reason();
    std::vector<std::string> notes;
    kit::Result<kit::ColourPicture> exported = kit::loadColourPicture(fixture(c.png).string(), notes);
    ASSERT_TRUE(exported) << exported.reason();
    ASSERT_EQ(drawn->width, exported->width) << c.png;
    ASSERT_EQ(drawn->height, exported->height) << c.png;
    if (drawn->indexed && exported->indexed) {
      // The export keeps the file's indices, the transparent one included
      // (its tRNS makes it see-through); the drawing moved that one to 0.
      const std::uint8_t t = file.transparentIndex;
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < drawn->pixels.size(); ++i) {
        const std::uint8_t p = drawn->pixels[i];
        const std::uint8_t back = p == 0 ? t : p == t ? 0 : p;
        wrong += back != exported->pixels[i];
        if (p != 0) wrong += drawn->palette[p] != exported->palette[back];
      }
      EXPECT_EQ(wrong, 0u) << c.file << " frame " << c.frame;
      continue;
    }
    EXPECT_EQ(differences(rgba(*drawn), rgba(*exported)), 0u) << c.file << " frame " << c.frame;
  }
}

TEST(Aseprite, RealFilesTellTheirStructure) {
  const kit::AsepriteFile tags = read(testkit::readFile(fixture("asefile_layers_and_tags.aseprite")));
  ASSERT_EQ(tags.tags.size(), 3u);
  EXPECT_EQ(tags.tags[0].name, "T1");
  EXPECT_EQ(tags.tags[0].from, 0);
  EXPECT_EQ(tags.tags[0].to, 1);
  EXPECT_EQ(tags.frames.size(), 4u);

  const kit::AsepriteFile dotnet = read(testkit::readFile(fixture("asepritedotnet_read-test.aseprite")));
  EXPECT_EQ(dotnet.width, 32);
  ASSERT_EQ(dotnet.frames.size(), 7u);
  EXPECT_EQ(dotnet.frames[0].durationMs, 100);
  EXPECT_EQ(dotnet.frames[1].durationMs, 200);
  EXPECT_EQ(dotnet.frames[2].durationMs, 123);
  EXPECT_EQ(dotnet.layers.size(), 11u);
  EXPECT_EQ(dotnet.slices.size(), 1u);
  EXPECT_TRUE(std::any_of(dotnet.layers.begin(), dotnet.layers.end(), [](const auto& l) { return l.background; }));
  EXPECT_TRUE(std::any_of(dotnet.layers.begin(), dotnet.layers.end(), [](const auto& l) { return l.reference; }));

  const kit::AsepriteFile indexed = read(testkit::readFile(fixture("asefile_indexed.aseprite")));
  EXPECT_EQ(indexed.mode, kit::AsepriteMode::Indexed);
  EXPECT_EQ(indexed.transparentIndex, 1);
  EXPECT_EQ(indexed.paletteSize, 73);
}

// What the kit cannot draw as the editor does is refused, naming the layer.
TEST(Aseprite, RealFilesItCannotDrawAreRefused) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"asefile_tilemap.aseprite", "is a tilemap layer, which the kit does not draw; flatten it to an image layer or "
                                   "hide it"},
      {"asefile_blend_saturation_bug.aseprite", "uses the blend mode saturation; set it to normal or hide it"},
  };
  for (const auto& c : cases) {
    const kit::AsepriteFile file = read(testkit::readFile(fixture(c.file)));
    const kit::Result<kit::ColourPicture> drawn = draw(file, 0);
    ASSERT_FALSE(drawn) << c.file;
    EXPECT_EQ(drawn.reason().rfind("layer '", 0), 0u) << drawn.reason();
    EXPECT_NE(drawn.reason().find(c.reason), std::string::npos) << drawn.reason();
  }
}

// Each colour mode, raw, compressed and linked cels, and the indexed mode's
// transparent index moved to 0.
TEST(Aseprite, ColourModesAndCelKinds) {
  // RGBA: a raw cel in frame 0, the same pixels compressed in frame 1, a
  // link to frame 0 in frame 2.
  AseFile rgbaFile;
  rgbaFile.width = 4;
  rgbaFile.height = 2;
  rgbaFile.layers = {{"body"}};
  const Bytes pixels = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 128, 1, 2, 3, 0};
  AseCel compressed = rawCel(0, 1, 0, 2, 2, pixels);
  compressed.kind = AseCel::Compressed;
  AseCel linked;
  linked.kind = AseCel::Linked;
  linked.linkedFrame = 0;
  rgbaFile.frames = {{rawCel(0, 1, 0, 2, 2, pixels)}, {compressed}, {linked}};
  const kit::AsepriteFile rgba = read(testkit::writeAseprite(rgbaFile));
  for (int f = 0; f < 3; ++f) {
    const kit::Result<kit::ColourPicture> drawn = draw(rgba, f);
    ASSERT_TRUE(drawn) << drawn.reason();
    EXPECT_FALSE(drawn->indexed);
    EXPECT_EQ(Bytes(at(*drawn, 1, 0), at(*drawn, 1, 0) + 4), Bytes({10, 20, 30, 255})) << f;
    EXPECT_EQ(Bytes(at(*drawn, 1, 1), at(*drawn, 1, 1) + 4), Bytes({70, 80, 90, 128})) << f;
    EXPECT_EQ(at(*drawn, 0, 0)[3], 0) << f;
    EXPECT_EQ(at(*drawn, 2, 1)[3], 0) << f;
    EXPECT_EQ(at(*drawn, 3, 1)[3], 0) << f;
  }

  // Grayscale: value and alpha.
  AseFile greyFile;
  greyFile.width = 2;
  greyFile.height = 1;
  greyFile.depth = 16;
  greyFile.layers = {{"grey"}};
  greyFile.frames = {{rawCel(0, 0, 0, 2, 1, {200, 255, 7, 0})}};
  const kit::Result<kit::ColourPicture> grey = draw(read(testkit::writeAseprite(greyFile)), 0);
  ASSERT_TRUE(grey) << grey.reason();
  EXPECT_EQ(Bytes(at(*grey, 0, 0), at(*grey, 0, 0) + 4), Bytes({200, 200, 200, 255}));
  EXPECT_EQ(at(*grey, 1, 0)[3], 0);

  // Indexed with transparent index 3: 3 and 0 trade places; the top layer's
  // pixels of index 3 let the one below through; on the background layer
  // index 3 is drawn.
  AseFile indexedFile;
  indexedFile.width = 4;
  indexedFile.height = 1;
  indexedFile.depth = 8;
  indexedFile.transparentIndex = 3;
  indexedFile.palette = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {9, 9, 9, 0}, {0, 0, 255, 255}};
  AseLayer back{"back"};
  back.background = true;
  indexedFile.layers = {back, {"top"}};
  indexedFile.frames = {{rawCel(0, 0, 0, 4, 1, {3, 1, 2, 0}), rawCel(1, 0, 0, 4, 1, {3, 3, 4, 3})}};
  const kit::Result<kit::ColourPicture> indexed = draw(read(testkit::writeAseprite(indexedFile)), 0);
  ASSERT_TRUE(indexed) << indexed.reason();
  ASSERT_TRUE(indexed->indexed);
  EXPECT_EQ(indexed->pixels, Bytes({0, 1, 4, 3}));
  EXPECT_EQ(indexed->palette[0], (std::array<std::uint8_t, 3>{9, 9, 9}));
  EXPECT_EQ(indexed->palette[3], (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(indexed->palette[4], (std::array<std::uint8_t, 3>{0, 0, 255}));
}

// A sheet of frames linked to one large cel (a file of a few KiB): each
// frame draws it, from one inflation of it for the whole sheet; a cel wholly
// off the canvas shows nothing and is not inflated at all.
TEST(Aseprite, LinkedFramesOfALargeCel) {
  AseFile file;
  file.width = 16;
  file.height = 16;
  file.layers = {{"body"}};
  Bytes pixels(std::size_t{2048} * 2048 * 4, 0);
  for (std::size_t i = 0; i < 16 * 4; i += 4) pixels[i] = 200, pixels[i + 3] = 255;  // its top row's first 16
  AseCel big = rawCel(0, 0, 0, 2048, 2048, pixels);
  big.kind = AseCel::Compressed;
  AseCel offCanvas = rawCel(0, 5000, 0, 2, 2, Bytes(16, 9));
  offCanvas.kind = AseCel::Compressed;
  offCanvas.claimedBytes = 99;  // lies about its size: refused, were it inflated
  AseCel linked;
  linked.kind = AseCel::Linked;
  linked.linkedFrame = 0;
  file.frames = {{big}};
  file.layers.push_back({"far"});
  offCanvas.layer = 1;
  file.frames[0].push_back(offCanvas);
  AseCel farLinked = linked;
  farLinked.layer = 1;
  for (int f = 1; f < 400; ++f) file.frames.push_back({linked, farLinked});
  const Bytes bytes = testkit::writeAseprite(file);
  EXPECT_LT(bytes.size(), std::size_t{200} << 10);
  const kit::AsepriteFile read_ = read(bytes);
  std::vector<int> frames(400);
  for (int f = 0; f < 400; ++f) frames[static_cast<std::size_t>(f)] = f;
  const std::vector<bool> layers = {true, true};
  const kit::Result<kit::ColourPicture> sheet =
      kit::drawAsepriteSheet(read_, frames, layers, kit::SheetLayout::Across, 16, std::int64_t{1} << 26);
  ASSERT_TRUE(sheet) << sheet.reason();
  ASSERT_EQ(sheet->width, 16 * 400);
  for (int f = 0; f < 400; f += 57) {
    const std::uint8_t* first = &sheet->pixels[static_cast<std::size_t>(f) * 16 * 4];
    EXPECT_EQ(Bytes(first, first + 4), Bytes({200, 0, 0, 255})) << f;
    const std::uint8_t* below = &sheet->pixels[(std::size_t{1} * sheet->width + static_cast<std::size_t>(f) * 16) * 4];
    EXPECT_EQ(below[3], 0) << f;
  }
}

// Opacities blend as the editor blends (values worked out by hand from its
// integer steps), hidden layers and hidden groups are left out, a cel partly
// outside the canvas is cut, and layers are chosen by name or path.
TEST(Aseprite, OpacityVisibilityAndCutting) {
  AseFile file;
  file.width = 3;
  file.height = 2;
  AseLayer group{"fx", 1};
  group.visible = false;
  AseLayer inGroup{"glow"};
  inGroup.childLevel = 1;
  AseLayer half{"half"};
  half.opacity = 128;
  AseLayer hidden{"guides"};
  hidden.visible = false;
  file.layers = {{"red"}, half, hidden, group, inGroup};
  file.frames = {{
      rawCel(0, 0, 0, 3, 2, solid(3, 2, {255, 0, 0, 255})),
      rawCel(1, -1, 1, 2, 2, solid(2, 2, {0, 0, 255, 255})),  // only (0,1) is on the canvas
      rawCel(2, 0, 0, 3, 2, solid(3, 2, {0, 255, 0, 255})),
      rawCel(4, 0, 0, 3, 2, solid(3, 2, {0, 255, 0, 255})),
  }};
  const kit::AsepriteFile ase = read(testkit::writeAseprite(file));
  const kit::Result<kit::ColourPicture> drawn = draw(ase, 0);
  ASSERT_TRUE(drawn) << drawn.reason();
  // Blue at opacity 128 over opaque red: alpha 128 + 255 - 128 = 255;
  // red 255 + (0 - 255) * 128 / 255 = 127, blue 0 + 255 * 128 / 255 = 128.
  EXPECT_EQ(Bytes(at(*drawn, 0, 1), at(*drawn, 0, 1) + 4), Bytes({127, 0, 128, 255}));
  EXPECT_EQ(Bytes(at(*drawn, 1, 1), at(*drawn, 1, 1) + 4), Bytes({255, 0, 0, 255}));
  EXPECT_EQ(Bytes(at(*drawn, 2, 0), at(*drawn, 2, 0) + 4), Bytes({255, 0, 0, 255}));

  // Named layers are drawn whether visible or not; a group brings its own.
  const kit::Result<kit::ColourPicture> guides = draw(ase, 0, {"guides"});
  ASSERT_TRUE(guides) << guides.reason();
  EXPECT_EQ(Bytes(at(*guides, 0, 0), at(*guides, 0, 0) + 4), Bytes({0, 255, 0, 255}));
  const kit::Result<kit::ColourPicture> fx = draw(ase, 0, {"fx"});
  ASSERT_TRUE(fx) << fx.reason();
  EXPECT_EQ(Bytes(at(*fx, 2, 1), at(*fx, 2, 1) + 4), Bytes({0, 255, 0, 255}));
  EXPECT_TRUE(draw(ase, 0, {"fx/glow"}));
  const kit::Result<kit::ColourPicture> unknown = draw(ase, 0, {"body"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.reason(), "no layer 'body' (the layers: red, half, guides, fx, fx/glow)");

  AseFile twice;
  twice.layers = {{"a", 1}, {"x"}, {"b", 1}, {"x"}};
  twice.layers[1].childLevel = 1;
  twice.layers[3].childLevel = 1;
  twice.frames = {{}};
  const kit::Result<kit::ColourPicture> ambiguous = draw(read(testkit::writeAseprite(twice)), 0, {"x"});
  ASSERT_FALSE(ambiguous);
  EXPECT_EQ(ambiguous.reason(), "the layer name 'x' is ambiguous: a/x, b/x; give its path");
}

TEST(Aseprite, TagsPlayInTheirDirection) {
  const struct {
    kit::TagDirection direction;
    std::vector<int> order;
  } cases[] = {
      {kit::TagDirection::Forward, {2, 3, 4, 5}},
      {kit::TagDirection::Reverse, {5, 4, 3, 2}},
      {kit::TagDirection::PingPong, {2, 3, 4, 5, 4, 3}},
      {kit::TagDirection::PingPongReverse, {5, 4, 3, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    kit::AsepriteTag tag;
    tag.from = 2;
    tag.to = 5;
    tag.direction = c.direction;
    EXPECT_EQ(kit::asepritePlayOrder(tag), c.order);
  }
  // Read from a file: name, range, direction, repeat; slices with a pivot.
  AseFile file;
  file.layers = {{"a"}};
  file.frames = {{}, {}, {}};
  file.durations = {50, 60, 70};
  file.tags = {{"walk", 0, 2, 2, 3}};
  file.slices = {{"hitbox", 0, 1, 2, 8, 9, true, 4, 5}};
  const kit::AsepriteFile ase = read(testkit::writeAseprite(file));
  ASSERT_EQ(ase.tags.size(), 1u);
  EXPECT_EQ(ase.tags[0].name, "walk");
  EXPECT_EQ(ase.tags[0].direction, kit::TagDirection::PingPong);
  EXPECT_EQ(ase.tags[0].repeat, 3);
  EXPECT_EQ(ase.frames[2].durationMs, 70);
  ASSERT_EQ(ase.slices.size(), 1u);
  ASSERT_EQ(ase.slices[0].keys.size(), 1u);
  EXPECT_EQ(ase.slices[0].keys[0].width, 8u);
  EXPECT_EQ(ase.slices[0].keys[0].pivotY, 5);
}

// Every file the kit cannot read or draw right is refused with its reason.
TEST(Aseprite, Refusals) {
  const auto base = [] {
    AseFile file;
    file.width = 2;
    file.height = 2;
    file.layers = {{"body"}};
    file.frames = {{rawCel(0, 0, 0, 2, 2, solid(2, 2, {1, 2, 3, 255}))}};
    return file;
  };
  AseFile screen = base();
  screen.layers[0].blendMode = 2;
  AseFile tilemap = base();
  tilemap.layers.push_back({"map", 2});
  AseFile indexedOpacity = base();
  indexedOpacity.depth = 8;
  indexedOpacity.frames = {{rawCel(0, 0, 0, 2, 2, {1, 1, 1, 1}, 100)}};
  AseFile lying = base();
  lying.frames[0][0].kind = AseCel::Compressed;
  lying.frames[0][0].claimedBytes = 20;
  AseFile shortCel = base();
  shortCel.frames[0][0].pixels.resize(10);
  AseFile badDepth = base();
  badDepth.depth = 24;
  AseFile linkForward = base();
  AseCel link;
  link.kind = AseCel::Linked;
  link.linkedFrame = 1;
  linkForward.frames = {{link}, {}};

  const Bytes good = testkit::writeAseprite(base());
  const struct {
    const char* what;
    Bytes bytes;
    const char* reason;  // of the read, or else of the drawing
  } cases[] = {
      {"another blend mode", testkit::writeAseprite(screen), "layer 'body' uses the blend mode screen; set it to normal or hide it"},
      {"a tilemap layer", testkit::writeAseprite(tilemap),
       "layer 'map' is a tilemap layer, which the kit does not draw; flatten it to an image layer or hide it"},
      {"opacity in an indexed file", testkit::writeAseprite(indexedOpacity),
       "frame 0, layer 'body': a cel opacity of 100 in an indexed file, whose pixels are palette indices; give it full "
       "opacity"},
      {"a compressed cel lying about its size", testkit::writeAseprite(lying),
       "frame 0, layer 'body': its compressed cel of 2 x 2 pixels does not inflate to 16 bytes (corrupt or lying about "
       "its size)"},
      {"a raw cel short of its pixels", testkit::writeAseprite(shortCel),
       "frame 0, layer 'body': a cel of 2 x 2 pixels holds 10 bytes, not 16"},
      {"a colour depth of 24", testkit::writeAseprite(badDepth),
       "a colour depth of 24 bits (the editor writes 32, 16 or 8)"},
      {"a link to a later frame", testkit::writeAseprite(linkForward),
       "frame 0, layer 'body': a cel linked to frame 1, which does not come before it"},
      {"a truncated file", Bytes(good.begin(), good.end() - 10), "frame 0: it claims"},
      {"a header alone", Bytes(good.begin(), good.begin() + 128), "frame 0: the file ends before it"},
  };
  for (const auto& c : cases) {
    kit::Result<kit::AsepriteFile> file = kit::readAseprite(c.bytes);
    std::string reason;
    if (!file) {
      reason = file.reason();
    } else {
      const kit::Result<kit::ColourPicture> drawn = draw(*file, 0);
      ASSERT_FALSE(drawn) << c.what;
      reason = drawn.reason();
    }
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.what << ": " << reason;
  }
}

// As a picture of the table: recognised by its magic numbers, its first frame
// taken with a note, and an RGBA file refused where palette indices are
// needed.
TEST(Aseprite, ReadAsOnePicture) {
  const Bytes file = testkit::readFile(fixture("asefile_indexed.aseprite"));
  const kit::PictureFormat* format = kit::pictureFormatOf(file);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->name, "Aseprite");
  const auto rows = format->indexedRows(file);
  ASSERT_TRUE(rows) << rows.reason();
  EXPECT_EQ((*rows)->width(), 64);
  ASSERT_EQ((*rows)->notes().size(), 1u);
  EXPECT_EQ((*rows)->notes()[0], "the first of its 4 frames is taken; the other 3 are left out");

  const Bytes rgbaFile = testkit::readFile(fixture("asefile_transparency.aseprite"));
  const auto refused = kit::pictureFormatOf(rgbaFile)->indexedRows(rgbaFile);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.reason(), "the Aseprite file is not indexed (set its colour mode to indexed, with at most 16 colours)");
}
