#pragma once
#include <string_view>

#include "common/result.h"
#include "platform/system_xml.h"

// A document of Tiled's (.tmx, .tsx) read into a tree of plain types: by
// pugixml where the build has it, by the system's reader on Windows.
namespace kit {

// The top element, or why the text is not XML ("... at byte N").
Result<XmlElement> parseXmlTree(std::string_view source);

}  // namespace kit
