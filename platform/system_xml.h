#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An XML document as a tree of plain types, and on Windows its reading
// through the system's own XML reader (XmlLite), so that a build there needs
// no XML library of its own. The tile map layer reads this tree, whichever
// reader made it.
namespace kit {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in the document's order
  std::string text;                                              // its own text and CDATA, joined
  std::vector<XmlElement> children;                              // its elements

  // The attribute's value, or null when the element has none of that name.
  const std::string* attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  // The first child element of that name, or null.
  const XmlElement* child(std::string_view of) const {
    for (const XmlElement& c : children) {
      if (c.name == of) return &c;
    }
    return nullptr;
  }
};

// Elements nested deeper than this are refused: the tree is walked by
// recursion, and no map of Tiled's comes near it.
inline constexpr std::size_t DeepestXml = 256;

#ifdef _WIN32
// Reads the document into `root` (its top element). An empty text on
// success, or the reason ("... at line L, column C").
std::string readSystemXml(std::string_view source, XmlElement& root);
#endif

}  // namespace kit
