// Tiled's maps as the editor itself saved them (tests/fixtures/tiled/, made
// by scripts/make-tiled-fixtures.py), and maps written here to show each
// refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "common/base64.h"
#include "common/report.h"
#include "tilemap/tiled.h"

namespace {

// A cell holds a tile's id with the flip bits or'ed in, so 7 | H | V is tile 7 flipped both ways,
// and 0 is an empty cell.
constexpr std::uint32_t H = kit::TiledFlipX, V = kit::TiledFlipY;

std::string fixture(const std::string& name) {
  return (std::filesystem::path(KIT_FIXTURE_DIR) / "tiled" / name).string();
}

// Every encoding of the layer data, in XML and in JSON, gives the same map.
TEST(TiledMap, EveryEncodingGivesTheSameMap) {
  // Row by row, five cells wide and four high, so the cell at column x and row y has index y * 5 +
  // x.
  const std::vector<std::uint32_t> ground = {1,     2,     3,         4, 0,  //
                                             5 | H, 6 | V, 7 | H | V, 8, 9,  //
                                             10,    0,     0,         1, 2,  //
                                             3,     4,     5,         6, 7};
  std::vector<std::uint32_t> front(20, 0);
  // Index 7 is 1 * 5 + 2, column 2 of row 1; index 12 is the same column one row down.
  front[7] = 2;
  front[12] = 10 | H;
  // A build with no XML reader reads the maps all in JSON; the others name
  // the tileset in XML.
  std::vector<std::string> files = {"json.tmj", "csv-tsj.tmj"};
  if (kit::tiledXmlSupported()) {
    for (const char* f : {"csv.tmj", "csv.tmx", "xml.tmx", "base64.tmx", "zlib.tmx", "gzip.tmx"}) files.emplace_back(f);
    // Nested on purpose: both zstd maps need the XML reader as well, even the one whose map is
    // JSON.
    if (kit::tiledZstdSupported()) {
      for (const char* f : {"zstd.tmx", "zstd.tmj"}) files.emplace_back(f);
    }
  }
  for (const std::string& file : files) {
    const kit::Result<kit::TiledMap> map = kit::readTiledMap(fixture(file));
    // ASSERT ends the whole test at the first file that cannot be read, since everything below
    // dereferences the map.
    ASSERT_TRUE(map) << file << ": " << map.reason();
    EXPECT_EQ(map->width, 5) << file;
    EXPECT_EQ(map->height, 4) << file;
    EXPECT_EQ(map->tileWidth, 16) << file;
    ASSERT_EQ(map->tilesets.size(), 2u) << file;
    const kit::TiledTileset& tiles = map->tilesets[0];
    EXPECT_EQ(tiles.firstGid, 1u);
    EXPECT_EQ(tiles.name, "tiles");
    // Compared as paths, not strings, so that either kind of separator passes on Windows.
    EXPECT_EQ(std::filesystem::path(tiles.image), std::filesystem::path("source") / "tiles.png") << file;
    EXPECT_EQ(tiles.columns, 4);
    EXPECT_EQ(tiles.tileCount, 8);
    EXPECT_FALSE(tiles.transparent);
    const kit::TiledTileset& extra = map->tilesets[1];
    EXPECT_EQ(extra.firstGid, 9u);
    EXPECT_TRUE(extra.source.empty());
    EXPECT_EQ(extra.image, "source/extra.png");
    EXPECT_EQ(extra.transparent, (std::array<std::uint8_t, 3>{255, 0, 255})) << file;
    // The first tileset has 8 tiles from id 1, so it ends at 8 and the next begins at 9. Id 8
    // tests the last tile of one, id 10 the second of the other. The result is compared by
    // address, so it must point into the map itself.
    EXPECT_EQ(kit::tilesetOf(*map, 8), &tiles);
    EXPECT_EQ(kit::tilesetOf(*map, 10), &extra);

    ASSERT_EQ(map->layers.size(), 3u) << file;
    EXPECT_EQ(map->layers[0].name, "ground");
    EXPECT_EQ(map->layers[0].cells, ground) << file;
    EXPECT_EQ(map->layers[1].name, "deco/front");
    EXPECT_EQ(map->layers[1].cells, front) << file;
    const kit::TiledLayer& spawns = map->layers[2];
    // The kind is checked before the objects are read, since the layers before this one hold cells
    // instead.
    ASSERT_EQ(spawns.kind, kit::TiledLayer::Kind::Objects);
    ASSERT_EQ(spawns.objects.size(), 2u) << file;
    const kit::TiledObject& hero = spawns.objects[0];
    EXPECT_EQ(hero.name, "hero");
    EXPECT_EQ(hero.type, "player");
    EXPECT_EQ(hero.x, 16);
    EXPECT_EQ(hero.y, 32);
    EXPECT_FALSE(hero.tile);
    ASSERT_EQ(hero.properties.size(), 2u) << file;  // the float is not passed on
    EXPECT_EQ(hero.properties[0].name, "hp");
    EXPECT_FALSE(hero.properties[0].text);
    EXPECT_EQ(hero.properties[0].number, 3);
    EXPECT_EQ(hero.properties[1].name, "say");
    EXPECT_EQ(hero.properties[1].value, "hello");
    const kit::TiledObject& coin = spawns.objects[1];
    EXPECT_TRUE(coin.tile);
    EXPECT_EQ(coin.type, "item");
    // 48.4 has no exact binary form, so this comparison allows for rounding; the whole numbers
    // around it are compared exactly.
    EXPECT_DOUBLE_EQ(coin.x, 48.4);
    EXPECT_EQ(coin.y, 64);
  }
}

TEST(TiledMap, AnInfiniteMapIsLaidOutByItsChunks) {
  for (const char* file : {"infinite.tmj", "infinite.tmx"}) {
    // The JSON file comes first and is read in each build; only the XML one is skipped.
    if (std::string(file).ends_with(".tmx") && !kit::tiledXmlSupported()) continue;
    const kit::Result<kit::TiledMap> map = kit::readTiledMap(fixture(file));
    ASSERT_TRUE(map) << file << ": " << map.reason();
    EXPECT_TRUE(map->infinite);
    // The layer's origin is the leftmost and topmost corner of its chunks and may be negative.
    // Here it covers columns -16 to 15 and rows 0 to 31.
    const kit::TiledLayer& l = map->layers[0];
    EXPECT_EQ(l.x, -16) << file;
    EXPECT_EQ(l.y, 0);
    ASSERT_EQ(l.width, 32);
    ASSERT_EQ(l.height, 32);
    // Takes map coordinates and moves them by the layer's origin before finding the index. For
    // (-15, 1) that is 1 * 32 + 1 = 33, and for (5, 16) it is 16 * 32 + 21 = 533. It checks no
    // range, so callers stay inside the layer.
    const auto at = [&](int x, int y) { return l.cells[static_cast<std::size_t>((y - l.y) * l.width + (x - l.x))]; };
    EXPECT_EQ(at(-16, 0), 1u) << file;
    EXPECT_EQ(at(-15, 1), 2u | H);
    // The bottom right cell of the 16 x 16 block that starts at (-16, 0); the next line reads the
    // top left cell of the block diagonal to it. A chunk placed one cell off would fail here.
    EXPECT_EQ(at(-1, 15), 8u);
    EXPECT_EQ(at(0, 16), 3u);
    EXPECT_EQ(at(5, 16), 4u | V);
    EXPECT_EQ(at(0, 0), 0u);  // beyond every chunk
    std::size_t used = 0;
    // Each comparison adds 0 or 1. The total of 5 matches the five filled cells checked above, so
    // no chunk left a stray tile elsewhere.
    for (std::uint32_t c : l.cells) used += c != 0;
    EXPECT_EQ(used, 5u);
  }
}

std::string base64Of(const std::vector<std::uint8_t>& bytes) { return kit::base64Encoded(bytes); }

// Wraps one layer, or several joined by commas, in a complete 2 x 2 map without tilesets. The text
// is pasted in as it is, so a case can hold broken values on purpose.
std::string jsonMap(const std::string& layer, const std::string& orientation = "orthogonal") {
  return R"({"orientation":")" + orientation +
         R"(","width":2,"height":2,"tilewidth":16,"tileheight":16,"tilesets":[],"layers":[)" + layer + "]}";
}

kit::Result<kit::TiledMap> parse(const std::string& text) {
  // The parser gets a view of the text, which lives until the call returns. The size is passed
  // along, so the text may hold a NUL. The loader refuses each name it is asked for, so a map that
  // names an outside tileset must fail with the loader's own reason.
  return kit::parseTiledMap({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                            [](const std::string& name) -> kit::Result<kit::Bytes> {
                              return kit::Failure{"cannot read '" + name + "': not a file"};
                            });
}

TEST(TiledMap, RefusesWhatItCannotRead) {
  // A zlib stream that inflates to a megabyte, for a layer of four cells.
  std::vector<std::uint8_t> zeros(1 << 20, 0), packed(compressBound(zeros.size()));
  // Goes in as the room in the buffer and comes back as the bytes used, which is why the buffer is
  // cut to it afterwards. A megabyte is 262144 cells of four bytes, far more than the four the
  // layer declares.
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress(packed.data(), &packedSize, zeros.data(), zeros.size()), Z_OK);
  packed.resize(packedSize);
  // Leaves the JSON object open after the comma; each case adds its data and the closing brace.
  const std::string layer = R"({"type":"tilelayer","name":"g","width":2,"height":2,)";
  // Each case pairs a map with the start of its reason. Eight base64 characters decode to 6 bytes,
  // which hold only 1 whole cell of four bytes. The same characters are no zlib stream, so with
  // compression named they count as damaged. Chunks at columns -65536 and 65536 span 65536 + 65536
  // + 1 = 131073 cells, though each holds just one. A width of 65536 is still within range, but
  // 65536 x 65536 is too many cells.
  const struct {
    std::string text, reason;
  } cases[] = {
      {jsonMap(layer + R"("data":[1,2,3,4]})", "isometric"),
       "the map is isometric; only orthogonal maps fit the Neo Geo's grid of tiles"},
      {jsonMap(layer + R"("data":[1,2,3]})"), "layer 'g': its data holds 3 cells, the layer 4"},
      {jsonMap(layer + R"("data":[1,2,3,-4]})"), "layer 'g': data: holds what is not a tile id"},
      {jsonMap(layer + R"("encoding":"base64","data":"AAAAAAAA"})"), "layer 'g': its data holds 1 cells, the layer 4"},
      {jsonMap(layer + R"("encoding":"base64","data":"AA*A"})"), "layer 'g': its data is not base64"},
      {jsonMap(layer + R"("encoding":"base64","compression":"zlib","data":")" + base64Of(packed) + R"("})"),
       "layer 'g': its compressed data holds more cells than the layer"},
      {jsonMap(layer + R"("encoding":"base64","compression":"zlib","data":"AAAAAAAA"})"),
       "layer 'g': its compressed data is damaged"},
      {jsonMap(R"({"type":"tilelayer","name":"g","width":70000,"height":1,"data":[]})"),
       "layer 'g': width is 70000; it must be from 0 to 65536"},
      {jsonMap(R"({"type":"tilelayer","name":"g","width":65536,"height":65536,"data":[]})"),
       "layer 'g': more cells than the kit reads"},
      {jsonMap(R"({"type":"tilelayer","name":"g","chunks":[{"x":-65536,"y":0,"width":1,"height":1,"data":[1]},)"
               R"({"x":65536,"y":0,"width":1,"height":1,"data":[1]}]})"),
       "layer 'g': its chunks span 131073 x 1 cells, more than the kit reads"},
      {R"({"orientation":"orthogonal","width":2,"height":2,"tilewidth":16,"tileheight":16,"layers":[],)"
       R"("tilesets":[{"firstgid":1,"source":"gone.tsx"}]})",
       "tileset 'gone.tsx': cannot read 'gone.tsx': not a file"},
      {jsonMap(R"({"type":"tilelayer","name":"g","width":2,"height":4.3e106,"data":[]})"),
       "layer 'g': height: too large"},
      {jsonMap(R"({"type":"tilelayer","name":"g","width":18446744073709551615,"height":1,"data":[]})"),
       "layer 'g': width: too large"},
      {"{\"layers\": [", "not JSON ("},
      {"GIF89a", "not a Tiled map (.tmx in XML or .tmj in JSON)"},
  };
  for (const auto& c : cases) {
    const kit::Result<kit::TiledMap> map = parse(c.text);
    ASSERT_FALSE(map) << c.text.substr(0, 200);
    // Only the beginning is compared, so "not JSON (" passes whatever detail the parser adds after
    // it. The printed text is cut to 200 characters because the packed cases are long.
    EXPECT_EQ(map.reason().substr(0, c.reason.size()), c.reason) << c.text.substr(0, 200);
  }
  // zstd data (frames the zstd program wrote: 5 cells, the first 10 bytes
  // of 4 cells' frame, 3 cells), or a build that reads none saying what to do.
  const std::string zstd = R"("encoding":"base64","compression":"zstd","data":)";
  // Each data string brings its own quotes, since it is pasted after "data": as it stands.
  const std::pair<std::string, std::string> zstdCases[] = {
      {"\"KLUv/QRYRQAAEAAAAQAewAJBsvbo\"", "layer 'g': its compressed data holds more cells than the layer"},
      {"\"KLUv/QRYRQAAEA==\"", "layer 'g': its compressed data is damaged"},
      {"\"KLUv/QRYRQAAEAAAAQAbwAL6F3oY\"", "layer 'g': its compressed data holds fewer cells than the layer"},
      {"\"AAAA\"", "layer 'g': its compressed data is damaged"},
  };
  for (const auto& [data, reason] : zstdCases) {
    const kit::Result<kit::TiledMap> map = parse(jsonMap(layer + zstd + data + "}"));
    ASSERT_FALSE(map) << data;
    // Without zstd support all four cases expect the same advice, the damaged ones too, as the
    // compression is refused by its name. The comparison is of the full text here, not just its
    // beginning.
    EXPECT_EQ(map.reason(), kit::tiledZstdSupported()
                                ? reason
                                : "layer 'g': its data is compressed with zstd, which this build does not read; save "
                                  "the map with zlib, gzip or CSV in Tiled (Map Properties, Tile Layer Format)")
        << data;
  }
  // An XML map, where the build reads none, says what to do instead.
  const kit::Result<kit::TiledMap> xml = parse("<?xml version=\"1.0\"?><map orientation=\"hexagonal\"/>");
  ASSERT_FALSE(xml);
  // The map is hexagonal so that a build which does read XML has to refuse it as well; only the
  // reason differs.
  EXPECT_EQ(xml.reason(), kit::tiledXmlSupported()
                              ? "the map is hexagonal; only orthogonal maps fit the Neo Geo's grid of tiles"
                              : "this build reads no XML: save the map as JSON (.tmj) in Tiled");
}

// A map saved compressed with gzip (.tmx.gz, as Tiled's own examples are)
// reads as its text does; damaged or packed twice, it is refused.
TEST(TiledMap, AMapCompressedWithGzipIsItsText) {
  const std::string text = jsonMap(R"({"type":"tilelayer","name":"g","width":2,"height":2,"data":[1,2,3,4]})");
  const auto gzip = [](const std::vector<std::uint8_t>& plain) {
    z_stream z{};
    // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer in place of
    // its own.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream, so it comes after deflateInit2. The buffer must
    // hold the whole result, because deflate is called only once.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(plain.size())) + 32);
    // The cast is needed where zlib declares next_in without const; deflate only reads from it.
    z.next_in = const_cast<Bytef*>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END means that all input was taken and the trailer written. Any other result would
    // leave a cut stream and make the checks below meaningless.
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
  };
  const std::vector<std::uint8_t> packed = gzip(std::vector<std::uint8_t>(text.begin(), text.end()));
  // The map lists no tilesets, so this loader is there only to fill the parameter.
  const auto none = [](const std::string&) -> kit::Result<kit::Bytes> { return kit::Failure{"none"}; };
  const kit::Result<kit::TiledMap> map = kit::parseTiledMap(packed, none);
  ASSERT_TRUE(map) << map.reason();
  EXPECT_EQ(map->layers[0].cells, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  // The first half keeps the gzip header, so the data is still recognised as gzip, but the stream
  // ends early.
  const std::vector<std::uint8_t> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
  EXPECT_EQ(kit::parseTiledMap(cut, none).reason(), "a map compressed with gzip: its gzip compression is damaged");
  // Unpacking once gives gzip data again. The parser is expected to stop there and not unpack a
  // second time.
  EXPECT_EQ(kit::parseTiledMap(gzip(packed), none).reason(), "compressed twice with gzip");
}

// What a hostile file may hold beyond the editor's own: texts that are not
// UTF-8 (which the set's map and code cannot carry), a NUL in a file's name,
// a tileset that is some other file, and many layers of the most cells each
// packed into a small file.
TEST(TiledMap, RefusesHostileTexts) {
  // Unlike the loader in parse(), this one finds the file "passwd" and returns text that is no
  // tileset. The refusal must then come from the contents, and the expected reason quotes none of
  // them.
  const auto files = [](const std::string& name) -> kit::Result<kit::Bytes> {
    const std::string passwd = "root:x:0:0:root:/root:/bin/bash\n";
    if (name == "passwd") return kit::Bytes(passwd.begin(), passwd.end());
    return kit::Failure{"cannot read '" + name + "': not a file"};
  };
  const auto parseWith = [&](const std::string& text) {
    return kit::parseTiledMap({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, files);
  };
  // Leaves the object open after the comma; each case adds its own layers and tilesets and closes
  // it.
  const std::string top = R"({"orientation":"orthogonal","width":2,"height":2,"tilewidth":16,"tileheight":16,)";
  // A zlib stream of 4096 x 4096 empty cells: 16 KiB for 64 MiB.
  std::vector<std::uint8_t> zeros(std::size_t{4096} * 4096 * 4, 0), packed(compressBound(zeros.size()));
  // 4096 * 4096 cells of four bytes are 64 MiB; level 9 packs them as small as zlib can.
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress2(packed.data(), &packedSize, zeros.data(), zeros.size(), 9), Z_OK);
  packed.resize(packedSize);
  // One such layer holds 16777216 cells, exactly the limit for a whole map. The case below puts it
  // in twice, so the first one still fits and the second goes over.
  const std::string big = R"({"type":"tilelayer","name":"l","width":4096,"height":4096,"encoding":"base64",)"
                          R"("compression":"zlib","data":")" + base64Of(packed) + R"("})";
  struct Case {
    std::string text, reason;
  };
  std::vector<Case> cases = {
      {top + R"("layers":[],"tilesets":[{"firstgid":1,"source":"passwd"}]})",
       "tileset 'passwd': not a Tiled tileset (.tsx in XML or .tsj in JSON)"},
      {top + R"("layers":[],"tilesets":[{"firstgid":1,"name":"t","image":"a.png\u0000.gif","tilewidth":16,)"
             R"("tileheight":16,"imagewidth":16,"imageheight":16}]})",
       "tileset 1's picture holds a NUL character"},
      {top + R"("tilesets":[],"layers":[)" + big + "," + big + "]}",
       "layer 'l': its 16777216 cells make the map's layers hold more than 16777216 cells in all"},
  };
  // These cases need the XML reader; without it each of them would fail with the advice to save as
  // JSON.
  if (kit::tiledXmlSupported()) {
    const std::string xmlTop = "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"1\" height=\"1\" "
                               "tilewidth=\"16\" tileheight=\"16\">";
    // Three ways of not being UTF-8, one in each kind of text: a byte that never occurs in it, an
    // overlong form of a character that fits in one byte, and an encoded surrogate.
    const Case notUtf8[] = {
        {xmlTop + "<objectgroup name=\"o\"><object name=\"ab\xff\" x=\"0\" y=\"0\"/></objectgroup></map>",
         "layer 'o': object 1's name is not UTF-8 text"},
        {xmlTop + "<objectgroup name=\"o\"><object type=\"\xc0\xaf\" x=\"0\" y=\"0\"/></objectgroup></map>",
         "layer 'o': object 1's type is not UTF-8 text"},
        {xmlTop + "<objectgroup name=\"o\"><object x=\"0\" y=\"0\"><properties><property name=\"say\" "
                  "value=\"\xed\xa0\x80\"/></properties></object></objectgroup></map>",
         "layer 'o': object 1's property 'say' is not UTF-8 text"},
    };
    for (const Case& c : notUtf8) {
#ifdef _WIN32
      // Windows' XmlLite decodes the bytes itself, putting U+FFFD for what
      // is not UTF-8: the texts it gives are UTF-8.
      const kit::Result<kit::TiledMap> map = parseWith(c.text);
      // Here the map must be accepted, the opposite of what the other platforms expect.
      ASSERT_TRUE(map) << map.reason();
      for (const kit::TiledObject& o : map->layers.at(0).objects) {
        EXPECT_TRUE(kit::isUtf8(o.name) && kit::isUtf8(o.type)) << c.text;
        // The values are checked too, since the third case has its bad bytes in a property and not
        // in a name or type.
        for (const kit::TiledProperty& p : o.properties) EXPECT_TRUE(kit::isUtf8(p.value)) << c.text;
      }
#else
      // Elsewhere the case joins the table and is checked for its refusal by the loop at the end.
      cases.push_back(c);
#endif
    }
    // The same foreign file as in the first case, now named from an XML map, so both ways of
    // reading a tileset's source are covered. This one is added on each platform that reads XML.
    cases.push_back({xmlTop + "<tileset firstgid=\"1\" source=\"passwd\"/></map>",
                     "tileset 'passwd': not a Tiled tileset (.tsx in XML or .tsj in JSON)"});
  }
  for (const Case& c : cases) {
    const kit::Result<kit::TiledMap> map = parseWith(c.text);
    ASSERT_FALSE(map) << c.text.substr(0, 200);
    // ASSERT above has made sure that there is a reason to read. As in the earlier table, only its
    // beginning has to match.
    EXPECT_EQ(map.reason().substr(0, c.reason.size()), c.reason) << c.text.substr(0, 200);
  }
}

// Tiled 1.9 calls an object's type its class.
TEST(TiledMap, AnObjectsClassIsItsType) {
  // The object has "class" and no "type". Its gid belongs to no tileset, as the map has none, yet
  // the object must still count as a tile.
  const auto map = parse(jsonMap(R"({"type":"objectgroup","name":"o","objects":[{"name":"a","class":"enemy",)"
                                 R"("x":1.5,"y":2,"width":3,"height":4,"gid":5}]})"));
  ASSERT_TRUE(map) << map.reason();
  EXPECT_EQ(map->layers[0].objects[0].type, "enemy");
  EXPECT_TRUE(map->layers[0].objects[0].tile);
}

}  // namespace
