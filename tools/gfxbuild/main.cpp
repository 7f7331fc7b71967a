// gfxbuild: builds a game's graphics from one description: the sprite ROM
// pair, the fix ROM, the palettes, the code that places them, and a map.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "common/command_line.h"
#include "common/files.h"
#include "common/output_file.h"
#include "common/report.h"
#include "convert/graphics_map.h"
#include "platform/platform.h"
#include "tools/gfxbuild/build.h"
#include "tools/gfxbuild/code.h"
#include "tools/gfxbuild/description.h"

namespace {

constexpr const char* Tool = "gfxbuild";

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string percent(std::uint64_t part, std::uint64_t whole) {
  char text[32];
  const double share = whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  std::snprintf(text, sizeof text, "%.1f%%", share);
  return text;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// True when the file holds exactly these bytes already.
bool holds(const std::string& name, std::span<const std::uint8_t> bytes) {
  const kit::Result<kit::Bytes> read = kit::readRegularFile(name, bytes.size() + 1, kit::OverLimit::Cut);
  return read && read->size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), read->begin());
}

// "1 asset", "3 assets".
std::string counted(std::uint64_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

void printReport(const kit::Description& d, const kit::BuiltSet& set) {
  const kit::BuildCounts& c = set.counts;
  if (!d.sprites.empty()) {
    std::size_t frames = 0;
    for (const kit::SpriteAssetMap& a : set.map.sprites) frames += a.frames.size();
    std::printf("sprites: %s, %s, %s: %llu stored (%llu blank, %llu identical, %llu mirrored)\n",
                counted(d.sprites.size(), "asset").c_str(), counted(frames, "frame").c_str(),
                counted(c.spriteTiles, "tile").c_str(), static_cast<unsigned long long>(c.spriteStored),
                static_cast<unsigned long long>(c.spriteBlank),
                static_cast<unsigned long long>(c.spriteExact), static_cast<unsigned long long>(c.spriteFlipped));
  }
  if (!d.fixes.empty()) {
    std::size_t cells = 0;
    for (const kit::FixAssetMap& a : set.map.fixes) cells += a.cells.size();
    std::printf("fix: %s, %s, %s: %llu stored (%llu blank or identical)\n", counted(d.fixes.size(), "asset").c_str(),
                counted(cells, "cell").c_str(), counted(c.fixTiles, "tile").c_str(),
                static_cast<unsigned long long>(c.fixStored), static_cast<unsigned long long>(c.fixShared));
  }
  std::printf("palettes: %zu (no packing needs fewer than %zu)\n", c.palettes, std::max<std::size_t>(c.lowerBound, 1));
  if (!d.c1.empty()) {
    const std::uint64_t capacity = set.map.imageBytes / 64;
    std::printf("sprite ROM: %u of %llu tiles in 2 x %llu bytes (%s)\n", set.map.spriteTiles,
                static_cast<unsigned long long>(capacity), static_cast<unsigned long long>(set.map.imageBytes),
                percent(set.map.spriteTiles, capacity).c_str());
  }
  if (!d.s1.empty()) {
    std::printf("fix ROM: %u of 4096 tiles (%s)\n", set.map.fixTiles, percent(set.map.fixTiles, 4096).c_str());
  }
}

int run(int argc, char** argv) {
  CLI::App app{"Builds a game's graphics from one description: the sprite ROM pair, the fix ROM, the palettes,\n"
               "a C header, an assembler include and a JSON map (see man gfxbuild).",
               Tool};
  std::string file;
  bool dryRun = false;
  app.add_option("DESCRIPTION", file, "the description, a TOML file")->required();
  app.add_flag("-n,--dry-run", dryRun, "build and print the report; write nothing");
  app.set_version_flag("--version", kit::versionLine(Tool));
  const std::vector<std::string> args = kit::arguments(argc, argv);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("%s", kit::versionLine(Tool).c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\nTry 'gfxbuild --help'.\n", Tool, e.what());
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const kit::Result<kit::Description> description = kit::readDescription(file);
  if (!description) return kit::refuse(Tool, description.failure());
  const kit::Description& d = *description;
  const kit::Result<kit::BuiltSet> built = kit::buildSet(d);
  if (!built) return kit::refuse(Tool, built.failure());
  for (const std::string& note : built->notes) kit::reportNote(Tool, note);
  const kit::BuiltSet& set = *built;

  const std::string header = d.cHeader.empty() ? "" : kit::cHeader(d, set);
  const std::string include = d.asmInclude.empty() ? "" : kit::asmInclude(d, set);
  const std::string map = d.map.empty() ? "" : kit::graphicsMapJson(set.map);
  struct Output {
    const char* what;
    const std::string& name;
    std::span<const std::uint8_t> bytes;
  };
  const Output all[] = {{"sprite ROM", d.c1, set.c1},         {"sprite ROM", d.c2, set.c2},
                        {"fix ROM", d.s1, set.s1},            {"palettes", d.palettes, set.palettes},
                        {"C header", d.cHeader, bytesOf(header)}, {"assembler include", d.asmInclude, bytesOf(include)},
                        {"map", d.map, bytesOf(map)}};
  // The outputs named, and where each one goes.
  std::vector<const Output*> named;
  std::vector<std::string> names, inputs = {file};
  for (const kit::SpriteAsset& s : d.sprites) inputs.push_back(kit::inFolder(d, s.picture));
  for (const kit::FixAsset& f : d.fixes) inputs.push_back(kit::inFolder(d, f.picture));
  for (const Output& o : all) {
    if (o.name.empty()) continue;
    named.push_back(&o);
    names.push_back(kit::inFolder(d, o.name));
  }
  // No output may be another output or an input (assets may share a picture).
  if (kit::Status distinct = kit::checkDistinctFiles(names); !distinct) return kit::refuse(Tool, distinct.failure());
  for (const std::string& output : names) {
    for (const std::string& input : inputs) {
      if (kit::Status distinct = kit::checkDistinctFiles({output, input}); !distinct) {
        return kit::refuse(Tool, distinct.failure());
      }
    }
  }

  printReport(d, set);
  if (dryRun) {
    std::printf("dry run: nothing written\n");
    return 0;
  }
  // A build makes its output folders, as make's rules expect.
  for (const std::string& name : names) {
    const std::filesystem::path folder = kit::pathOf(name).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) std::filesystem::create_directories(folder, ec);
  }
  std::vector<std::string> written, unchanged;
  {
    kit::WriteLock lock(Tool, names);
    std::vector<kit::OutputBytes> changed;
    for (std::size_t i = 0; i < named.size(); ++i) {
      const Output& o = *named[i];
      if (holds(names[i], o.bytes)) {
        unchanged.push_back(o.name);
        continue;
      }
      changed.push_back({o.what, names[i], o.bytes});
      written.push_back(o.name);
    }
    if (kit::Status done = kit::writeAllOrNothing(changed); !done) return kit::refuse(Tool, done.failure());
  }
  if (!written.empty()) std::printf("written: %s\n", joined(written).c_str());
  if (!unchanged.empty()) std::printf("unchanged: %s\n", joined(unchanged).c_str());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("time: %lld ms\n", static_cast<long long>(took.count()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
