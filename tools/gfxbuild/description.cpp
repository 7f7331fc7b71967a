#include "tools/gfxbuild/description.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <toml++/toml.h>

#include "common/files.h"
#include "platform/platform.h"

namespace kit {

namespace {

// A mistake at a node of the description.
struct Mistake {
  std::string text;
};

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void refuse(const toml::node* node, const std::string& key, const std::string& why) const {
    std::string at = file_;
    if (node != nullptr && node->source().begin) {
      at += ":" + std::to_string(node->source().begin.line) + ":" + std::to_string(node->source().begin.column);
    }
    throw Mistake{at + ": " + key + ": " + why};
  }

  std::string where(const toml::node& node) const {
    return file_ + ":" + std::to_string(node.source().begin.line);
  }

  // Refuses every key of `table` that is not among `known`.
  void onlyKeys(const toml::table& table, const std::string& path, std::initializer_list<const char*> known) const {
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

  std::string text(const toml::table& table, const std::string& path, const char* key, bool required) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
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

  std::int32_t side(const toml::table& table, const std::string& path, const char* key, int multiple,
                    std::int32_t otherwise) const {
    const std::optional<std::int64_t> value = whole(table, path, key, multiple, 8192);
    if (!value) return otherwise;
    if (*value % multiple != 0) {
      refuse(table.get(key), path + key, "must be a multiple of " + std::to_string(multiple) + ", not " +
                                             std::to_string(*value));
    }
    return static_cast<std::int32_t>(*value);
  }

 private:
  std::string file_;
};

bool isIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// "auto", a number of bytes, or a number with K or M.
std::optional<std::uint64_t> imageSize(const Reader& reader, const toml::table& output) {
  const toml::node* node = output.get("sprite_image_size");
  const std::string key = "output.sprite_image_size";
  if (node == nullptr) return std::nullopt;
  std::uint64_t bytes = 0;
  if (const auto* number = node->as_integer()) {
    if (number->get() <= 0) reader.refuse(node, key, "must be \"auto\" or a size in bytes");
    bytes = static_cast<std::uint64_t>(number->get());
  } else if (const auto* text = node->as_string()) {
    const std::string& t = text->get();
    if (t == "auto") return std::nullopt;
    std::uint64_t unit = 1;
    std::string digits = t;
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
  if (bytes < MinimumImageBytes || bytes > MaximumImageBytes || (bytes & (bytes - 1)) != 0) {
    reader.refuse(node, key, "must be a power of two from 1M (1048576) to 64M, not " + std::to_string(bytes));
  }
  return bytes;
}

// The TOML reader (toml++ 3.3) reaches an unreachable branch, undefined
// behaviour, when it asks whether a character outside ASCII is white space,
// which it does where no string or comment holds the character, also on the
// way to a syntax error. So the text is first read with every such character
// replaced by '~', which TOML allows only where those characters are allowed
// too (in strings and comments): when that copy reads, the text itself reads
// without the question; when it does not, the mistake is reported from the
// copy, whose lines and columns are the text's.
struct StandIn {
  std::string text;
  std::set<std::pair<std::size_t, std::size_t>> places;  // line, column of each replaced character
};

StandIn asciiStandIn(std::string_view text) {
  StandIn out;
  std::size_t line = 1, column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    ++column;
    if (byte == '\n') {
      ++line;
      column = 0;
    }
    if (byte < 0x80) {
      out.text += static_cast<char>(byte);
      continue;
    }
    // A lead byte and its continuation bytes are one character.
    if (byte >= 0xC0) {
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
    out.text += '~';
    out.places.emplace(line, column);
  }
  return out;
}

// How deep arrays and tables may nest, and how many parts a dotted key may
// have: far beyond any description, and far below what would exhaust the
// stack of the TOML reader, which reads both by recursion.
constexpr int MostNesting = 64;
constexpr int MostKeyParts = 64;

bool isBareKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// What the TOML reader must not meet, found before it reads: nesting and
// dotted keys beyond the bounds above, and a table header whose name does not
// begin as a key does (`[[[x]]]`), where toml++ 3.3 assumes what it has not
// checked. Strings and comments are stepped over whole. Empty when the shape
// is sound; otherwise "LINE:COLUMN: why".
std::string shapeMistake(std::string_view text) {
  std::size_t line = 1, column = 0;
  int depth = 0, dots = 0;
  bool lineStart = true;  // nothing but blanks before, on this line
  auto at = [&](const std::string& why) { return std::to_string(line) + ":" + std::to_string(column) + ": " + why; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
      dots = 0;
      lineStart = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      const bool multiLine = text.substr(i, 3) == std::string(3, c);
      if (multiLine) i += 2, column += 2;
      for (++i; i < text.size(); ++i) {
        ++column;
        if (text[i] == '\n') {
          if (!multiLine) break;
          ++line;
          column = 0;
        } else if (text[i] == '\\' && c == '"') {
          ++i, ++column;
          if (i < text.size() && text[i] == '\n') ++line, column = 0;
        } else if (text[i] == c && (!multiLine || text.substr(i, 3) == std::string(3, c))) {
          if (multiLine) {
            // A closing run may be longer: its first quotes belong to the string.
            while (i + 3 < text.size() && text[i + 3] == c) ++i, ++column;
            i += 2, column += 2;
          }
          break;
        }
      }
      if (i < text.size() && text[i] == '\n') --i, --column;  // the line end is counted above
      lineStart = false;
      continue;
    }
    if (lineStart && depth == 0 && c == '[') {
      // A table header: [name] or [[name]], the name a key.
      std::size_t k = i + 1;
      if (k < text.size() && text[k] == '[') ++k;
      while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
      if (k < text.size() && !isBareKeyCharacter(text[k]) && text[k] != '"' && text[k] != '\'' && text[k] != ']') {
        return at("a table header is [name] or [[name]], its name a key (letters, digits, _ and -, or quoted)");
      }
    }
    lineStart = false;
    if (c == '[' || c == '{') {
      dots = 0;
      if (++depth > MostNesting) {
        return at("arrays and tables nested more than " + std::to_string(MostNesting) + " deep");
      }
    } else if (c == ']' || c == '}') {
      dots = 0;
      depth = std::max(depth - 1, 0);
    } else if (c == '=' || c == ',') {
      dots = 0;
    } else if (c == '.' && ++dots >= MostKeyParts) {
      return at("a key of more than " + std::to_string(MostKeyParts) + " dotted parts");
    }
  }
  return {};
}

Description describe(const std::string& file, std::string_view source) {
  const Reader reader(file);
  toml::table root;
  if (const std::string mistake = shapeMistake(source); !mistake.empty()) throw Mistake{file + ":" + mistake};
  const StandIn standIn = asciiStandIn(source);
  try {
    root = toml::parse(standIn.text, file);
    if (!standIn.places.empty()) root = toml::parse(source, file);
  } catch (const toml::parse_error& e) {
    const std::size_t line = e.source().begin.line, column = e.source().begin.column;
    const bool stoodIn = standIn.places.count({line, column}) != 0;
    throw Mistake{file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                  (stoodIn ? std::string("a character outside ASCII may stand only in a string or a comment")
                           : std::string(e.description()))};
  }
  Description d;
  d.file = file;
  reader.onlyKeys(root, "", {"output", "sprite", "fix"});

  const toml::table* output = root["output"].as_table();
  if (output == nullptr) reader.refuse(root.get("output"), "output", "missing: the [output] table names the files");
  reader.onlyKeys(*output, "output.",
                  {"c1", "c2", "s1", "palettes", "c_header", "asm_include", "asm_syntax", "map", "sprite_image_size"});
  d.c1 = reader.text(*output, "output.", "c1", false);
  d.c2 = reader.text(*output, "output.", "c2", false);
  d.s1 = reader.text(*output, "output.", "s1", false);
  d.palettes = reader.text(*output, "output.", "palettes", true);
  d.cHeader = reader.text(*output, "output.", "c_header", false);
  d.asmInclude = reader.text(*output, "output.", "asm_include", false);
  d.map = reader.text(*output, "output.", "map", false);
  const std::string syntax = reader.text(*output, "output.", "asm_syntax", false);
  if (syntax == "motorola") {
    d.asmSyntax = AsmSyntax::Motorola;
  } else if (!syntax.empty() && syntax != "gnu") {
    reader.refuse(output->get("asm_syntax"), "output.asm_syntax", "must be \"gnu\" or \"motorola\"");
  }
  d.spriteImageBytes = imageSize(reader, *output);

  std::set<std::string> names;
  auto checkName = [&](const toml::table& table, const std::string& path) {
    const std::string name = reader.text(table, path, "name", true);
    if (!isIdentifier(name)) {
      reader.refuse(table.get("name"), path + "name",
                    "must be a name for code: letters, digits and _, not beginning with a digit");
    }
    if (!names.insert(upperCase(name)).second) {
      reader.refuse(table.get("name"), path + "name", "'" + name + "' names two assets (names ignore case)");
    }
    return name;
  };
  auto assets = [&](const char* key) -> const toml::array* {
    const toml::node* node = root.get(key);
    if (node == nullptr) return nullptr;
    const toml::array* list = node->as_array();
    if (list == nullptr || !list->is_array_of_tables()) {
      reader.refuse(node, key, std::string("must be a list of tables: write each as [[") + key + "]]");
    }
    return list;
  };

  if (const toml::array* sprites = assets("sprite")) {
    for (std::size_t i = 0; i < sprites->size(); ++i) {
      const toml::table& t = *sprites->get(i)->as_table();
      const std::string path = "sprite[" + std::to_string(i + 1) + "].";
      reader.onlyKeys(t, path, {"name", "picture", "frame_width", "frame_height", "dedupe", "autoanim"});
      SpriteAsset s;
      s.where = reader.where(t);
      s.name = checkName(t, path);
      s.picture = reader.text(t, path, "picture", true);
      s.frameWidth = reader.side(t, path, "frame_width", 16, 0);
      s.frameHeight = reader.side(t, path, "frame_height", 16, 0);
      if (s.frameHeight > 32 * 16) {
        reader.refuse(t.get("frame_height"), path + "frame_height",
                      "a sprite strip holds at most 32 tiles: at most 512 pixels, not " +
                          std::to_string(s.frameHeight));
      }
      const std::string dedupe = reader.text(t, path, "dedupe", false);
      if (dedupe == "none") {
        s.dedupe = Dedupe::None;
      } else if (dedupe == "exact") {
        s.dedupe = Dedupe::Exact;
      } else if (!dedupe.empty() && dedupe != "flips") {
        reader.refuse(t.get("dedupe"), path + "dedupe", "must be \"none\", \"exact\" or \"flips\"");
      }
      const std::optional<std::int64_t> phases = reader.whole(t, path, "autoanim", 0, 8);
      if (phases && *phases != 0 && *phases != 4 && *phases != 8) {
        reader.refuse(t.get("autoanim"), path + "autoanim", "must be 0, 4 or 8");
      }
      s.autoAnimation = static_cast<int>(phases.value_or(0));
      d.sprites.push_back(std::move(s));
    }
  }
  if (const toml::array* fixes = assets("fix")) {
    for (std::size_t i = 0; i < fixes->size(); ++i) {
      const toml::table& t = *fixes->get(i)->as_table();
      const std::string path = "fix[" + std::to_string(i + 1) + "].";
      reader.onlyKeys(t, path, {"name", "picture", "cell_width", "cell_height", "first_tile"});
      FixAsset f;
      f.where = reader.where(t);
      f.name = checkName(t, path);
      f.picture = reader.text(t, path, "picture", true);
      f.cellWidth = reader.side(t, path, "cell_width", 8, 8);
      f.cellHeight = reader.side(t, path, "cell_height", 8, 8);
      if (std::optional<std::int64_t> first = reader.whole(t, path, "first_tile", 0, 4095)) {
        f.firstTile = static_cast<std::uint32_t>(*first);
      }
      d.fixes.push_back(std::move(f));
    }
  }
  if (d.sprites.empty() && d.fixes.empty()) reader.refuse(&root, "sprite", "no [[sprite]] or [[fix]] asset to build");
  if (!d.sprites.empty() && (d.c1.empty() || d.c2.empty())) {
    reader.refuse(output, std::string("output.") + (d.c1.empty() ? "c1" : "c2"),
                  "missing: the sprites need a sprite ROM pair (c1 and c2)");
  }
  if (!d.fixes.empty() && d.s1.empty()) reader.refuse(output, "output.s1", "missing: the fix cells need a fix ROM");
  return d;
}

}  // namespace

Result<Description> parseDescription(const std::string& file, std::string_view text) {
  try {
    Description d = describe(file, text);
    const std::filesystem::path folder = pathOf(file).parent_path();
    d.folder = folder.empty() ? std::string(".") : nameOf(folder);
    return d;
  } catch (const Mistake& mistake) {
    return Failure{mistake.text};
  }
}

Result<Description> readDescription(const std::string& file) {
  const Result<Bytes> read = readRegularFile(file, std::uint64_t{16} << 20);
  if (!read) return fileFailure("cannot read description", file, read.failure());
  return parseDescription(file, std::string_view(reinterpret_cast<const char*>(read->data()), read->size()));
}

std::string upperCase(std::string name) {
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

std::string inFolder(const Description& description, const std::string& name) {
  if (description.folder == ".") return name;
  return nameOf(pathOf(description.folder) / pathOf(name));
}

}  // namespace kit
