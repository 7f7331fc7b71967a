#include "common/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace kit {

namespace {

// The length of the UTF-8 sequence at `i` (its lead byte's count, each byte
// after it 10xxxxxx, no overlong form, no surrogate, nothing past U+10FFFF),
// or 0 where none begins; its code point in `point`.
std::size_t sequenceAt(std::string_view text, std::size_t i, std::uint32_t& point) {
  const auto c = static_cast<unsigned char>(text[i]);
  point = c;
  if (c < 0x80) return 1;
  const std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  point = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    point = point << 6 | (next & 0x3F);
  }
  if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
      (point >= 0xD800 && point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

bool isUtf8(std::string_view text) {
  std::uint32_t point = 0;
  for (std::size_t i = 0, length; i < text.size(); i += length) {
    if ((length = sequenceAt(text, i, point)) == 0) return false;
  }
  return true;
}

std::string terminalText(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  const auto escape = [&](unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t point = 0;
    const std::size_t length = sequenceAt(text, i, point);
    const bool control = (point < 0x20 && point != '\n' && point != '\t') || (point >= 0x7F && point <= 0x9F);
    if (length == 0 || control) {
      // A control character or a byte that begins no sequence: each of its bytes as \xNN.
      for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) escape(static_cast<unsigned char>(text[i + k]));
      i += std::max<std::size_t>(length, 1);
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
