/*
 * Reads the pictures of the set and cuts them into units, the tiles that later stages colour and
 * place. For each asset, load() reads and checks the picture, works out the frame size and lists
 * the frames' places; cut() then appends one unit per tile, and chooseColours() decides whether an
 * indexed picture keeps its indices. Mirrored and animated units wanted by tile maps follow
 * directly after the asset's own, so each asset owns neighbouring ranges in one shared list.
 * Problems are thrown as Refusal and become a Failure at the end of loadSources().
 */
#include "set/sources.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <span>

#include "map/code_names.h"
#include "common/files.h"
#include "formats/colour_word.h"
#include "formats/neogeo_machine.h"
#include "picture/aseprite.h"
#include "picture/picture_file.h"

namespace kit {

namespace {

// Appends the asset's units frame by frame, in the order the layer's maps list tiles. An
// auto-animated asset gives the units of one frame only, each with a tile for every phase.
void cut(SourceAsset& a, std::vector<Unit>& units, std::size_t assetIndex) {
  const LayerRules& rules = *a.rules;
  const int phases = a.description->autoAnimation;
  const int across = a.width / rules.side, down = a.height / rules.side;
  a.firstUnit = units.size();
  // With auto-animation the places are phases of the same frame, not frames of their own.
  const std::size_t frames = phases != 0 ? 1 : a.places.size();
  for (std::size_t f = 0; f < frames; ++f) {
    for (int i = 0; i < across * down; ++i) {
      // For a frame of 2 by 3 tiles, i = 4 is column 1, row 1 with strips first, and column 0, row
      // 2 otherwise.
      const int column = rules.stripsFirst ? i / down : i % across;
      const int row = rules.stripsFirst ? i % down : i / across;
      Unit unit;
      unit.asset = assetIndex;
      for (int k = 0; k < std::max(phases, 1); ++k) {
        // load() has made sure that an auto-animation has exactly as many places as phases, so k
        // stays in range.
        const TileAt& place = a.places[phases ? static_cast<std::size_t>(k) : f];
        unit.tiles.push_back({place.x + column * rules.side, place.y + row * rules.side});
      }
      units.push_back(std::move(unit));
    }
  }
  // Covers only the units cut here. Mirrors and animations come later and have their own first
  // indices.
  a.unitCount = units.size() - a.firstUnit;
}

// The part of a picture's pixels that an asset uses, `area` of it, in a
// picture of `width` x `height` whose pixels beyond the area are `empty`.
template <typename Pixels>
Pixels cropped(const Pixels& pixels, std::int32_t pictureWidth, const PixelRect& area, std::int32_t width,
               std::int32_t height, typename Pixels::value_type empty) {
  // The area lands at the top left of the new picture. It must lie inside the old one and be no
  // larger than the new size; load() sees to both.
  Pixels out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), empty);
  for (std::int32_t y = 0; y < area.height; ++y) {
    const auto from = pixels.begin() + (static_cast<std::ptrdiff_t>(area.y + y) * pictureWidth + area.x);
    std::copy(from, from + area.width, out.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  return out;
}

// Adds the plural s: 1 gives "1 pixel", 3 gives "3 pixels".
std::string pixels(std::int64_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// A picture as the set holds it, taken row by row from its reader: an
// indexed picture's indices as they are, a true-colour picture's pixels as
// colour words, each channel rounded to 5 bits through a table of the 256
// values; the picture's own red, green, blue and alpha are never held whole.
class SourceRows : public PictureRows {
 public:
  // `key`: a colour that is transparent whatever its alpha.
  SourceRows(SourceAsset& asset, std::optional<ColourWord> key) : asset_(asset), key_(key ? key->bits : 0xFFFF) {}

  // Has to come before the first row(), which writes into the buffers sized here. An indexed
  // picture fills the picture's pixels, a true-colour one the asset's words.
  Status shape(const ColourPicture& shape) override {
    ColourPicture& p = asset_.picture;
    p = shape;
    width_ = static_cast<std::size_t>(shape.width);
    const std::size_t pixels = width_ * static_cast<std::size_t>(shape.height);
    if (p.indexed) {
      p.pixels.resize(pixels);
    } else {
      asset_.words.resize(pixels);
      firstColour_.assign(std::size_t{1} << 15, 0);  // a word's bit 15, the dark bit, is never set here
    }
    return {};
  }

  // Takes one byte a pixel for an indexed picture, four (red, green, blue, alpha) otherwise.
  void row(std::int32_t y, const std::uint8_t* pixels) override {
    const std::size_t at = static_cast<std::size_t>(y) * width_;
    if (asset_.picture.indexed) {
      std::copy_n(pixels, width_, asset_.picture.pixels.begin() + static_cast<std::ptrdiff_t>(at));
      return;
    }
    // Built once, on the first true-colour row, and shared by later pictures.
    static const std::array<std::uint8_t, 256> five = [] {
      std::array<std::uint8_t, 256> t{};
      for (int v = 0; v < 256; ++v) t[static_cast<std::size_t>(v)] = channel5Of(static_cast<std::uint8_t>(v));
      return t;
    }();
    std::uint16_t* words = asset_.words.data() + at;
    std::uint64_t transparent = 0, halfTransparent = 0;
    for (std::size_t x = 0; x < width_; ++x, pixels += 4) {
      const ColourWord word = colourWordOfChannels(five[pixels[0]], five[pixels[1]], five[pixels[2]]);
      const std::uint8_t alpha = pixels[3];
      // Without a key, key_ is 0xFFFF, which no word equals, so the alpha alone decides.
      const bool opaque = alpha >= 128 && word.bits != key_;
      words[x] = opaque ? word.bits : TransparentWord;
      transparent += !opaque;
      halfTransparent += alpha < 128 && alpha > 0;
      // The first colour of the picture that gave each word, to tell when
      // two different colours become one.
      const std::uint32_t rgb = 1u + (std::uint32_t{pixels[0]} << 16 | std::uint32_t{pixels[1]} << 8 | pixels[2]);
      // rgb carries 1 more than the colour, so black is kept as 1 and 0 can mean that no colour
      // gave this word yet. Comparing first keeps the call away from the common case of a repeated
      // colour.
      if (opaque && firstColour_[word.bits] != rgb) firstOrMerged(word.bits, rgb);
    }
    transparent_ += transparent;
    halfTransparent_ += halfTransparent;
  }

  // Keeps the first colour of a word and collects each different later one once. If A, B and C all
  // give one word, in that order, merged_ holds B and C, and the example stays A and B.
  void firstOrMerged(std::uint16_t word, std::uint32_t rgb) {
    std::uint32_t& first = firstColour_[word];
    if (first == 0) {
      first = rgb;
    } else if (merged_.insert(rgb).second && merged_.size() == 1) {
      // Takes the added 1 off again, so the example holds plain colours.
      example_ = {first - 1, rgb - 1, word};
    }
  }

  // What the user should know of the picture's colours, one line each.
  std::vector<std::string> notes(const std::string& picture) const {
    std::vector<std::string> out;
    // Indices are taken as they are, so there is no rounding or alpha to report.
    if (asset_.picture.indexed) return out;
    const std::string name = "'" + picture + "': ";
    if (halfTransparent_ > 0) {
      out.push_back(name + std::to_string(halfTransparent_) + " pixel" + (halfTransparent_ == 1 ? " has" : "s have") +
                    " an alpha from 1 to 127, and " + (halfTransparent_ == 1 ? "is" : "are") +
                    " drawn transparent (alpha 128 and above is opaque)");
    }
    if (!merged_.empty()) {
      const bool one = merged_.size() == 1;
      out.push_back(name + std::to_string(merged_.size()) +
                    (one ? " colour becomes the colour word" : " colours become colour words") +
                    " of another (5 bits a channel): " + hex(example_[0]) + " and " + hex(example_[1]) +
                    " are both 0x" + hex4(example_[2]));
    }
    // A palette of the artist's makes the colour of its entry 0 transparent.
    if (transparent_ == 0 && asset_.rules->layer == Layer::Sprite && asset_.description->palette.empty()) {
      out.push_back(name + "no pixel is transparent: every pixel of " + std::string(asset_.rules->name) + " '" +
                    asset_.description->name + "' is drawn (give the background an alpha of 0, or name its colour: transparent = \"#rrggbb\")");
    }
    return out;
  }

 private:
  static std::string hex(std::uint32_t rgb) {
    // Just fits "#RRGGBB" and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
    return text;
  }
  static std::string hex4(std::uint32_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(word));
    return text;
  }

  SourceAsset& asset_;
  std::size_t width_ = 0;
  std::uint16_t key_;  // 0xFFFF, which no colour word is, for none
  std::uint64_t transparent_ = 0, halfTransparent_ = 0;
  std::vector<std::uint32_t> firstColour_;  // by word; 0 for none yet
  std::set<std::uint32_t> merged_;  // the colours that became a word another colour had
  // The first colour, the one that merged with it, and the word they share. Meaningful only once
  // merged_ has an entry.
  std::array<std::uint32_t, 3> example_{};
};


// An Aseprite file as an asset's picture: the frames taken (every one, or a
// tag's) one below the other from the chosen layers, a frame the canvas
// unless the description cuts it; and for the code, every tag's animation
// (with `tags`) and every slice's bounds and pivot in each frame.
void readAsepriteAsset(const AssetDescription& given, const std::string& label, std::span<const std::uint8_t> bytes,
                       int side, SourceAsset& a, SourceRows& rows, std::int32_t& unitWidth, std::int32_t& unitHeight) {
  // Opens the refusals that concern the file's content, so that they name the asset and its
  // picture.
  const std::string named = label + ": picture '" + given.picture + "'";
  const Result<AsepriteFile> file = readAseprite(bytes);
  if (!file) throw Refusal{label + ": cannot read picture '" + given.picture + "': " + file.reason()};
  const Result<std::vector<bool>> layers = chooseAsepriteLayers(*file, given.layers);
  if (!layers) throw Refusal{named + ": layers: " + layers.reason()};
  std::vector<int> frames;
  if (!given.tag.empty()) {
    const auto tag = std::find_if(file->tags.begin(), file->tags.end(),
                                  [&](const AsepriteTag& t) { return t.name == given.tag; });
    // The refusal lists the tags the file does have, to make a misspelt one easy to spot.
    if (tag == file->tags.end()) {
      std::string names;
      for (const AsepriteTag& t : file->tags) names += (names.empty() ? "" : ", ") + t.name;
      throw Refusal{named + ": no tag '" + given.tag + "' (" + (names.empty() ? "it has none" : "its tags: " + names) +
                    ")"};
    }
    // A tag includes its last frame: from 2 to 4 takes frames 2, 3 and 4.
    for (int f = tag->from; f <= tag->to; ++f) frames.push_back(f);
  } else {
    for (int f = 0; f < static_cast<int>(file->frames.size()); ++f) frames.push_back(f);
  }
  // A canvas that is not a whole number of tiles is refused, or with `pad`
  // each frame filled out.
  const bool sized = unitWidth != 0 || unitHeight != 0;
  // Checked only when the frame is the whole canvas. Given frame sizes are checked by load() like
  // those of any other picture.
  if (!sized && !given.pad && (file->width % side != 0 || file->height % side != 0)) {
    throw Refusal{named + ": its canvas is " + std::to_string(file->width) + " x " + std::to_string(file->height) +
                  " pixels, not a whole number of " + std::to_string(side) + " x " + std::to_string(side) +
                  " tiles (pad = true fills each frame out with transparency)"};
  }
  // Frames as the canvas stand side by side, as the editor exports a strip;
  // a canvas cut into several frames stands below the one before, so that
  // its frames come before the next canvas's.
  Result<ColourPicture> sheet =
      drawAsepriteSheet(*file, frames, *layers, sized ? SheetLayout::Down : SheetLayout::Across, sized ? 1 : side);
  if (!sheet) throw Refusal{named + ": " + sheet.reason()};
  // The reader's interface wants the shape first and the pixels row by row, so the shape is passed
  // on with its pixels removed and the sheet keeps them for the loop below.
  ColourPicture shape = *sheet;
  shape.pixels.clear();
  if (Status taken = rows.shape(shape); !taken) throw Refusal{named + ": " + taken.reason()};
  const std::size_t rowBytes = static_cast<std::size_t>(sheet->width) * (sheet->indexed ? 1 : 4);
  for (std::int32_t y = 0; y < sheet->height; ++y) rows.row(y, sheet->pixels.data() + rowBytes * static_cast<std::size_t>(y));
  // The frames stand side by side, so the sheet's width divided by their number is one frame, with
  // any padding the sheet added. load() goes on with this size.
  if (!sized) {
    unitWidth = sheet->width / static_cast<std::int32_t>(frames.size());
    unitHeight = sheet->height;
  }
  // True when a frame of the map is one canvas of the file. Only then do the file's tags and
  // slices match the map's frames.
  const bool whole = !sized || (unitWidth == file->width && unitHeight == file->height);

  const auto data = [&](const std::string& key, std::vector<std::int64_t> numbers, bool list) {
    AssetData d;
    d.key = key;
    d.kind = list ? AssetData::Kind::Numbers : AssetData::Kind::Number;
    d.numbers = std::move(numbers);
    // The data carries the place of the asset's own description, as it has no line of its own
    // there.
    d.where = given.where;
    a.data.push_back(std::move(d));
  };
  if (given.tags) {
    if (!whole) {
      throw Refusal{named + ": tags takes the file's frames as they are; leave out the frame size, or take one tag"};
    }
    for (const AsepriteTag& tag : file->tags) {
      const std::string key = codeNameOf(tag.name);
      std::vector<std::int64_t> order, ms, ticks;
      for (const int f : asepritePlayOrder(tag)) {
        // These are frame numbers of the file, in playing order. The durations are gathered in the
        // same loop, so the three lists run in step.
        order.push_back(f);
        ms.push_back(file->frames[static_cast<std::size_t>(f)].durationMs);
        ticks.push_back(videoFramesOf(file->frames[static_cast<std::size_t>(f)].durationMs));
      }
      data(key + "_length", {static_cast<std::int64_t>(order.size())}, false);
      data(key + "_frames", std::move(order), true);
      data(key + "_ms", std::move(ms), true);
      data(key + "_ticks", std::move(ticks), true);
      data(key + "_repeat", {tag.repeat}, false);
    }
  }
  // Slices give one entry for each frame taken, which would not match the map once a canvas is cut
  // into several frames.
  if (!whole) return;
  for (const AsepriteSlice& slice : file->slices) {
    std::vector<std::int64_t> boxes, pivots;
    bool pivot = false;
    for (const int f : frames) {
      const AsepriteSliceKey* key = nullptr;
      // The last key that starts at or before the frame wins. With keys at frames 0 and 3, frames
      // 0 to 2 use the first and later ones the second.
      for (const AsepriteSliceKey& k : slice.keys) {
        if (k.frame <= static_cast<std::uint32_t>(f)) key = &k;
      }
      // Used for a frame before the slice's first key, so that the lists still have an entry for
      // every frame.
      const AsepriteSliceKey none;
      const AsepriteSliceKey& k = key ? *key : none;
      // Four numbers a frame in boxes and two in pivots, so frame n of those taken starts at 4n
      // and 2n.
      boxes.insert(boxes.end(), {k.x, k.y, static_cast<std::int64_t>(k.width), static_cast<std::int64_t>(k.height)});
      pivots.insert(pivots.end(), {k.pivotX, k.pivotY});
      pivot = pivot || k.hasPivot;
    }
    const std::string key = codeNameOf(slice.name);
    data(key + "_boxes", std::move(boxes), true);
    // Left out when no frame taken has a pivot.
    if (pivot) data(key + "_pivots", std::move(pivots), true);
  }
}

// Reads one picture and settles its frames: the part used, the frame size, how many fit and where
// they stand. The steps build on each other, since the size must be final before frames are
// counted, and the count before the pixels are cropped or filled out. Throws Refusal with the
// asset's label in front.
SourceAsset load(const SetDescription& d, const AssetDescription& given, std::optional<ColourWord> tilesetKey,
                 std::vector<std::string>& notes) {
  SourceAsset a;
  // Only a pointer is kept, so the description must outlive the loaded sources.
  a.description = &given;
  a.rules = &layerRules(given.layer);
  const LayerRules& rules = *a.rules;
  a.label = given.where + ": " + std::string(rules.name) + " '" + given.name + "'";
  // The asset's own transparent colour comes first, then the tileset's, then the one for the whole
  // set.
  SourceRows rows(a, given.transparent ? given.transparent : tilesetKey ? tilesetKey : d.paletteRules.transparent);
  const std::string path = inFolder(d, given.picture);
  const Result<Bytes> bytes = readRegularFile(path, PictureFileLimit);
  if (!bytes) throw Refusal{a.label + ": " + fileFailure("cannot read picture", path, bytes.failure()).text};
  std::int32_t unitWidth = given.unitWidth, unitHeight = given.unitHeight;
  // Decided by the file's content, not by its name.
  if (hasAsepriteSignature(*bytes)) {
    readAsepriteAsset(given, a.label, *bytes, rules.side, a, rows, unitWidth, unitHeight);
  } else {
    // These settings would have no effect on another kind of picture, so they are refused and not
    // silently ignored.
    if (!given.layers.empty() || !given.tag.empty() || given.tags) {
      throw Refusal{a.label + ": layers, tag and tags choose from an Aseprite file, and picture '" + given.picture +
                    "' is none"};
    }
    if (Status read = decodeColourPicture(path, *bytes, rows, notes); !read) throw Refusal{a.label + ": " + read.reason()};
  }
  for (std::string& note : rows.notes(given.picture)) notes.push_back(std::move(note));
  ColourPicture& p = a.picture;
  const std::string picture = "picture '" + given.picture + "' is " + std::to_string(p.width) + " x " +
                              std::to_string(p.height) + " pixels";
  // The part used: the rect, or the whole picture.
  const PixelRect area = given.rect.value_or(PixelRect{0, 0, p.width, p.height});
  // Added up in 64 bits, so a huge rect can't wrap round and pass.
  if (std::int64_t{area.x} + area.width > p.width || std::int64_t{area.y} + area.height > p.height) {
    throw Refusal{a.label + ": rect [" + std::to_string(area.x) + ", " + std::to_string(area.y) + ", " +
                  std::to_string(area.width) + ", " + std::to_string(area.height) + "] reaches past the " + picture};
  }
  // Places are counted from the corner of the area. The origin is what brings them back to the
  // picture's own coordinates for maps and messages.
  a.origin = {area.x, area.y};
  const int side = rules.side;
  const std::string unit(rules.unit), units(rules.units);
  // Without a given size, the area less its margin is one single frame.
  a.width = unitWidth ? unitWidth : area.width - given.marginX;
  a.height = unitHeight ? unitHeight : area.height - given.marginY;
  if (a.width <= 0 || a.height <= 0) throw Refusal{a.label + ": the margin leaves nothing of the " + picture};
  // With a side of 16, 20 becomes 32 and 32 stays 32.
  const auto roundUp = [side](std::int32_t v) { return (v + side - 1) / side * side; };
  // Comes before the multiple check, which a padded size therefore passes.
  if (given.pad) {
    a.width = roundUp(a.width);
    a.height = roundUp(a.height);
  }
  if (a.width % side != 0 || a.height % side != 0) {
    // Only a picture taken whole as one frame gets here: given sizes are
    // multiples of the tile side unless padded.
    std::string why;
    const auto side_ = [&](std::int32_t v, const char* name, const char* lines) {
      // Only the directions that don't fit are explained, so the message may name the width, the
      // height or both.
      if (v % side == 0) return;
      why += std::string(why.empty() ? "" : "; ") + "its " + name + ", " + std::to_string(v) + ", is not a multiple of " +
             std::to_string(side) + ": " + std::to_string(roundUp(v)) + " would hold it with " +
             pixels(roundUp(v) - v, lines);
    };
    side_(a.width, "width", "transparent column");
    side_(a.height, "height", "transparent row");
    throw Refusal{a.label + ": " + picture + ", taken whole as one " + unit + ": " + why +
                  " (pad = true adds them); or set " + std::string(unit) + "_width and " + std::string(unit) +
                  "_height, or rect"};
  }
  if (a.height > rules.mostUnitHeight) {
    throw Refusal{a.label + ": frames of " + std::to_string(a.height) +
                  " pixels are too tall: a sprite strip holds at most 32 tiles (512 pixels)"};
  }
  // How many frames fit across and down; what is left over is refused for a
  // plain sheet, filled out with `pad`, and left out (a margin at the far
  // side) where a rect, a margin or a spacing is given.
  const bool spaced = given.rect || given.marginX || given.marginY || given.spacingX || given.spacingY;
  std::string leftOver;
  // Counts the frames along one direction and collects a complaint about a remainder. It doesn't
  // throw, so that one refusal can report both directions.
  const auto fit = [&](std::int32_t extent, std::int32_t margin, std::int32_t size, std::int32_t spacing,
                       const char* lines, std::int32_t& count) {
    const std::int64_t available = std::int64_t{extent} - margin;
    // The first frame needs only its size, each further one its size and a spacing. For 100
    // pixels, size 32 and spacing 2 that is (100 - 32) / 34 + 1 = 3 frames, which use 96 + 4 = 100
    // pixels and leave none.
    count = available >= size ? static_cast<std::int32_t>((available - size) / (size + spacing) + 1) : 0;
    const std::int64_t used = count > 0 ? std::int64_t{count} * size + std::int64_t{count - 1} * spacing : 0;
    const std::int64_t left = available - used;
    if (left <= 0) return;
    if (given.pad) {
      // One more frame covers the remainder: 100 pixels at size 32 without spacing hold 3 frames
      // with 4 pixels left, so pad makes it 4. An area smaller than one frame becomes a single
      // frame this way.
      ++count;
      return;
    }
    // A count of 0 has its own refusal after both directions are done.
    if (spaced || count == 0) return;
    // The first letter of "column" or "row" tells which direction this call is for.
    leftOver += std::string(leftOver.empty() ? "" : "; ") + pixels(count, unit.c_str()) + " " +
                (lines[0] == 'c' ? "across" : "down") + (count == 1 ? " takes " : " take ") + pixels(used, "pixel") +
                ", and " + pixels(left, lines) + (left == 1 ? " is" : " are") + " left";
  };
  fit(area.width, given.marginX, a.width, given.spacingX, "column", a.across);
  fit(area.height, given.marginY, a.height, given.spacingY, "row", a.down);
  if (!leftOver.empty()) {
    throw Refusal{a.label + ": " + picture + ", not a whole number of " + std::to_string(a.width) + " x " +
                  std::to_string(a.height) + " " + units + ": " + leftOver +
                  "; set rect to leave them out, or pad = true to fill a last " + unit + " with transparency"};
  }
  if (a.across == 0 || a.down == 0) {
    throw Refusal{a.label + ": " + picture + ": no " + std::to_string(a.width) + " x " + std::to_string(a.height) +
                  " " + unit + " fits in it"};
  }
  for (std::int32_t fy = 0; fy < a.down; ++fy) {
    for (std::int32_t fx = 0; fx < a.across; ++fx) {
      // Row by row, which sets the order of frames and phases. A left margin of 1, width 16 and
      // spacing 2 put the columns at 1, 19 and 37.
      a.places.push_back({given.marginX + fx * (a.width + given.spacingX), given.marginY + fy * (a.height + given.spacingY)});
    }
  }
  // The pixels used, on their own, where they are a part of the picture or
  // need filling out: the frames' places are then the part's own.
  const std::int32_t width = std::max(area.width, a.places.back().x + a.width);
  const std::int32_t height = std::max(area.height, a.places.back().y + a.height);
  if (given.rect || width > p.width || height > p.height) {
    if (p.indexed) {
      // Index 0 is transparent, so the part filled out doesn't show.
      p.pixels = cropped(p.pixels, p.width, area, width, height, std::uint8_t{0});
    } else {
      a.words = cropped(a.words, p.width, area, width, height, TransparentWord);
    }
    // Changed only after cropping, which still needs the old width to step from row to row.
    p.width = width;
    p.height = height;
  }
  const int phases = given.autoAnimation;
  // The phases are taken from the places one by one, so a missing or an extra frame would not
  // match the animation.
  if (phases != 0 && a.across * a.down != phases) {
    throw Refusal{a.label + ": picture '" + given.picture + "' holds " + std::to_string(a.across * a.down) +
                  " frames; an auto-animation of " + std::to_string(phases) + " phases needs exactly " +
                  std::to_string(phases)};
  }
  return a;
}

// An indexed picture built by its colours: each pixel the colour word of its
// palette entry; index 0, the entries the file makes see-through (alpha
// under 128) and the colour key transparent.
void takeByColours(SourceAsset& a, std::optional<ColourWord> key) {
  // Works out the word of each of the 256 indices first, then translates the pixels through that
  // table.
  ColourPicture& p = a.picture;
  std::array<std::uint16_t, 256> words{};
  for (std::size_t i = 0; i < 256; ++i) {
    const ColourWord w = colourWordOf(p.palette[i][0], p.palette[i][1], p.palette[i][2]);
    // Index 0 is transparent whatever its colour. Only entry 0 is, not the first entry of every
    // bank, as banks no longer count here.
    words[i] = i == 0 || p.alpha[i] < 128 || (key && w == *key) ? TransparentWord : w.bits;
  }
  a.words.resize(p.pixels.size());
  for (std::size_t i = 0; i < p.pixels.size(); ++i) a.words[i] = words[p.pixels[i]];
  // From here on the picture counts as true-colour: the words replace the indices, which are
  // dropped.
  p.pixels = {};
  p.indexed = false;
}

// Decides how an indexed picture gets its colours. Indices keeps them as they are, Auto switches
// to colours only if some tile mixes banks and no palette is given, and any other setting always
// switches.
void chooseColours(SourceAsset& a, std::span<const Unit> units, std::optional<ColourWord> key,
                   std::vector<std::string>& notes) {
  const AssetDescription& given = *a.description;
  if (!a.picture.indexed || given.colours == IndexedColours::Indices) return;
  if (given.colours == IndexedColours::Auto) {
    // A given palette refers to the indices, so they must stay.
    if (!given.palette.empty()) return;
    std::optional<UnitBank> mixed;
    // One mixed unit settles it for the whole picture, and the first one found serves as the
    // example in the note.
    for (const Unit& unit : units) {
      if (UnitBank b = unitBank(a, unit); b.mixed) {
        mixed = b;
        break;
      }
    }
    if (!mixed) return;
    // Adds the origin, so the note gives the position in the picture as the user sees it, not in
    // the cropped part.
    const TileAt at{a.origin.x + mixed->at.x, a.origin.y + mixed->at.y};
    // A bank is 16 indices in a row: colours 18 and 35 belong to banks 1 and 2.
    notes.push_back(a.label + ": the tile at pixel (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") of '" +
                    given.picture + "' mixes palette banks " + std::to_string(mixed->colour / 16) + " and " +
                    std::to_string(mixed->other / 16) + " (colours " + std::to_string(mixed->colour) + " and " +
                    std::to_string(mixed->other) +
                    "), so the picture is built by its colours, index 0 transparent (colours = \"indices\" keeps "
                    "its banks)");
  }
  takeByColours(a, key);
}

}  // namespace

// Finds the palette bank of an indexed unit over all its tiles, phases included, and stops at the
// first pixel from a second bank. The bank stays negative when each pixel is transparent. The
// picture must still hold its indices.
UnitBank unitBank(const SourceAsset& a, const Unit& unit) {
  const ColourPicture& p = a.picture;
  const int side = a.rules->side;
  const std::size_t width = static_cast<std::size_t>(p.width);
  UnitBank out;
  for (const TileAt& at : unit.tiles) {
    for (int y = 0; y < side; ++y) {
      const std::uint8_t* row = &p.pixels[static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x)];
      for (int x = 0; x < side; ++x) {
        const int index = row[x];
        // The first index of each bank is transparent, so it belongs to none. The indices 0, 17,
        // 30, 33 give bank 1 from 17 and 30, and 33 makes the unit mixed, with colour 30 and other
        // 33.
        if (index % 16 == 0) continue;
        if (out.bank >= 0 && index / 16 != out.bank) {
          out.mixed = true;
          out.other = index;
          // The corner of the tile, not the pixel that differed.
          out.at = at;
          return out;
        }
        out.bank = index / 16;
        out.colour = index;
      }
    }
  }
  return out;
}

// An empty list to loop over for an asset without mirrors. Being a named object, it lets the loop
// below refer to either list without a copy.
const std::vector<std::pair<std::uint32_t, std::uint8_t>> NoMirrors;

// Loads the fix assets before the sprites, each layer in the description's order. An asset's index
// in the result can therefore differ from its index i in the description, and the extras go by i.
Result<Sources> loadSources(const SetDescription& d, const SourceExtras& extras) {
  Sources sources;
  try {
    for (const Layer layer : {Layer::Fix, Layer::Sprite}) {
      for (std::size_t i = 0; i < d.assets.size(); ++i) {
        const AssetDescription& given = d.assets[i];
        if (given.layer != layer) continue;
        const std::optional<ColourWord> key = i < extras.keys.size() ? extras.keys[i] : std::nullopt;
        sources.assets.push_back(load(d, given, key, sources.notes));
        SourceAsset& a = sources.assets.back();
        // The asset's index in the result, which each of its units carries.
        cut(a, sources.units, sources.assets.size() - 1);
        // Has to run before mirrors and animations are added, and sees only the asset's own units.
        // The key follows the same order of choice as in load().
        chooseColours(a, std::span(sources.units).subspan(a.firstUnit, a.unitCount),
                      given.transparent ? given.transparent : key ? key : d.paletteRules.transparent, sources.notes);
        // The mirrors a tile map needs, of entries the picture has.
        a.firstMirror = a.firstAnimated = sources.units.size();
        // Nothing to add for this asset: both ranges start at the end of the list and stay empty.
        if (i >= extras.mirrors.size() && i >= extras.animated.size()) continue;
        for (const auto& [entry, flips] : i < extras.mirrors.size() ? extras.mirrors[i] : NoMirrors) {
          // An entry past the picture's tiles is passed over. Only mirrors really added are noted
          // in a.mirrors, so its index m always matches unit firstMirror + m.
          if (entry >= a.unitCount) continue;
          // A copy and not a reference, since adding to the list may move its units.
          Unit mirror = sources.units[a.firstUnit + entry];
          mirror.mirror = flips;
          sources.units.push_back(std::move(mirror));
          a.mirrors.emplace_back(entry, flips);
        }
        // Set again, because the mirrors just added have moved the end of the list.
        a.firstAnimated = sources.units.size();
        if (i >= extras.animated.size()) continue;
        for (const std::vector<std::uint32_t>& entries : extras.animated[i]) {
          // One entry past the picture's tiles drops the whole animation, as a run with a missing
          // phase would be of no use.
          if (std::any_of(entries.begin(), entries.end(), [&](std::uint32_t e) { return e >= a.unitCount; })) continue;
          Unit phases;
          phases.asset = sources.assets.size() - 1;
          // Each entry gives its first tile as one phase, so the new unit has as many tiles as the
          // animation has entries.
          for (const std::uint32_t e : entries) phases.tiles.push_back(sources.units[a.firstUnit + e].tiles[0]);
          sources.units.push_back(std::move(phases));
          a.animated.push_back(entries);
        }
      }
    }
  } catch (const Refusal& refusal) {
    // The first refusal ends the loading, and nothing of the assets read before it is returned.
    return Failure{refusal.text};
  }
  return sources;
}

}  // namespace kit
