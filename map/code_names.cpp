/*
 * Checks and builds names one character at a time, by the ASCII ranges alone, so the locale never
 * changes a result.
 */
#include "map/code_names.h"

namespace kit {

namespace {

bool leadingDigit(const std::string& name) { return !name.empty() && name[0] >= '0' && name[0] <= '9'; }

}  // namespace

bool isCodeName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    if (!isWordCharacter(c) && c != '_') return false;
  }
  return true;
}

std::string upperCase(std::string name) {
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

std::string codeNameOf(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // An underscore is no word character, so it joins the run around it: "A_-b" gives "a_b".
    if (isWordCharacter(c)) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else if (out.empty() || out.back() != '_') {
      out += '_';
    }
  }
  // "2p" becomes "_2p" and an empty name "_"; "!2p" already got its _ from the loop.
  if (out.empty() || leadingDigit(out)) out = "_" + out;
  return out;
}

std::string literalCodeNameOf(std::string_view name) {
  std::string out;
  for (const char c : name) out += isWordCharacter(c) ? c : '_';
  // Runs keep their length here: "a--b" gives "a__b".
  if (out.empty() || leadingDigit(out)) out.insert(out.begin(), '_');
  return out;
}

std::string wordsOnly(std::string name) {
  for (char& c : name) {
    if (!isWordCharacter(c)) c = '_';
  }
  return name;
}

}  // namespace kit
