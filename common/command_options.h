#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The options of the tools that take them by name (romview, gfxbuild), read
// by CLI11 behind this small interface: its header is compiled in one file
// only, instead of in every tool that reads options.
namespace kit {

class CommandOptions {
 public:
  // `about` heads the generated help text.
  CommandOptions(const std::string& tool, const std::string& about);
  ~CommandOptions();
  CommandOptions(const CommandOptions&) = delete;
  CommandOptions& operator=(const CommandOptions&) = delete;

  // The arguments that are no option, in order.
  void positionals(const char* name, std::vector<std::string>& values, const char* help);
  // At most one argument that is no option.
  void optional(const char* name, std::string& value, const char* help);
  // One argument that is no option, which must be given.
  void positional(const char* name, std::string& value, const char* help);
  void text(const char* names, std::string& value, const char* help);
  void flag(const char* names, bool& value, const char* help);
  // A whole number from `least` to `most`; `given`, when not null, tells
  // whether it was given.
  void number(const char* names, std::uint64_t& value, std::uint64_t least, std::uint64_t most, const char* help,
              bool* given = nullptr);

  struct Parsed {
    enum Kind { Run, Help, Version, Mistake } kind = Run;
    std::string text;  // Help: the help text; Mistake: what is wrong
  };
  // Reads the arguments (without the program name); --help and -h ask for
  // help, --version for the version.
  Parsed parse(const std::vector<std::string>& args);

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

}  // namespace kit
