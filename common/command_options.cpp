/*
 * Keeps CLI11's types behind CommandOptions. The declaring calls tie options to the caller's
 * variables by reference, and parse() writes into them, so declare everything first and keep the
 * variables alive until parse() returns. Its exceptions come back as a kind and a text.
 */
#include "common/command_options.h"

#include <CLI/CLI.hpp>

namespace kit {

struct CommandOptions::Parser {
  Parser(const std::string& about, const std::string& tool) : app(about, tool) {}
  CLI::App app;
};

CommandOptions::CommandOptions(const std::string& tool, const std::string& about)
    : parser_(std::make_unique<Parser>(about, tool)) {
  parser_->app.set_help_flag("-h,--help", "Print this help message and exit");
  parser_->app.set_version_flag("--version", std::string(), "Display program version information and exit");
}

// Defined here, where Parser is complete, because the unique_ptr has to delete it.
CommandOptions::~CommandOptions() = default;

void CommandOptions::positionals(const char* name, std::vector<std::string>& values, const char* help) {
  parser_->app.add_option(name, values, help);
}

void CommandOptions::optional(const char* name, std::string& value, const char* help) {
  parser_->app.add_option(name, value, help);
}

void CommandOptions::positional(const char* name, std::string& value, const char* help) {
  parser_->app.add_option(name, value, help)->required();
}

void CommandOptions::text(const char* names, std::string& value, const char* help) {
  parser_->app.add_option(names, value, help);
}

void CommandOptions::flag(const char* names, bool& value, const char* help) {
  parser_->app.add_flag(names, value, help);
}

void CommandOptions::number(const char* names, std::uint64_t& value, std::uint64_t least, std::uint64_t most,
                            const char* help, bool* given) {
  // Digits only: the library would read "-1" as a very large number.
  const CLI::Validator whole(
      [least, most](std::string& text) -> std::string {
        std::uint64_t n = 0;
        bool fits = !text.empty() && text.size() <= 20;
        for (const char c : text) {
          // The division tests for overflow before it can happen: 18446744073709551615 passes,
          // while a last digit of 6 stops the loop.
          if (c < '0' || c > '9' || n > (UINT64_MAX - static_cast<unsigned>(c - '0')) / 10) {
            fits = false;
            break;
          }
          n = n * 10 + static_cast<unsigned>(c - '0');
        }
        if (fits && n >= least && n <= most) return {};
        return "Value " + text + " is not a whole number from " + std::to_string(least) + " to " + std::to_string(most);
      },
      "", "whole number");
  CLI::Option* option = parser_->app.add_option(names, value, help)->check(whole);
  if (given != nullptr) {
    // This only ever sets true, so the caller must start the variable at false.
    option->each([given](const std::string&) { *given = true; });
  }
}

CommandOptions::Parsed CommandOptions::parse(const std::vector<std::string>& args) {
  // CLI11 takes arguments from the back of the vector, so the first must stand last.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    // Help and version requests are thrown as kinds of ParseError too, so their handlers must come
    // before the general one, or both would be reported as mistakes.
    parser_->app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return {Parsed::Help, parser_->app.help()};
  } catch (const CLI::CallForVersion&) {
    return {Parsed::Version, {}};
  } catch (const CLI::ParseError& e) {
    return {Parsed::Mistake, e.what()};
  }
  return {Parsed::Run, {}};
}

}  // namespace kit
