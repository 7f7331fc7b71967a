#include "tools/gfxbuild/toml_guard.h"

#include <set>
#include <utility>
#include <vector>

namespace kit {

namespace {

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
// dotted keys beyond the bounds above, a table header whose name does not
// begin as a key does (`[[[x]]]`), and a closing bracket of the other kind
// (`[1, }`), where toml++ 3.3 assumes what it has not checked. Strings and comments are stepped over whole. Empty when the shape
// is sound; otherwise "LINE:COLUMN: why".
std::string shapeMistake(std::string_view text) {
  std::size_t line = 1, column = 0;
  int depth = 0, dots = 0;
  std::vector<char> open;  // the arrays and tables open, innermost last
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
      open.push_back(c);
      if (++depth > MostNesting) {
        return at("arrays and tables nested more than " + std::to_string(MostNesting) + " deep");
      }
    } else if (c == ']' || c == '}') {
      dots = 0;
      depth = std::max(depth - 1, 0);
      // A '}' where an array is open: toml++ 3.3 assumes it never meets one
      // where a value may begin ("[1, }"), so it is refused here.
      if (!open.empty() && open.back() == '[' && c == '}') {
        return at("'}' inside an array: an array ends with ']'");
      }
      if (!open.empty() && open.back() == '{' && c == ']') {
        return at("']' inside an inline table: an inline table ends with '}'");
      }
      if (!open.empty()) open.pop_back();
    } else if (c == '=' || c == ',') {
      dots = 0;
    } else if (c == '.' && ++dots >= MostKeyParts) {
      return at("a key of more than " + std::to_string(MostKeyParts) + " dotted parts");
    }
  }
  return {};
}

}  // namespace

Result<toml::table> parseTomlGuarded(std::string_view source, const std::string& file) {
  if (const std::string mistake = shapeMistake(source); !mistake.empty()) return Failure{mistake};
  const StandIn standIn = asciiStandIn(source);
  try {
    toml::table root = toml::parse(standIn.text, file);
    if (!standIn.places.empty()) root = toml::parse(source, file);
    return root;
  } catch (const toml::parse_error& e) {
    const std::size_t line = e.source().begin.line, column = e.source().begin.column;
    const bool stoodIn = standIn.places.count({line, column}) != 0;
    return Failure{std::to_string(line) + ":" + std::to_string(column) + ": " +
                   (stoodIn ? std::string("a character outside ASCII may stand only in a string or a comment")
                            : std::string(e.description()))};
  }
}

}  // namespace kit
