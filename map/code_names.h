#pragma once
#include <string>
#include <string_view>

// The rules that make names for the game's code, in one place: the C
// header, the assembler include, the clash check and the viewer's titles
// all name things by them.
namespace kit {

// A letter or a digit of ASCII.
constexpr bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A name the code can use as it is: letters, digits and _, not beginning
// with a digit.
bool isCodeName(std::string_view name);

// The name in capitals, as macros spell it and asset names are compared.
std::string upperCase(std::string name);

// A name for code from an editor's (a tag's, a slice's): lower case, each
// run of other characters one _, and a _ before a leading digit.
std::string codeNameOf(std::string_view name);

// The same, case kept and every other character its own _ (a property of a
// Tiled object).
std::string literalCodeNameOf(std::string_view name);

// Every character but letters and digits made _ (a palette variant's name
// from its file's), nothing added.
std::string wordsOnly(std::string name);

}  // namespace kit
