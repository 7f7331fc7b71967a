// The tree of an XML document read with pugixml.
#include <pugixml.hpp>

#include "tilemap/xml_tree.h"

namespace kit {

namespace {

// The top element is depth 0, so DeepestXml levels are accepted; the limit also bounds this
// recursion. On false, `to` is left half filled and the caller drops it.
bool copy(const pugi::xml_node& from, XmlElement& to, std::size_t depth) {
  if (depth >= DeepestXml) return false;
  to.name = from.name();
  for (const pugi::xml_attribute a : from.attributes()) to.attributes.emplace_back(a.name(), a.value());
  for (const pugi::xml_node c : from.children()) {
    // Text before, between and after child elements is joined into one string. Comments and
    // processing instructions are left out.
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      to.text += c.value();
    } else if (c.type() == pugi::node_element) {
      // Filled in place, which saves copying whole subtrees; the recursion grows only the new
      // child's own lists, so the reference stays valid.
      to.children.emplace_back();
      if (!copy(c, to.children.back(), depth + 1)) return false;
    }
  }
  return true;
}

}  // namespace

Result<XmlElement> parseXmlTree(std::string_view source) {
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_buffer(source.data(), source.size());
  if (!result) return Failure{std::string(result.description()) + " at byte " + std::to_string(result.offset)};
  const pugi::xml_node top = doc.document_element();
  if (!top) return Failure{"no element in it"};
  XmlElement root;
  if (!copy(top, root, 0)) return Failure{"elements nested more than " + std::to_string(DeepestXml) + " deep"};
  return root;
}

}  // namespace kit
