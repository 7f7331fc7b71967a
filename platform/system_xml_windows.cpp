// XML through XmlLite, the reader every Windows since Vista carries. MinGW has
// no import library for it, so its one entry point is looked up at run time.
#include <windows.h>
#include <objbase.h>
#include <xmllite.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system_xml.h"

namespace kit {

namespace {

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// IID_IXmlReader, which no MinGW library defines.
constexpr GUID ReaderInterface = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

std::string utf8(const WCHAR* text, UINT length) {
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
  return out;
}

template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p != nullptr) p->Release();
  }
};

}  // namespace

std::string readSystemXml(std::string_view source, XmlElement& root) {
  static const CreateReader create = [] {
    // From the system's folder only, never from beside the program.
    const HMODULE xmllite = LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return xmllite == nullptr ? nullptr
                              : reinterpret_cast<CreateReader>(reinterpret_cast<void*>(
                                    GetProcAddress(xmllite, "CreateXmlReader")));
  }();
  if (create == nullptr) return "the system's XML reader (xmllite.dll) is missing";
  if (source.size() > 0x7fffffff) return "too large";
  // The text as a stream in memory of its own, which the stream frees.
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, source.size() == 0 ? 1 : source.size());
  if (memory == nullptr) return "not enough memory";
  if (void* at = GlobalLock(memory)) {
    std::memcpy(at, source.data(), source.size());
    GlobalUnlock(memory);
  }
  Released<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream.p))) {
    GlobalFree(memory);
    return "not enough memory";
  }
  ULARGE_INTEGER size;
  size.QuadPart = source.size();
  stream.p->SetSize(size);
  Released<IXmlReader> reader;
  if (FAILED(create(ReaderInterface, reinterpret_cast<void**>(&reader.p), nullptr))) {
    return "the system's XML reader does not start";
  }
  // No document type, and so no entities it could declare.
  reader.p->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
  if (FAILED(reader.p->SetInput(stream.p))) return "the system's XML reader does not start";

  std::vector<XmlElement*> open;  // the elements being read, from the top
  bool rooted = false;
  XmlNodeType type;
  HRESULT read;
  while ((read = reader.p->Read(&type)) == S_OK) {
    if (type == XmlNodeType_Element) {
      if (open.size() >= DeepestXml) return "elements nested more than " + std::to_string(DeepestXml) + " deep";
      XmlElement* element = nullptr;
      if (open.empty()) {
        if (rooted) return "more than one top element";
        rooted = true;
        element = &root;
      } else {
        open.back()->children.emplace_back();
        element = &open.back()->children.back();
      }
      const WCHAR* name = nullptr;
      UINT length = 0;
      reader.p->GetLocalName(&name, &length);
      element->name = utf8(name, length);
      const bool empty = reader.p->IsEmptyElement() != FALSE;
      for (HRESULT a = reader.p->MoveToFirstAttribute(); a == S_OK; a = reader.p->MoveToNextAttribute()) {
        const WCHAR* value = nullptr;
        UINT valueLength = 0;
        reader.p->GetLocalName(&name, &length);
        reader.p->GetValue(&value, &valueLength);
        element->attributes.emplace_back(utf8(name, length), utf8(value, valueLength));
      }
      // An element's children are only ever added to the open element
      // last in the list, so the pointers held here stay valid.
      if (!empty) open.push_back(element);
    } else if (type == XmlNodeType_EndElement) {
      if (!open.empty()) open.pop_back();
    } else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
      if (open.empty()) continue;
      const WCHAR* value = nullptr;
      UINT length = 0;
      reader.p->GetValue(&value, &length);
      open.back()->text += utf8(value, length);
    }
  }
  if (FAILED(read)) {
    UINT line = 0, column = 0;
    reader.p->GetLineNumber(&line);
    reader.p->GetLinePosition(&column);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(read));
    return "error " + std::string(code) + " at line " + std::to_string(line) + ", column " + std::to_string(column);
  }
  if (!rooted) return "no element in it";
  return {};
}

}  // namespace kit
