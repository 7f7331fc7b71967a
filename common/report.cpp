#include "common/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace kit {

std::string terminalText(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  const auto escape = [&](unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
        escape(c);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A UTF-8 sequence: its length from the lead byte, each byte after it
    // 10xxxxxx, no overlong form, no surrogate, nothing past U+10FFFF.
    const std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 ? 2 : 0;
    std::uint32_t point = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      point = point << 6 | (next & 0x3F);
    }
    if (valid) {
      valid = !(length == 3 && point < 0x800) && !(length == 4 && (point < 0x10000 || point > 0x10FFFF)) &&
              !(point >= 0xD800 && point <= 0xDFFF) && !(point >= 0x80 && point <= 0x9F);
    }
    if (!valid) {
      escape(c);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

void reportFailure(const char* tool, const std::string& reason) {
  std::fflush(stdout);
  const std::string line = std::string(tool) + ": " + terminalText(reason) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int endRun(const char* tool, int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", tool, std::strerror(errno));
  return status != 0 ? status : 1;
}

void reportNote(const char* tool, const std::string& text) {
  std::fflush(stdout);
  const std::string line = std::string(tool) + ": note: " + terminalText(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace kit
