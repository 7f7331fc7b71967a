// toml++ compiled once, here: every other file includes its declarations only
// (TOML_HEADER_ONLY=0 on the kit_toml target), so the library's code is not
// parsed and compiled again wherever a description is read.
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
