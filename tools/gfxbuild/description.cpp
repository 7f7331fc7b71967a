/*
 * Turns a graphics description in TOML into a Description, checking each value as it is read.
 * readDescription loads the file and passes its bytes to parseDescription, which runs describe;
 * the read functions each take one part of the TOML root and fill their share of the same
 * Description. The first mistake ends the work: it is thrown as a Refusal, mostly through Reader,
 * and parseDescription turns it into a Failure. The order in describe matters, because later steps
 * look things up in earlier ones: assets name palettes, tile maps name assets, and the ROM check
 * asks which layers have assets.
 */
#include "tools/gfxbuild/description.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>

#include <toml++/toml.h>

#include "map/code_names.h"
#include "common/files.h"
#include "common/number.h"
#include "formats/cd_sprite_tile.h"
#include "formats/neo_file.h"
#include "cartridge/host_sets.h"
#include "map/layers.h"
#include "map/rom_kinds.h"
#include "picture/picture_file.h"
#include "platform/platform.h"
#include "tools/gfxbuild/code.h"
#include "tools/gfxbuild/outputs.h"
#include "tools/gfxbuild/toml_guard.h"

namespace kit {

namespace {

// A mistake at a node of the description.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // Throws, so it never returns. The callers rely on that: after `if (list == nullptr)
  // refuse(...)` they dereference the pointer with no else branch. A version that returned would
  // turn those lines into null dereferences. The text comes out as place, key, reason, for example
  // "game.toml:4:6: sprite[1].name: missing".
  [[noreturn]] void refuse(const toml::node* node, const std::string& key, const std::string& why) const {
    throw Refusal{place(node) + ": " + key + ": " + why};
  }

  // "game.toml:4:6", or the file alone for a node of no place.
  std::string place(const toml::node* node) const {
    std::string at = file_;
    // A null node arises when the key is absent, and a node may also have no source position; both
    // leave the bare file name, so a message always has a place to begin with.
    if (node != nullptr && node->source().begin) {
      at += ":" + std::to_string(node->source().begin.line) + ":" + std::to_string(node->source().begin.column);
    }
    return at;
  }

  // The line alone, without the column that place() adds. It serves as the `where` of whole
  // assets, palettes, tile maps and the cartridge, which begin at a line and not at one value.
  std::string where(const toml::node& node) const {
    return file_ + ":" + std::to_string(node.source().begin.line);
  }

  // Refuses every key of `table` that is not among `known`.
  void onlyKeys(const toml::table& table, const std::string& path, const std::vector<const char*>& known) const {
    // Stops at the first unknown key. toml++ keeps a table sorted by key, so of two unknown keys
    // the one first by name is refused, not the one first in the file. The caller passes `path`
    // with its closing dot, such as "sprite[2].", since the key is appended to it directly.
    for (const auto& [key, value] : table) {
      bool found = false;
      for (const char* k : known) found = found || key.str() == k;
      if (!found) {
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        refuse(&value, path + key.str().data(), "unknown key (known here: " + list + ")");
      }
    }
  }

  // An absent optional key gives an empty text, while a key written with an empty text is refused.
  // So an empty result can only mean that the key was not given, and the callers test it with
  // empty() for just that.
  std::string text(const toml::table& table, const std::string& path, const char* key, bool required) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
      // There is no node to point at when the key is missing, so the message gives the place of
      // the table that should have held it.
      if (required) refuse(&table, path + key, "missing");
      return {};
    }
    const auto* value = node->as_string();
    if (value == nullptr || value->get().empty()) refuse(node, path + key, "must be a text that is not empty");
    // The system would cut a file name short at a NUL and write another file.
    if (value->get().find('\0') != std::string::npos) {
      refuse(node, path + key, "holds a NUL character (\\u0000), which no name may hold");
    }
    return value->get();
  }

  // Both bounds are inclusive. An absent key gives nullopt and leaves the default to the caller.
  // as_integer takes no floating-point value, so 3.0 is refused just as text is.
  std::optional<std::int64_t> whole(const toml::table& table, const std::string& path, const char* key,
                                    std::int64_t least, std::int64_t most) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    const auto* value = node->as_integer();
    if (value == nullptr || value->get() < least || value->get() > most) {
      refuse(node, path + key, "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    }
    return value->get();
  }

  // A side of a frame or cell: a multiple of the tile side, or with `pad`
  // any size, to be rounded up.
  // A list of `count` whole numbers from 0 to 65535, the first of `least` or more.
  std::optional<std::vector<std::int32_t>> numbers(const toml::table& table, const std::string& path, const char* key,
                                                   std::size_t count, const char* shape) const {
    // An absent key gives nullopt. With a key present the result holds exactly `count` numbers, so
    // callers index it without a check of their own.
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    const toml::array* list = node->as_array();
    std::vector<std::int32_t> out;
    if (list != nullptr && list->size() == count) {
      for (const toml::node& item : *list) {
        const auto* n = item.as_integer();
        // Leaving the loop early makes the list too short, so the single size test below refuses a
        // wrong type, a number out of range and a wrong count alike, with one message that shows
        // the shape wanted.
        if (n == nullptr || n->get() < 0 || n->get() > 65535) break;
        out.push_back(static_cast<std::int32_t>(n->get()));
      }
    }
    if (out.size() != count) refuse(node, path + key, std::string("must be ") + shape + ", whole numbers of pixels");
    return out;
  }

  // Without `pad` the side must be a multiple of `multiple`; with it, any size from 1 to 8192
  // passes. For a multiple of 16, 40 is refused without pad (40 % 16 is 8) and returned as 40 with
  // it: the rounding up is not done here. An explicit 0 is always refused, so a returned 0 can
  // only be the caller's `otherwise`.
  std::int32_t side(const toml::table& table, const std::string& path, const char* key, int multiple,
                    std::int32_t otherwise, bool pad) const {
    const std::optional<std::int64_t> value = whole(table, path, key, pad ? 1 : multiple, 8192);
    if (!value) return otherwise;
    if (!pad && *value % multiple != 0) {
      refuse(table.get(key), path + key, "must be a multiple of " + std::to_string(multiple) + ", not " +
                                             std::to_string(*value));
    }
    return static_cast<std::int32_t>(*value);
  }

 private:
  // The path as the caller gave it, used only as the start of messages.
  std::string file_;
};


// The `name` of a table: a name for code, none in `names` the same but for
// case (`things`: what two would be, "assets").
std::string codeName(const Reader& reader, const toml::table& t, const std::string& path, std::set<std::string>& names,
                     const std::string& things) {
  // The caller owns `names` and decides by it what must differ. Assets of both layers and tile
  // maps share one set, so a sprite "Hero" and a tile map "hero" collide, while palettes have a
  // set of their own.
  const std::string name = reader.text(t, path, "name", true);
  if (!isCodeName(name)) {
    reader.refuse(t.get("name"), path + "name", "must be a name for code: letters, digits and _, not beginning with a digit");
  }
  // The set holds the upper-case form and the function returns the name as written. insert reports
  // false when that form is already there, so the later of two equal names is the one refused.
  if (!names.insert(upperCase(name)).second) {
    reader.refuse(t.get("name"), path + "name", "'" + name + "' names two " + things + " (names ignore case)");
  }
  return name;
}

// "#rrggbb" (or without the '#') as a colour word, through the colour rule.
std::optional<ColourWord> colourOf(const std::string& text) {
  std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  // With exactly six hexadecimal digits assured here, stoul below can neither throw nor overflow,
  // and a sign or a space that it would accept has been turned away.
  if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  // The casts keep the low byte of each shift: "#f8d8b0" gives 0xF8D8B0, so red is 0xF8, green is
  // the low byte of 0xF8D8, which is 0xD8, and blue is 0xB0.
  const unsigned long rgb = std::stoul(digits, nullptr, 16);
  return colourWordOf(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb));
}

// Used for the `transparent` key of an asset and of [palettes]. nullopt means that the key was not
// given; a text that is no colour is refused here, so a caller need not tell the two apart.
std::optional<ColourWord> colourKey(const Reader& reader, const toml::table& t, const std::string& path) {
  const std::string text = reader.text(t, path, "transparent", false);
  if (text.empty()) return std::nullopt;
  const std::optional<ColourWord> word = colourOf(text);
  if (!word) reader.refuse(t.get("transparent"), path + "transparent", "must be a colour \"#rrggbb\", not \"" + text + "\"");
  return word;
}

// How the description names each layer's assets and their keys.
struct AssetKeys {
  // Selects the LayerRules that readAsset applies: the tile side, the number of tiles, the
  // greatest height and whether tiles may be flipped.
  Layer layer;
  const char* table;  // [[sprite]], [[fix]]
  const char* width;  // of a frame or a cell
  const char* height;
  std::int32_t defaultSide;  // 0: the whole picture
  std::vector<const char*> known;
};

// The `known` lists decide what a layer may ask for. The fix row leaves out dedupe, autoanim,
// tile_order and tags, so onlyKeys refuses them there, and readAsset can read those keys for both
// layers and simply find nothing for a fix asset. The order of the rows is also the order of
// building the list: sprites come before fix assets, wherever the file has them.
const AssetKeys AssetTable[2] = {
    {Layer::Sprite, "sprite", "frame_width", "frame_height", 0,
     {"name", "picture", "frame_width", "frame_height", "rect", "margin", "spacing", "pad", "dedupe", "autoanim",
      "first_tile", "tile_order", "data", "layers", "tag", "tags", "palette", "palette_group", "transparent", "colours", "kind"}},
    {Layer::Fix, "fix", "cell_width", "cell_height", 8,
     {"name", "picture", "cell_width", "cell_height", "rect", "margin", "spacing", "pad", "first_tile", "data",
      "layers", "tag", "palette", "palette_group", "transparent", "colours", "kind"}},
};

// "auto", a number of bytes, or a number with K or M.
std::optional<std::uint64_t> imageSize(const Reader& reader, const toml::table& output) {
  const toml::node* node = output.get("sprite_image_size");
  const std::string key = "output.sprite_image_size";
  if (node == nullptr) return std::nullopt;
  // Three forms lead here: a TOML integer, a text with an optional unit, and "auto" or no key,
  // which both return nullopt. A size of either written form goes through the same range test at
  // the end.
  std::uint64_t bytes = 0;
  if (const auto* number = node->as_integer()) {
    if (number->get() <= 0) reader.refuse(node, key, "must be \"auto\" or a size in bytes");
    bytes = static_cast<std::uint64_t>(number->get());
  } else if (const auto* text = node->as_string()) {
    const std::string& t = text->get();
    if (t == "auto") return std::nullopt;
    std::uint64_t unit = 1;
    std::string digits = t;
    // K is 1024 and M is 1048576, in capitals only. "2M" leaves the digits "2" and gives 2097152;
    // a lone "M" leaves no digits and is refused below.
    if (!t.empty() && (t.back() == 'K' || t.back() == 'M')) {
      unit = t.back() == 'K' ? 1024 : 1048576;
      digits.pop_back();
    }
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
      reader.refuse(node, key, "must be \"auto\" or a size in bytes, such as 2097152 or \"2M\", not \"" + t + "\"");
    }
    bytes = std::stoull(digits) * unit;
  } else {
    reader.refuse(node, key, "must be \"auto\" or a size in bytes");
  }
  // A power of two has one bit set, so clearing its lowest set bit with bytes & (bytes - 1) leaves
  // 0. 2M passes; 3M is 0x300000, and 0x300000 & 0x2FFFFF leaves 0x200000, so it is refused. The
  // range test comes first, which also keeps out 0, for which the bit test would pass.
  if (bytes < MinimumImageBytes || bytes > MaximumImageBytes || (bytes & (bytes - 1)) != 0) {
    reader.refuse(node, key, "must be a power of two from 1M (1048576) to 64M, not " + std::to_string(bytes));
  }
  return bytes;
}


// Every key of [output]: each output's, then the two that say how.
void readOutputs(const Reader& reader, const toml::table& root, Description& d) {
  const toml::table* output = root["output"].as_table();
  // This refusal is what lets describe use root["output"].as_table() later without a null test. It
  // covers both a missing key and one that is not a table.
  if (output == nullptr) reader.refuse(root.get("output"), "output", "missing: the [output] table names the files");
  std::vector<const char*> known;
  // Owns the characters that `known` points to. The list is filled completely before the first
  // c_str() is taken: adding a string later could move the others and leave those pointers
  // dangling.
  std::vector<std::string> keys;
  for (const OutputRow& row : OutputTable) {
    if (row.inOutput) keys.emplace_back(row.key);
  }
  for (const std::string& key : keys) known.push_back(key.c_str());
  known.push_back("asm_syntax");
  known.push_back("sprite_image_size");
  known.push_back("spr_split");
  known.push_back("host");
  reader.onlyKeys(*output, "output.", known);
  for (const OutputRow& row : OutputTable) {
    const std::string key(row.key);
    // Rows outside [output] belong to keys of other tables, such as the `words` file of a tile
    // map, and are not looked up here.
    if (!row.inOutput) continue;
    const std::string name = reader.text(*output, "output.", key.c_str(), row.required);
    // Only outputs that were named get an entry, with the place kept for messages written after
    // the TOML tree is gone. An output not named has no entry at all, and Description::output
    // answers for it with an empty name.
    if (!name.empty()) d.outputs[key] = {name, reader.place(output->get(key))};
    // A name that ends in a separator names a folder.
    if (!row.folder && !name.empty() && (name.back() == '/' || name.back() == '\\')) {
      reader.refuse(output->get(key), "output." + key, "'" + name + "' names a folder, not a file");
    }
  }
  const std::string syntax = reader.text(*output, "output.", "asm_syntax", false);
  // "gnu" and no key both leave asmSyntax as Description starts it, so a change of that starting
  // value would change what "gnu" means here.
  if (syntax == "motorola") {
    d.asmSyntax = AsmSyntax::Motorola;
  } else if (!syntax.empty() && syntax != "gnu") {
    reader.refuse(output->get("asm_syntax"), "output.asm_syntax", "must be \"gnu\" or \"motorola\"");
  }
  d.set.spriteImageBytes = imageSize(reader, *output);
  if (const toml::node* split = output->get("spr_split")) {
    if (!split->is_boolean()) reader.refuse(split, "output.spr_split", "must be true or false");
    d.set.splitCdSprites = split->as_boolean()->get();
  }
  // Copies of two names that are in d.outputs already, put where the building code finds them;
  // they must follow the loop above, which fills the outputs.
  d.set.palettes = d.output("palettes");
  d.set.map = d.output("map");
  d.set.host = reader.text(*output, "output.", "host", false);
  if (!d.set.host.empty() && hostSetNamed(d.set.host) == nullptr) {
    reader.refuse(output->get("host"), "output.host",
                  "'" + d.set.host + "' is not a MAME set the kit knows (" + hostSetNames() + ")");
  }
}

// The ROMs named: a kind whose files are all named is written, one named in
// part is refused, and each layer with assets needs a kind of ROM for it.
void requireRoms(const Reader& reader, const toml::table& output, Description& d) {
  // Asks the assets already read, so requireRoms must run after the asset loop in describe; before
  // it, no layer would count as used and no missing ROM would be noticed.
  const auto used = [&](Layer layer) {
    return std::any_of(d.set.assets.begin(), d.set.assets.end(),
                       [&](const AssetDescription& a) { return a.layer == layer; });
  };
  for (const RomKind& kind : RomKinds) {
    // Gathers the files of one kind of ROM in the order of OutputTable, unnamed ones included as
    // empty names, so that the count in the message below is the full number of files the kind
    // has. `first` supplies the text of what is needed, and `missing` keeps only the first key
    // without a name.
    RomOutput rom{&kind, {}};
    const OutputRow* first = nullptr;
    std::string missing;
    for (std::size_t i = 0; i < std::size(OutputTable); ++i) {
      if (OutputTable[i].rom != kind.name) continue;
      if (first == nullptr) first = &OutputTable[i];
      const std::string& name = d.output(OutputTable[i].key);
      if (name.empty() && missing.empty()) missing = std::string(OutputTable[i].key);
      rom.files.push_back(name);
    }
    const bool named = std::any_of(rom.files.begin(), rom.files.end(), [](const std::string& f) { return !f.empty(); });
    // Three outcomes: all files named, and the kind is written; some named, and the first one
    // missing is refused; none named, and the kind is passed over in silence, to be judged by the
    // layer loop below.
    if (missing.empty()) {
      d.set.roms.push_back(std::move(rom));
    } else if (named) {
      // The same gap is explained in two ways. If a layer in use needs the ROM, the message gives
      // the table's own account of the need; if not, it says that a set of, say, 2 files must be
      // named whole.
      reader.refuse(&output, "output." + missing,
                    "missing: " + (used(kind.layer) ? std::string(first->need)
                                                    : "a " + std::string(kind.whole) + " is " +
                                                          std::to_string(rom.files.size()) + " files; name each"));
    }
  }
  // One complete kind of ROM is enough for a layer: the loop asks for none in particular and skips
  // a layer that has no assets.
  for (const LayerRules& rules : LayerTable) {
    if (!used(rules.layer)) continue;
    if (std::any_of(d.set.roms.begin(), d.set.roms.end(), [&](const RomOutput& r) { return r.kind->layer == rules.layer; })) {
      continue;
    }
    // refuse throws, so this names only the first row of the table that would serve the layer, as
    // one way to satisfy it.
    for (const OutputRow& row : OutputTable) {
      if (!row.rom.empty() && romKindNamed(row.rom)->layer == rules.layer) {
        reader.refuse(&output, "output." + std::string(row.key), "missing: " + std::string(row.need));
      }
    }
  }
}

// The files on a Neo Geo CD's disc have names of 8.3 characters.
void requireShortNames(const Reader& reader, const toml::table& output, const Description& d) {
  // Only the last part of the path is measured, since the folder exists on the computer and not on
  // the disc. A key without a name is not an error here; whether it is needed was settled by
  // requireRoms.
  for (const char* key : {"spr", "fix"}) {
    const std::string& name = d.output(key);
    if (name.empty()) continue;
    const std::string file = nameOf(pathOf(name).filename());
    // When the sprites are split, the files written have the part's number in their names, so the
    // name tested is that of part 0 and not the one in the description. A name that fits alone can
    // become too long this way.
    const bool numbered = std::string(key) == "spr" && d.set.splitCdSprites;
    const std::string shown = numbered ? partName(file, 0) : file;
    if (!fitsDiscName(shown)) {
      reader.refuse(output.get(key), std::string("output.") + key,
                    "'" + shown + "': a file of the Neo Geo CD's disc has a name of at most 8 characters and an "
                    "extension of at most 3 (8.3)" + (numbered ? ", its part's number among them" : ""));
    }
  }
}

// An asset's data for the game's code: whole numbers (of 32 bits), lists of
// them and texts, in the order the description gives them.
std::vector<AssetData> readData(const Reader& reader, const toml::table& asset, const std::string& path) {
  std::vector<AssetData> data;
  const toml::node* node = asset.get("data");
  if (node == nullptr) return data;
  const toml::table* table = node->as_table();
  if (table == nullptr) reader.refuse(node, path + "data", "must be a table: data = { speed = 3, ticks = [5, 10] }");
  std::vector<std::pair<std::string, const toml::node*>> entries;
  for (const auto& [key, value] : *table) entries.emplace_back(std::string(key.str()), &value);
  // toml++ iterates a table by key and not as written: { speed = 3, hp = 5 } would come out with
  // hp first. Sorting by the values' line, then column, brings speed back to the front, so that
  // the order in the generated data is the author's.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const auto& pa = a.second->source().begin;
    const auto& pb = b.second->source().begin;
    return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
  });
  // Keeps each number within 32 signed bits, -2147483648 to 2147483647. For an item of a list the
  // key carries its position counted from 1, so the second of `ticks` is reported as
  // "sprite[1].data.ticks[2]".
  const auto number = [&](const toml::node& value, const std::string& key) -> std::int64_t {
    const auto* n = value.as_integer();
    if (n == nullptr || n->get() < INT32_MIN || n->get() > INT32_MAX) {
      reader.refuse(&value, key, "must be a whole number from " + std::to_string(INT32_MIN) + " to " +
                                     std::to_string(INT32_MAX));
    }
    return n->get();
  };
  for (const auto& [key, value] : entries) {
    const std::string at = path + "data." + key;
    if (!isCodeName(key)) reader.refuse(value, at, "a key of data must be a name for code (letters, digits and _)");
    AssetData d;
    d.key = key;
    d.where = reader.place(value);
    // Taken straight from the node and not through Reader::text, so an empty text is allowed as
    // data. A NUL is refused because the game's code would see the text end there.
    if (const auto* text = value->as_string()) {
      d.kind = AssetData::Kind::Text;
      d.text = text->get();
      if (d.text.find('\0') != std::string::npos) reader.refuse(value, at, "holds a NUL character, which ends a text in C");
    } else if (const auto* list = value->as_array()) {
      d.kind = AssetData::Kind::Numbers;
      if (list->empty()) reader.refuse(value, at, "an empty list gives the code nothing");
      for (std::size_t i = 0; i < list->size(); ++i) {
        d.numbers.push_back(number(*list->get(i), at + "[" + std::to_string(i + 1) + "]"));
      }
    } else if (value->is_integer()) {
      // A single number goes into the same list as a one-item array does, but its `kind` is left
      // as AssetData starts it; that is the difference between `speed = 3` and `speed = [3]`.
      d.numbers.push_back(number(*value, at));
    } else {
      reader.refuse(value, at, "must be a whole number, a list of whole numbers or a text");
    }
    data.push_back(std::move(d));
  }
  return data;
}

AssetDescription readAsset(const Reader& reader, const toml::table& t, const std::string& path, const AssetKeys& keys,
                           std::set<std::string>& names) {
  // Checks one [[sprite]] or [[fix]] table and returns its description. Nothing here opens the
  // picture, so what depends on its size, such as whether the rectangle lies inside it, cannot be
  // decided at this point. The palette's name is not looked up either; describe does so after the
  // call.
  const LayerRules& rules = layerRules(keys.layer);
  reader.onlyKeys(t, path, keys.known);
  AssetDescription a;
  a.layer = keys.layer;
  a.where = reader.where(t);
  a.name = codeName(reader, t, path, names, "assets");
  a.picture = reader.text(t, path, "picture", true);
  // Must come before the two sides are read, because side() needs it to choose between refusing an
  // uneven size and accepting it.
  if (const toml::node* pad = t.get("pad")) {
    if (!pad->is_boolean()) reader.refuse(pad, path + "pad", "must be true or false");
    a.pad = pad->as_boolean()->get();
  }
  a.unitWidth = reader.side(t, path, keys.width, rules.side, keys.defaultSide, a.pad);
  a.unitHeight = reader.side(t, path, keys.height, rules.side, keys.defaultSide, a.pad);
  if (const std::string colours = reader.text(t, path, "colours", false); !colours.empty()) {
    if (colours == "indices") {
      a.colours = IndexedColours::Indices;
    } else if (colours == "packed") {
      a.colours = IndexedColours::Packed;
    } else {
      reader.refuse(t.get("colours"), path + "colours",
                    "must be \"indices\" (each tile one bank of 16 of the picture's palette) or \"packed\" (by its "
                    "colours, as a true-colour picture), not \"" + colours + "\"");
    }
  }
  // A tileset: every tile one entry, for the tile maps.
  const std::string kind = reader.text(t, path, "kind", false);
  if (kind == "tiles") {
    a.tiles = true;
    if (t.get("autoanim") != nullptr) {
      reader.refuse(t.get("autoanim"), path + "autoanim",
                    "a tileset's tiles animate by the animations the Tiled editor gives them");
    }
    // An entry is a block of the hardware's tiles: of the size given, or of
    // the Tiled tileset's tiles.
    a.sizeGiven = t.get(keys.width) != nullptr || t.get(keys.height) != nullptr;
    // For frames a side of 0 stands for the whole picture, but a tileset's entry must be a block
    // of tiles, so 0 becomes one hardware tile. sizeGiven is recorded before this, from the keys
    // themselves, because afterwards a default and a given size look the same.
    if (a.unitWidth == 0) a.unitWidth = rules.side;
    if (a.unitHeight == 0) a.unitHeight = rules.side;
  } else if (!kind.empty() && kind != "frames") {
    reader.refuse(t.get("kind"), path + "kind", "must be \"frames\" (the default) or \"tiles\" (a tileset for tile maps)");
  }
  if (auto rect = reader.numbers(t, path, "rect", 4, "[x, y, width, height]")) {
    // Width and height are the third and fourth numbers; x and y may be 0.
    if ((*rect)[2] == 0 || (*rect)[3] == 0) reader.refuse(t.get("rect"), path + "rect", "has no pixel in it");
    a.rect = PixelRect{(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]};
  }
  if (auto margin = reader.numbers(t, path, "margin", 2, "[x, y]")) {
    a.marginX = (*margin)[0];
    a.marginY = (*margin)[1];
    // Tells a margin written as [0, 0] from one not written, which the numbers alone could not do;
    // spacingGiven below does the same for the spacing.
    a.marginGiven = true;
  }
  if (auto spacing = reader.numbers(t, path, "spacing", 2, "[x, y]")) {
    a.spacingX = (*spacing)[0];
    a.spacingY = (*spacing)[1];
    a.spacingGiven = true;
  }
  // side() allows up to 8192, so the layer's own limit is tested here. A height of 0, the whole
  // picture, passes, as the real height is not known until the picture is read.
  if (a.unitHeight > rules.mostUnitHeight) {
    reader.refuse(t.get(keys.height), path + keys.height,
                  "a sprite strip holds at most 32 tiles: at most 512 pixels, not " + std::to_string(a.unitHeight));
  }
  // The default follows the layer: tiles may be matched mirrored only where the hardware can flip
  // them. Writing "flips" keeps this default and sets nothing.
  a.dedupe = rules.flips ? Dedupe::Flips : Dedupe::Exact;
  const std::string dedupe = reader.text(t, path, "dedupe", false);
  if (dedupe == "none") {
    a.dedupe = Dedupe::None;
  } else if (dedupe == "exact") {
    a.dedupe = Dedupe::Exact;
  } else if (!dedupe.empty() && dedupe != "flips") {
    reader.refuse(t.get("dedupe"), path + "dedupe", "must be \"none\", \"exact\" or \"flips\"");
  }
  const std::optional<std::int64_t> phases = reader.whole(t, path, "autoanim", 0, 8);
  // whole() has already limited the value to 0 to 8, and this leaves 0, 4 and 8 of those. 0 is the
  // same as not giving the key, and it still allows a first_tile.
  if (phases && *phases != 0 && *phases != 4 && *phases != 8) {
    reader.refuse(t.get("autoanim"), path + "autoanim", "must be 0, 4 or 8");
  }
  a.autoAnimation = static_cast<int>(phases.value_or(0));
  // Stays unset when the key is absent, which is not the same as tile 0: given, it fixes where the
  // tiles go and permits tile_order. The greatest value is the layer's last tile, tileNumbers - 1.
  if (std::optional<std::int64_t> first = reader.whole(t, path, "first_tile", 0, rules.tileNumbers - 1)) {
    a.firstTile = static_cast<std::uint32_t>(*first);
    if (a.autoAnimation != 0) {
      reader.refuse(t.get("first_tile"), path + "first_tile",
                    "an auto-animation takes aligned runs of tiles wherever they are free; it has no first tile");
    }
  }
  a.data = readData(reader, t, path);
  // What to take from an Aseprite file.
  if (const toml::node* layers = t.get("layers")) {
    const toml::array* list = layers->as_array();
    if (list == nullptr || list->empty()) {
      reader.refuse(layers, path + "layers", "must be a list of layer names: layers = [\"body\", \"outline\"]");
    }
    for (const toml::node& layer : *list) {
      const auto* name = layer.as_string();
      if (name == nullptr || name->get().empty()) {
        reader.refuse(&layer, path + "layers", "must be a list of layer names: layers = [\"body\", \"outline\"]");
      }
      a.layers.push_back(name->get());
    }
  }
  a.tag = reader.text(t, path, "tag", false);
  if (const toml::node* tags = t.get("tags")) {
    if (!tags->is_boolean()) reader.refuse(tags, path + "tags", "must be true or false");
    a.tags = tags->as_boolean()->get();
    // Only tags = true conflicts with a tag; tags = false beside a tag changes nothing and is
    // accepted.
    if (a.tags && !a.tag.empty()) {
      reader.refuse(tags, path + "tags", "takes every tag as an animation; tag = \"" + a.tag + "\" takes one tag's frames: give one of the two");
    }
  }
  a.palette = reader.text(t, path, "palette", false);
  a.paletteGroup = reader.text(t, path, "palette_group", false);
  // Both keys say which colours the asset shares a palette with, so only one can hold. Each alone
  // is fine, and so is neither.
  if (!a.palette.empty() && !a.paletteGroup.empty()) {
    reader.refuse(t.get("palette_group"), path + "palette_group",
                  "an asset with a palette of its own shares it with no group: give palette or palette_group");
  }
  a.transparent = colourKey(reader, t, path);
  const std::string order = reader.text(t, path, "tile_order", false);
  if (order == "strips") {
    a.tileOrder = TileOrder::Strips;
  } else if (!order.empty() && order != "rows") {
    reader.refuse(t.get("tile_order"), path + "tile_order", "must be \"rows\" or \"strips\"");
  }
  // Tests the text and not the resulting order, so even the default "rows", when written out,
  // needs a first_tile.
  if (!order.empty() && !a.firstTile) {
    reader.refuse(t.get("tile_order"), path + "tile_order", "only an asset with a first_tile takes its tiles in order");
  }
  return a;
}

// Why the bytes are no text a description could be: another encoding of
// text, or a picture or other binary file given by mistake. Empty when they
// may be UTF-8 text.
std::string notText(std::string_view text) {
  // Past the end it gives 256, which no byte equals, so the comparisons below need no length test
  // and a file of one byte, or of none, matches no mark.
  const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 256u; };
  // UTF-32 must be tested before UTF-16: its little-endian mark FF FE 00 00 begins with the UTF-16
  // mark FF FE, and the other order would call it UTF-16.
  if ((at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) ||
      (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF)) {
    return "it is UTF-32 text; save it as UTF-8";
  }
  if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)) return "it is UTF-16 text; save it as UTF-8";
  // Text in UTF-16 without its mark has a zero byte beside every ASCII one.
  const std::size_t head = std::min<std::size_t>(text.size(), 512);
  std::size_t zeros = 0, controls = 0;
  for (std::size_t i = 0; i < head; ++i) {
    const unsigned c = at(i);
    zeros += c == 0;
    controls += c < 0x20 && c != '\t' && c != '\n' && c != '\r';
  }
  // Every control character must be a zero and zeros must make up at least a third of the head.
  // "[fix]" in UTF-16 is 10 bytes with 5 zeros: 5 * 3 is 15, not less than 10, so it is
  // recognised. One stray zero in 512 bytes gives 3 and falls through to the messages below.
  if (zeros > 0 && zeros * 3 >= head && controls == zeros) return "it is UTF-16 text; save it as UTF-8";
  // Bytes of 0x80 and above do not count as controls, so UTF-8 text passes. An empty file passes
  // too, and is refused later for its missing [output].
  if (controls == 0) return {};
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (const PictureFormat* format = pictureFormatOf(bytes)) {
    return "it is a " + std::string(format->name) + " picture, not a description (a text file in TOML)";
  }
  return "it is not text: a description is a text file in TOML";
}

// "0x200-0x25F", "$7B", "512": one tile or a range of them, inclusive.
std::optional<TileRange> tileRangeOf(const std::string& text, std::uint32_t tiles) {
  // The search starts at the second character, so a dash in front is never taken for the one
  // between two numbers. In "0x200-0x25F" the dash is at 5, and the halves read as 512 and 607: 96
  // tiles, both ends included. Without a dash the one number is both first and last.
  std::size_t dash = text.find('-', 1);
  const std::optional<std::int64_t> first = parseOffset(text.substr(0, dash));
  const std::optional<std::int64_t> last = dash == std::string::npos ? first : parseOffset(text.substr(dash + 1));
  // A backward range such as "9-3" is refused, not swapped, and the last tile must be below the
  // layer's count, which makes both casts to 32 bits lossless.
  if (!first || !last || *first < 0 || *last < *first || *last >= tiles) return std::nullopt;
  return TileRange{static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*last), text, {}};
}

// [reserve]: for each layer, ranges of tiles that automatic placement
// leaves free.
void readReserve(const Reader& reader, const toml::table& root, Description& d) {
  const toml::node* node = root.get("reserve");
  if (node == nullptr) return;
  const toml::table* table = node->as_table();
  if (table == nullptr) reader.refuse(node, "reserve", "must be a table: [reserve]");
  reader.onlyKeys(*table, "reserve.", {"sprite", "fix"});
  // Goes by layer and not by the file's order. Each range is added to the list at the layer's own
  // index in d.set.reserved; ranges that overlap or repeat are neither joined nor refused here.
  for (const LayerRules& rules : LayerTable) {
    const std::string key = rules.layer == Layer::Sprite ? "sprite" : "fix";
    const toml::node* list = table->get(key);
    if (list == nullptr) continue;
    const toml::array* ranges = list->as_array();
    if (ranges == nullptr) reader.refuse(list, "reserve." + key, "must be a list of ranges, such as [\"0x0-0x3F\"]");
    for (std::size_t i = 0; i < ranges->size(); ++i) {
      const toml::node* item = ranges->get(i);
      const std::string path = "reserve." + key + "[" + std::to_string(i + 1) + "]";
      const auto* text = item->as_string();
      std::optional<TileRange> range;
      if (text != nullptr) range = tileRangeOf(text->get(), rules.tileNumbers);
      if (!range) {
        reader.refuse(item, path,
                      "must be a tile or a range of " + std::string(rules.name) + " tiles from 0 to " +
                          std::to_string(rules.tileNumbers - 1) +
                          ", FIRST-LAST in decimal or in hex as 0x or $, such as \"0x200-0x25F\"");
      }
      // tileRangeOf knows only the text, so it leaves the place empty and it is filled in here,
      // before the copy into the list.
      range->where = reader.place(item);
      d.set.reserved[static_cast<std::size_t>(rules.layer)].push_back(*range);
    }
  }
}

// A list of texts that are not empty.
std::vector<std::string> texts(const Reader& reader, const toml::table& t, const std::string& path, const char* key,
                               const char* example) {
  // An absent key gives an empty list, but a list written as [] is refused, so empty means "not
  // given", as with Reader::text. `example` completes both messages with a line the user can copy.
  std::vector<std::string> out;
  const toml::node* node = t.get(key);
  if (node == nullptr) return out;
  const toml::array* list = node->as_array();
  if (list == nullptr || list->empty()) reader.refuse(node, path + key, std::string("must be a list: ") + example);
  for (const toml::node& item : *list) {
    const auto* text = item.as_string();
    if (text == nullptr || text->get().empty() || text->get().find('\0') != std::string::npos) {
      reader.refuse(&item, path + key, std::string("must be a list of texts: ") + example);
    }
    out.push_back(text->get());
  }
  return out;
}

// [[palette]]: the artist's palettes, and [palettes]: how the packer numbers.
void readPalettes(const Reader& reader, const toml::table& root, Description& d) {
  if (const toml::node* node = root.get("palettes")) {
    const toml::table* table = node->as_table();
    if (table == nullptr) reader.refuse(node, "palettes", "must be a table: [palettes]");
    reader.onlyKeys(*table, "palettes.", {"first", "max", "transparent"});
    PaletteRules& rules = d.set.paletteRules;
    // Without the key, or without the [palettes] table, numbering is left open: here the defaults
    // are first 0 and at most 256 palettes. Only each bound by itself is tested, not the two
    // together.
    rules.first = static_cast<std::uint32_t>(reader.whole(*table, "palettes.", "first", 0, 255).value_or(0));
    rules.most = static_cast<std::uint32_t>(reader.whole(*table, "palettes.", "max", 1, 256).value_or(256));
    rules.transparent = colourKey(reader, *table, "palettes.");
  }
  const toml::node* node = root.get("palette");
  if (node == nullptr) return;
  const toml::array* list = node->as_array();
  // The condition holds only for an array in which each item is a table, so as_table() in the loop
  // below cannot be null. The same test guards the assets and the tile maps. toml++ says no for an
  // empty array, which is therefore refused too.
  if (list == nullptr || !list->is_array_of_tables()) {
    reader.refuse(node, "palette", "must be a list of tables: write each as [[palette]]");
  }
  std::set<std::string> names;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const toml::table& t = *list->get(i)->as_table();
    const std::string path = "palette[" + std::to_string(i + 1) + "].";
    reader.onlyKeys(t, path, {"name", "file", "colours", "bank", "banks", "slot", "variants", "names"});
    PaletteDescription p;
    p.where = reader.where(t);
    p.name = codeName(reader, t, path, names, "palettes");
    p.file = reader.text(t, path, "file", false);
    if (const toml::node* colours = t.get("colours")) {
      const toml::array* entries = colours->as_array();
      // A palette has exactly one source. Both keys together are refused here and neither in the
      // else branch, so after this block either `file` is set or `colours` holds 1 to 16 entries.
      if (!p.file.empty()) reader.refuse(colours, path + "colours", "a palette has its colours from a file or listed: give file or colours");
      if (entries == nullptr || entries->empty() || entries->size() > 16) {
        reader.refuse(colours, path + "colours", "must be a list of 1 to 16 colours: [\"#000000\", \"#f8d8b0\"] (entry 0 is transparent)");
      }
      for (const toml::node& entry : *entries) {
        const auto* text = entry.as_string();
        // An item that is not text gives a null pointer and goes straight to nullopt, so wrong
        // types and wrong colours share one message.
        const std::optional<ColourWord> word = text ? colourOf(text->get()) : std::nullopt;
        if (!word) reader.refuse(&entry, path + "colours", "each colour is \"#rrggbb\"");
        p.colours.push_back(*word);
      }
    } else if (p.file.empty()) {
      reader.refuse(&t, path + "file", "missing: a palette has its colours from a file (file = \"art/hero.gpl\") or listed (colours = [...])");
    }
    if (auto bank = reader.whole(t, path, "bank", 0, 255)) {
      // Left unset when the key is absent, so bank 0 asked for can be told from no bank asked for;
      // the test for `banks` below depends on that.
      if (p.file.empty()) reader.refuse(t.get("bank"), path + "bank", "takes 16 colours of a palette file; the colours listed are one palette");
      p.bank = static_cast<std::uint32_t>(*bank);
    }
    if (const toml::node* banks = t.get("banks")) {
      if (!banks->is_boolean()) reader.refuse(banks, path + "banks", "must be true or false");
      p.banks = banks->as_boolean()->get();
      // One bank chosen and all banks taken as variants exclude each other, and listed colours are
      // a single palette with no banks. banks = false passes in any case.
      if (p.banks && (p.file.empty() || p.bank)) {
        reader.refuse(banks, path + "banks", "makes every bank of the file after the first a variant; it needs a file and no bank");
      }
    }
    if (auto slot = reader.whole(t, path, "slot", 0, 255)) p.slot = static_cast<std::uint32_t>(*slot);
    p.variants = texts(reader, t, path, "variants", "variants = [\"art/hero_p2.gpl\"]");
    p.variantNames = texts(reader, t, path, "names", "names = [\"p2\", \"hit\"]");
    for (const std::string& name : p.variantNames) {
      // Digits alone, such as "2", are accepted although they are no code name by themselves;
      // "2nd" is refused, as it begins with a digit and is not all digits.
      if (!isCodeName(name) && name.find_first_not_of("0123456789") != std::string::npos) {
        reader.refuse(t.get("names"), path + "names", "'" + name + "' is no name for code: letters, digits and _");
      }
    }
    // With `banks` the number of variants depends on the palette file, which is not read here, so
    // the count is compared only when the variants are listed. No names at all is always allowed.
    if (!p.banks && !p.variantNames.empty() && p.variantNames.size() != p.variants.size()) {
      reader.refuse(t.get("names"), path + "names", "names " + std::to_string(p.variantNames.size()) +
                                                         " variants, and there are " + std::to_string(p.variants.size()));
    }
    d.set.givenPalettes.push_back(std::move(p));
  }
}

// [[tilemap]]: levels drawn in the Tiled editor.
void readTileMaps(const Reader& reader, const toml::table& root, Description& d, std::set<std::string>& names) {
  // Needs d.set.assets complete, since the tilesets are looked up in it, and takes the same set of
  // names that the assets went into, so a map cannot have an asset's name.
  const toml::node* node = root.get("tilemap");
  if (node == nullptr) return;
  const toml::array* list = node->as_array();
  if (list == nullptr || !list->is_array_of_tables()) {
    reader.refuse(node, "tilemap", "must be a list of tables: write each as [[tilemap]]");
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const toml::table& t = *list->get(i)->as_table();
    const std::string path = "tilemap[" + std::to_string(i + 1) + "].";
    reader.onlyKeys(t, path, {"name", "file", "layer", "target", "order", "screens", "objects", "tilesets", "words"});
    TileMapDescription m;
    m.where = reader.where(t);
    m.name = codeName(reader, t, path, names, "assets or tile maps");
    m.file = reader.text(t, path, "file", true);
    m.layer = reader.text(t, path, "layer", true);
    const std::string target = reader.text(t, path, "target", true);
    if (target == "fix") {
      m.target = Layer::Fix;
    } else if (target != "sprites") {
      reader.refuse(t.get("target"), path + "target", "must be \"sprites\" (strips of 16x16 tiles) or \"fix\" (8x8 tiles)");
    }
    const std::string order = reader.text(t, path, "order", false);
    if (!order.empty()) {
      // Any order given for a sprite map is refused, even "columns". For a fix map "columns"
      // changes nothing and only "rows" sets the flag.
      if (m.target != Layer::Fix) reader.refuse(t.get("order"), path + "order", "a sprite map's words go strip by strip");
      if (order == "rows") {
        m.rows = true;
      } else if (order != "columns") {
        reader.refuse(t.get("order"), path + "order", "must be \"columns\" (the default, as the fix layer's memory) or \"rows\"");
      }
    }
    if (const toml::node* screens = t.get("screens")) {
      if (!screens->is_boolean()) reader.refuse(screens, path + "screens", "must be true or false");
      // The key itself is refused for a sprite map, so screens = false does not pass there either.
      if (m.target != Layer::Fix) reader.refuse(screens, path + "screens", "cuts a fix map into screens of " + std::to_string(FixScreenWidth) + " x " + std::to_string(FixScreenHeight));
      m.screens = screens->as_boolean()->get();
    }
    m.objects = reader.text(t, path, "objects", false);
    if (const toml::node* tilesets = t.get("tilesets")) {
      const toml::table* table = tilesets->as_table();
      if (table == nullptr) {
        reader.refuse(tilesets, path + "tilesets", "must be a table: tilesets = { \"country.tsx\" = \"country\" }");
      }
      for (const auto& [key, value] : *table) {
        const auto* asset = value.as_string();
        if (asset == nullptr) reader.refuse(&value, path + "tilesets." + std::string(key.str()), "must be an asset's name");
        // The match is exact, case included, although names may not differ by case alone: with an
        // asset "country", "Country" is not found. The asset must also have kind = "tiles"; an
        // asset of frames is refused with the same message.
        const auto found = std::find_if(d.set.assets.begin(), d.set.assets.end(),
                                        [&](const AssetDescription& a) { return a.name == asset->get(); });
        if (found == d.set.assets.end() || !found->tiles) {
          reader.refuse(&value, path + "tilesets." + std::string(key.str()),
                        "'" + asset->get() + "' is no tileset asset (kind = \"tiles\")");
        }
        m.tilesets.emplace_back(std::string(key.str()), asset->get());
      }
    }
    const std::string words = reader.text(t, path, "words", false);
    // One entry for each tile map, with empty texts where no `words` file is asked for;
    // Description::writes looks for one that is not empty. It must stay above the next line, which
    // moves `m` away and its name with it.
    d.tileMapFiles.push_back({m.name, words, words.empty() ? std::string() : reader.place(t.get("words"))});
    d.set.tileMaps.push_back(std::move(m));
  }
}

// [eyecatcher]: the system's startup animation kept working.
void readEyecatcher(const Reader& reader, const toml::table& root, Description& d) {
  const toml::node* node = root.get("eyecatcher");
  if (node == nullptr) return;
  const toml::table* table = node->as_table();
  if (table == nullptr) reader.refuse(node, "eyecatcher", "must be a table: [eyecatcher]");
  reader.onlyKeys(*table, "eyecatcher.", {"bank"});
  const std::optional<std::int64_t> bank = reader.whole(*table, "eyecatcher.", "bank", 0, 255);
  // The bank is the table's only key and has no default, so an empty [eyecatcher] is refused
  // instead of being taken for bank 0.
  if (!bank) reader.refuse(table, "eyecatcher.bank", "missing: the sprite bank of the logo, 0 to 255");
  d.set.eyecatcherBank = static_cast<std::uint32_t>(*bank);
}

// [cartridge]: what a cartridge of the set says of itself, and its program,
// sound program and security code's files.
void readCartridge(const Reader& reader, const toml::table& root, Description& d) {
  // Without the table the cartridge keeps the values it starts with. Inside it each key is
  // optional, since no text here is read as required.
  const toml::node* node = root.get("cartridge");
  if (node == nullptr) return;
  const toml::table* table = node->as_table();
  if (table == nullptr) reader.refuse(node, "cartridge", "must be a table: [cartridge]");
  reader.onlyKeys(*table, "cartridge.",
                  {"name", "maker", "year", "genre", "ngh", "program", "sound", "security_code"});
  CartridgeDescription& c = d.set.cartridge;
  c.where = reader.where(*table);
  const auto ascii = [&](const char* key, std::size_t most) {
    std::string text = reader.text(*table, "cartridge.", key, false);
    for (const char ch : text) {
      // Correct whether char is signed or not: a byte of 0x80 or more is negative and below 0x20
      // in the one case, and above 0x7E in the other. An accented letter is therefore refused, as
      // are tabs and line breaks.
      if (ch < 0x20 || ch > 0x7E) reader.refuse(table->get(key), std::string("cartridge.") + key, "must be plain ASCII");
    }
    if (text.size() > most) {
      reader.refuse(table->get(key), std::string("cartridge.") + key,
                    "at most " + std::to_string(most) + " characters, not " + std::to_string(text.size()));
    }
    return text;
  };
  c.name = ascii("name", 16);
  c.maker = ascii("maker", 16);
  c.year = static_cast<std::uint32_t>(reader.whole(*table, "cartridge.", "year", 0, 9999).value_or(0));
  const std::string genre = reader.text(*table, "cartridge.", "genre", false);
  if (!genre.empty()) {
    const auto found = std::find(NeoGenres.begin(), NeoGenres.end(), genre);
    // The position in NeoGenres is the number stored, so the order of that list is part of the
    // data's meaning. The comparison is exact, and without the key the number is left untouched.
    if (found == NeoGenres.end()) {
      std::string known;
      for (const char* g : NeoGenres) known += (known.empty() ? "" : ", ") + std::string(g);
      reader.refuse(table->get("genre"), "cartridge.genre", "'" + genre + "' is none of " + known);
    }
    c.genre = static_cast<std::uint32_t>(found - NeoGenres.begin());
  }
  // The NGH number is written in BCD: ngh = 0x0999 is number 999.
  if (const std::optional<std::int64_t> ngh = reader.whole(*table, "cartridge.", "ngh", 1, 0x9999)) {
    // Takes the number apart four bits at a time, lowest first. 0x0999 gives 9, 9, 9 and passes; a
    // plain 999 is 0x3E7, whose second digit is 14, and is refused. The loop ends because the
    // value is positive and at most 0x9999, which also fits the 16 bits it is stored in.
    for (std::int64_t digits = *ngh; digits != 0; digits >>= 4) {
      if ((digits & 15) > 9) {
        reader.refuse(table->get("ngh"), "cartridge.ngh", "must be written in BCD, its hexadecimal digits the "
                                                           "number's: ngh = 0x0999 for 999");
      }
    }
    c.ngh = static_cast<std::uint16_t>(*ngh);
  }
  c.program = reader.text(*table, "cartridge.", "program", false);
  c.sound = reader.text(*table, "cartridge.", "sound", false);
  c.securityCode = reader.text(*table, "cartridge.", "security_code", false);
}

Description describe(const std::string& file, std::string_view source) {
  const Reader reader(file);
  // Comes before the parser, which would report a picture or UTF-16 text as a syntax error at its
  // first bytes and not say what the file is. There is no line to give, so only the file is named.
  if (const std::string why = notText(source); !why.empty()) throw Refusal{file + ": " + why};
  // The mark of UTF-8 that many editors put first is no part of the text.
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  Result<toml::table> parsed = parseTomlGuarded(source, file);
  if (!parsed) throw Refusal{file + ":" + parsed.reason()};
  toml::table root = std::move(*parsed);
  Description d;
  d.set.file = file;
  reader.onlyKeys(root, "",
                  {"output", "sprite", "fix", "reserve", "eyecatcher", "palette", "palettes", "tilemap", "cartridge"});
  readOutputs(reader, root, d);
  // Before the assets, because an asset's `palette` is checked against the list this fills.
  readPalettes(reader, root, d);

  // One set for sprites, fix assets and tile maps alike; it is handed on to readTileMaps for that
  // reason.
  std::set<std::string> names;
  for (const AssetKeys& keys : AssetTable) {
    const toml::node* node = root.get(keys.table);
    if (node == nullptr) continue;
    const toml::array* list = node->as_array();
    if (list == nullptr || !list->is_array_of_tables()) {
      reader.refuse(node, keys.table, std::string("must be a list of tables: write each as [[") + keys.table + "]]");
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string path = std::string(keys.table) + "[" + std::to_string(i + 1) + "].";
      d.set.assets.push_back(readAsset(reader, *list->get(i)->as_table(), path, keys, names));
      const AssetDescription& a = d.set.assets.back();
      // Only the explicit `palette` is looked up, and by its exact spelling. palette_group is a
      // free label and needs no [[palette]] to match it.
      if (!a.palette.empty() &&
          std::none_of(d.set.givenPalettes.begin(), d.set.givenPalettes.end(),
                       [&](const PaletteDescription& p) { return p.name == a.palette; })) {
        reader.refuse(list->get(i)->as_table()->get("palette"), path + "palette",
                      "no [[palette]] is named '" + a.palette + "'");
      }
    }
  }
  // A description of palettes or tile maps alone is refused: there must be at least one asset.
  if (d.set.assets.empty()) reader.refuse(&root, "sprite", "no [[sprite]] or [[fix]] asset to build");
  readTileMaps(reader, root, d, names);
  // The TOML value is a table for certain here, since readOutputs has refused anything else. This
  // step also fills d.set.roms, from the assets and outputs read above.
  requireRoms(reader, *root["output"].as_table(), d);
  requireShortNames(reader, *root["output"].as_table(), d);
  readReserve(reader, root, d);
  readEyecatcher(reader, root, d);
  readCartridge(reader, root, d);
  // Last, because it compares the names that assets, data, palettes and the rest give in the
  // generated code, and so needs them read. It reports through a Status and not by throwing, which
  // is turned into a Refusal here to leave by the same way as the others.
  if (Status names = checkGeneratedNames(d); !names) throw Refusal{names.reason()};
  return d;
}

}  // namespace

// Where exceptions become results: a Refusal from any read function ends as a Failure with its
// text unchanged. Other exceptions, such as running out of memory, pass through. `file` need not
// exist on disk; it serves for messages and for the folder.
Result<Description> parseDescription(const std::string& file, std::string_view text) {
  try {
    Description d = describe(file, text);
    const std::filesystem::path folder = pathOf(file).parent_path();
    // "art/game.toml" gives "art", and a bare "game.toml" has no parent path and gives ".", so the
    // folder is never empty.
    d.set.folder = folder.empty() ? std::string(".") : nameOf(folder);
    return d;
  } catch (const Refusal& mistake) {
    return Failure{mistake.text};
  }
}

Result<Description> readDescription(const std::string& file) {
  // At most 16 MiB (16 << 20 = 16777216 bytes) are accepted, so that a large file given by mistake
  // does not go to the parser.
  const Result<Bytes> read = readRegularFile(file, std::uint64_t{16} << 20);
  if (!read) return fileFailure("cannot read description", file, read.failure());
  // The view shares the bytes held by `read`, with no copy; they live until this function returns,
  // which is after the parsing is done.
  return parseDescription(file, std::string_view(reinterpret_cast<const char*>(read->data()), read->size()));
}


// Returns a reference into `outputs`, or to one static empty text when the key has no entry, so
// the caller always has something to refer to. Asking does not add an entry, as operator[] would.
const std::string& Description::output(std::string_view key) const {
  static const std::string none;
  const auto found = outputs.find(key);
  return found == outputs.end() ? none : found->second.name;
}

// The place in the description where the output was named, as file, line and column, for messages
// about that file. Like output(), it is empty for an output that was not named.
const std::string& Description::outputPlace(std::string_view key) const {
  static const std::string none;
  const auto found = outputs.find(key);
  return found == outputs.end() ? none : found->second.place;
}

// A row of [output] is written when its key was given a name. A row outside it stands for the
// words files of the tile maps, and one map that asks for such a file is enough.
bool Description::writes(const OutputRow& row) const {
  if (row.inOutput) return !output(row.key).empty();
  return std::any_of(tileMapFiles.begin(), tileMapFiles.end(), [](const TileMapOutput& o) { return !o.words.empty(); });
}

}  // namespace kit
