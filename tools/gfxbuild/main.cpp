// gfxbuild: builds a game's graphics from one description: the sprite ROM
// pair, the fix ROM, the palettes, the code that places them, and a map.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/command_options.h"
#include "common/files.h"
#include "common/output_file.h"
#include "common/report.h"
#include "set/build.h"
#include "cartridge/host_sets.h"
#include "map/layers.h"
#include "report/report_page.h"
#include "viewer/viewer_rom.h"
#include "platform/platform.h"
#include "tools/gfxbuild/code.h"
#include "tools/gfxbuild/description.h"
#include "tools/gfxbuild/outputs.h"
#include "tools/gfxbuild/summary.h"

namespace {

constexpr const char* Tool = "gfxbuild";

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// True when the file holds exactly these bytes already.
bool holds(const std::string& name, const kit::OutputContent& content) {
  const std::span<const std::uint8_t> bytes = content.view();
  const std::uint64_t size = bytes.size() + content.zeros;
  const kit::Result<kit::Bytes> read = kit::readRegularFile(name, size + 1, kit::OverLimit::Cut);
  return read && read->size() == size && std::equal(bytes.begin(), bytes.end(), read->begin()) &&
         std::all_of(read->begin() + static_cast<std::ptrdiff_t>(bytes.size()), read->end(),
                     [](std::uint8_t b) { return b == 0; });
}

// The MAME sets a cartridge can be, a line each: its sprite ROMs, the tiles
// they hold, its program's room, and its files.
std::string hostTable() {
  std::string out;
  for (const kit::HostSet& h : kit::HostSets) {
    std::size_t pairs = 0;
    for (const auto& pair : h.sprites) pairs += pair[0].bytes ? 1 : 0;
    char line[160];
    std::snprintf(line, sizeof line, "%-9s %-17s sprites %zu x %2u MiB (%6u tiles), program %4u KiB:", std::string(h.name).c_str(),
                  std::string(h.game).c_str(), 2 * pairs, h.sprites[0][0].bytes >> 20, h.spriteTiles(), h.programWindow() >> 10);
    out += line;
    std::vector<kit::HostFile> files = {h.program, h.bankedProgram, h.fix, h.sound};
    files.insert(files.end(), h.samples.begin(), h.samples.end());
    for (const auto& pair : h.sprites) files.insert(files.end(), pair.begin(), pair.end());
    for (const kit::HostFile& f : files) {
      if (f.bytes) out += " " + std::string(f.name);
    }
    out += "\n";
  }
  return out;
}

// An output about to be written: its name, and its key and place in the
// description.
struct Planned {
  std::string name, key, place;
};

std::vector<Planned> plannedOutputs(const kit::Description& d) {
  std::vector<Planned> planned;
  for (const kit::OutputRow& row : kit::OutputTable) {
    // A folder's files are known once the set is built.
    if (!row.folder && row.inOutput && d.writes(row)) {
      planned.push_back({d.output(row.key), std::string(row.key), d.outputPlace(row.key)});
    }
  }
  return planned;
}

// No output may be another output or an input (assets may share a
// picture), nor a folder: each refusal names the key and where it is.
kit::Status checkOutputs(const std::string& file, const kit::Description& d, const std::vector<Planned>& outputs) {
  struct Input {
    std::string path, what;
    kit::FileIdentity identity{};
  };
  std::vector<Input> inputs = {{file, "the description"}};
  for (const kit::AssetDescription& a : d.set.assets) {
    inputs.push_back({kit::inFolder(d.set, a.picture), "the picture of " + std::string(kit::layerRules(a.layer).name) +
                                                           " '" + a.name + "' (" + a.where + ")"});
  }
  for (const kit::TileMapDescription& m : d.set.tileMaps) {
    inputs.push_back({kit::inFolder(d.set, m.file), "the map of tilemap '" + m.name + "' (" + m.where + ")"});
  }
  for (const kit::PaletteDescription& p : d.set.givenPalettes) {
    std::vector<std::string> files = p.variants;
    if (!p.file.empty()) files.insert(files.begin(), p.file);
    for (const std::string& name : files) {
      inputs.push_back({kit::inFolder(d.set, name), "a file of palette '" + p.name + "' (" + p.where + ")"});
    }
  }
  const kit::CartridgeDescription& c = d.set.cartridge;
  for (const auto& [name, key] : {std::pair{&c.program, "program"}, std::pair{&c.sound, "sound"},
                                  std::pair{&c.securityCode, "security_code"}}) {
    if (!name->empty()) {
      inputs.push_back({kit::inFolder(d.set, *name), "cartridge." + std::string(key) + " (" + c.where + ")"});
    }
  }
  // A folder's files are known only once the set is built; a folder that
  // is a file already is refused before.
  for (const kit::OutputRow& row : kit::OutputTable) {
    if (!row.folder || !d.writes(row)) continue;
    const std::string& place = d.outputPlace(row.key);
    const std::string& name = d.output(row.key);
    const std::string at = place.starts_with("--") ? place + ": " : place + ": output." + std::string(row.key) + ": ";
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(kit::pathOf(kit::inFolder(d.set, name)), ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
      return kit::Failure{at + "'" + name + "' is a file, not a folder"};
    }
  }
  // Each name's file is looked up once: a set may have thousands of pictures.
  for (Input& input : inputs) input.identity = kit::fileIdentity(input.path);
  std::vector<kit::FileIdentity> written;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const Planned& o = outputs[i];
    const std::string key = o.key.starts_with("tilemap[") ? o.key : "output." + o.key;
    const std::string at = o.place.starts_with("--") ? o.place + ": " : o.place + ": " + key + ": ";
    const std::string path = kit::inFolder(d.set, o.name);
    std::error_code ec;
    if (std::filesystem::is_directory(kit::pathOf(path), ec)) return kit::Failure{at + "'" + o.name + "' is a folder"};
    written.push_back(kit::fileIdentity(path));
    for (std::size_t j = 0; j < i; ++j) {
      if (kit::isSameFile(written[j], written[i])) {
        return kit::Failure{at + "the same file as output." + outputs[j].key + " (" + outputs[j].place + ")"};
      }
    }
    for (const Input& input : inputs) {
      if (kit::isSameFile(input.identity, written[i])) return kit::Failure{at + "the same file as " + input.what};
    }
  }
  return {};
}

int run(int argc, char** argv) {
  kit::CommandOptions parser(Tool,
                            "Builds a game's graphics from one description: the sprite ROM pair, the fix ROM, the "
                            "palettes,\na C header, an assembler include and a JSON map (see man gfxbuild).");
  std::string file;
  bool dryRun = false, listHosts = false;
  parser.optional("DESCRIPTION", file, "the description, a TOML file");
  parser.flag("-n,--dry-run", dryRun, "build and print the report; write nothing");
  std::string depfile, viewer, romset, neo, report;
  parser.text("--depfile", depfile, "also write a make rule: the outputs depend on the description and the pictures");
  parser.text("--viewer", viewer, "also write the viewer cartridge into this folder, for MAME (see man gfxbuild)");
  parser.text("--romset", romset, "also write the game's ROM set for MAME into this folder ([cartridge] program)");
  parser.text("--neo", neo, "also write the game as a .neo file for flash carts ([cartridge] program)");
  parser.text("--report", report, "also write the set as a page to look at: one HTML file (see man gfxbuild)");
  parser.flag("--list-hosts", listHosts, "list the MAME sets a cartridge can be, and stop");
  const kit::CommandOptions::Parsed parsed = parser.parse(kit::arguments(argc, argv));
  switch (parsed.kind) {
    case kit::CommandOptions::Parsed::Help:
      std::fputs(parsed.text.c_str(), stdout);
      return 0;
    case kit::CommandOptions::Parsed::Version:
      std::printf("%s", kit::versionLine(Tool).c_str());
      return 0;
    case kit::CommandOptions::Parsed::Mistake:
      std::fflush(stdout);
      std::fprintf(stderr, "%s: %s\nTry 'gfxbuild --help'.\n", Tool, parsed.text.c_str());
      return 2;
    case kit::CommandOptions::Parsed::Run:
      break;
  }
  if (listHosts) {
    std::fputs(hostTable().c_str(), stdout);
    return 0;
  }
  if (file.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: DESCRIPTION is required\nTry 'gfxbuild --help'.\n", Tool);
    return 2;
  }
  kit::nameInterruptedTool(Tool);
  kit::installCleanupHandlers();

  const auto start = std::chrono::steady_clock::now();
  kit::Result<kit::Description> description = kit::readDescription(file);
  if (!description) return kit::refuse(Tool, description.failure());
  kit::Description& d = *description;
  d.started = start;
  // A dependency file named on the command line, where make runs, stands in
  // for the description's own: its name as the description's other names
  // are, from the description's folder.
  // A dependency file or a viewer named on the command line, where make
  // runs, stands in for the description's own: its name as the
  // description's other names are, from the description's folder.
  const auto fromCommandLine = [&](const std::string& given, std::string_view key, const char* place) {
    if (given.empty()) return;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(kit::pathOf(d.set.folder), ec).lexically_normal();
    std::string name = kit::nameOf(std::filesystem::absolute(kit::pathOf(given), ec).lexically_normal().lexically_relative(folder));
    d.outputs[std::string(key)] = {name, place};
  };
  fromCommandLine(depfile, "depfile", "--depfile");
  fromCommandLine(viewer, "viewer", "--viewer");
  fromCommandLine(romset, "romset", "--romset");
  fromCommandLine(neo, "neo", "--neo");
  fromCommandLine(report, "report", "--report");
  if (kit::Status outputs = checkOutputs(file, d, plannedOutputs(d)); !outputs) {
    return kit::refuse(Tool, outputs.failure());
  }
  // A run killed while it put its set in place left a journal beside the
  // description: its set is finished or taken back before this one is built.
  // It is read under the locks a run holds while it puts a set in place, so
  // that a run still at work is waited for rather than mended.
  const std::string journal = kit::commitJournal(file);
  if (!dryRun) {
    std::vector<std::string> lockNames;
    for (const Planned& p : plannedOutputs(d)) lockNames.push_back(kit::inFolder(d.set, p.name));
    const kit::WriteLock lock(Tool, lockNames);
    const kit::Result<kit::Recovered> recovered = kit::recoverCommit(journal);
    if (!recovered) return kit::refuse(Tool, recovered.failure());
    if (*recovered == kit::Recovered::Finished) {
      kit::reportNote(Tool, "the last run was stopped while it put its set in place; its new files are now all in place");
    } else if (*recovered == kit::Recovered::TakenBack) {
      kit::reportNote(Tool, "the last run was stopped while it wrote its set; what it had begun is taken away");
    }
  }
  kit::Result<kit::BuiltSet> built = kit::buildSet(d.set);
  if (!built) return kit::refuse(Tool, built.failure());
  const kit::Result<kit::SetCartridges> cartridges = kit::buildCartridges(d, *built);
  if (!cartridges) return kit::refuse(Tool, cartridges.failure());
  // The pictures' files may add names of their own (an Aseprite file's tags).
  if (kit::Status names = kit::checkGeneratedNames(d, &*built); !names) return kit::refuse(Tool, names.failure());
  for (const std::string& note : built->notes) kit::reportNote(Tool, note);
  const kit::BuiltSet& set = *built;

  // The outputs named, each with its bytes and where it goes.
  struct Output {
    const kit::OutputRow* row;
    std::string name;  // as the description gives it
    std::string path;  // as the tool opens it
    kit::OutputContent content;
  };
  std::vector<Output> named;
  std::vector<std::string> names;
  std::vector<Planned> planned;  // for the checks, with each file's key and place
  for (const kit::OutputRow& row : kit::OutputTable) {
    if (!d.writes(row)) continue;
    std::vector<kit::MadeFile> files;
    try {
      files = row.make(row, d, set, *cartridges);
    } catch (const kit::Refusal& failed) {
      const std::string& place = d.outputPlace(row.key);
      return kit::refuse(Tool, kit::Failure{place + ": " + (place.starts_with("--") ? "" : "output." + std::string(row.key) + ": ") +
                                            failed.text});
    }
    for (kit::MadeFile& made : files) {
      named.push_back({&row, made.name, kit::inFolder(d.set, made.name), std::move(made.content)});
      names.push_back(named.back().path);
      std::string key(row.key), place = d.outputPlace(row.key);
      // A tile map's words: the key and the place of the tile map's own.
      for (std::size_t m = 0; m < d.tileMapFiles.size() && !row.inOutput; ++m) {
        if (d.tileMapFiles[m].words == made.name) {
          key = "tilemap[" + std::to_string(m + 1) + "].words";
          place = d.tileMapFiles[m].place;
        }
      }
      planned.push_back({made.name, key, place});
    }
  }
  // A ROM split into parts names its files only now.
  if (kit::Status outputs = checkOutputs(file, d, planned); !outputs) return kit::refuse(Tool, outputs.failure());

  for (const std::string& line : kit::summaryLines(d, set, *cartridges)) std::printf("%s\n", line.c_str());
  if (dryRun) {
    std::printf("dry run: nothing written\n");
    return 0;
  }
  // A build makes its output folders, as make's rules expect; a build that
  // fails takes away the ones it made.
  std::vector<std::string> written, unchanged;
  {
    kit::WriteLock lock(Tool, names);
    // The page tells the run's time up to its writing, its own making included.
    const auto sofar = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    for (Output& o : named) {
      if (o.row->key == "report") kit::stampPageTime(o.content.text, sofar.count());
    }
    std::vector<kit::OutputBytes> changed;
    for (const Output& o : named) {
      if (holds(o.path, o.content)) {
        unchanged.push_back(o.name);
        continue;
      }
      changed.push_back({std::string(o.row->what), o.path, o.content.view(), o.content.zeros});
      written.push_back(o.name);
    }
    if (kit::Status done = kit::writeAllOrNothing(changed, {true, journal}); !done) return kit::refuse(Tool, done.failure());
  }
  if (!written.empty()) std::printf("written: %s\n", joined(written).c_str());
  if (!unchanged.empty()) std::printf("unchanged: %s\n", joined(unchanged).c_str());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("time: %lld ms\n", static_cast<long long>(took.count()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return kit::endRun(Tool, run(argc, argv)); }
