// The tree of an XML document read by the system's own reader.
#include "tilemap/xml_tree.h"

namespace kit {

Result<XmlElement> parseXmlTree(std::string_view source) {
  XmlElement root;
  if (std::string reason = readSystemXml(source, root); !reason.empty()) return Failure{std::move(reason)};
  return root;
}

}  // namespace kit
