// What every tool does when a file cannot be read or written: the exit status,
// the reason on stderr, and the files left on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/pcx_writer.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;

namespace {

// How each tool is run: `{in}` and `{out}` stand for the input and output
// names of the case, in the arguments or in the typed names.
struct ToolShape {
  const char* tool;
  std::vector<std::string> args;
  std::string typed;
  std::string input;       // the usual input
  std::string output;      // the usual output (cromdump's is always out.bin)
};

const ToolShape Shapes[] = {
    {"pcxcrom", {"0", "{in}", "{out}", "second.rom"}, "", "pic.pcx", "first.rom"},
    {"pcxsrom", {"0", "{in}", "{out}"}, "", "pic.pcx", "fix.rom"},
    {"lvlconv", {"0", "{in}", "{out}"}, "", "level.map", "level.bin"},
    {"sromdump", {}, "{in}\n{out}\n", "s1.rom", "planar.bin"},
    {"srompack", {}, "{in}\n{out}\n", "s1.rom", "packed.rom"},
    {"cromdump", {}, "{in}\nc2.rom\n", "c1.rom", "out.bin"},
    {"crompack", {}, "{in}\n{out}\nsecond.rom\n", "decoded.bin", "first.rom"},
};

std::string substitute(std::string text, const std::string& in, const std::string& out) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{in}", in}, {"{out}", out}}) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

// The inputs every tool may read, and earlier outputs of every tool.
std::map<std::string, Bytes> startingFiles() {
  Bytes pixels(64 * 64);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 13);
  Bytes map(308, 0);
  map[13] = 16;  // 4096 x 1 cells
  map[16] = 1;
  map.resize(308 + 20 * 4096, 7);
  std::map<std::string, Bytes> files = {
      {"pic.pcx", testkit::makePcx16(64, 64, pixels)},
      {"level.map", map},
      {"s1.rom", Bytes(5000, 0x31)},
      {"c1.rom", Bytes(64 * 100, 0x32)},
      {"c2.rom", Bytes(64 * 100, 0x33)},
      {"decoded.bin", Bytes(128 * 200, 0x34)},
  };
  for (const char* name : {"first.rom", "second.rom", "fix.rom", "level.bin", "planar.bin", "packed.rom", "out.bin"}) {
    files[name] = Bytes(3000, 0x5A);
  }
  return files;
}

enum class Fault { PartialWrite, ReadOnlyDirectory, OutputIsDirectory, InputIsDirectory, MissingInput };

struct FaultCase {
  Fault fault;
  const char* what;
  const char* reason;  // a part of the message on stderr
};

const FaultCase FaultCases[] = {
    {Fault::PartialWrite, "a write that fails part-way", "cannot write"},
    {Fault::ReadOnlyDirectory, "a read-only directory", nullptr},  // the system's reason, found when it is made
    {Fault::OutputIsDirectory, "an output that is a directory", "directory"},
    {Fault::InputIsDirectory, "an input that is a directory", "directory"},
    {Fault::MissingInput, "a missing input", "such file"},
};

}  // namespace

// One case for each tool and fault, so that a fault this machine cannot make
// skips that case alone.
class Faults : public testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(Faults, ToolFailsCleanly) {
  const ToolShape& shape = Shapes[std::get<0>(GetParam())];
  const FaultCase& fault = FaultCases[std::get<1>(GetParam())];
  SCOPED_TRACE(std::string(shape.tool) + ": " + fault.what);
  Sandbox box;
  std::string reason = fault.reason ? fault.reason : "";
  // Earlier outputs are there, and must stay as they were.
  auto before = startingFiles();
  for (const auto& [name, bytes] : before) box.write(name, bytes);
  std::string in = shape.input;
  std::string out = shape.output;
  testkit::RunOptions options;
  switch (fault.fault) {
    case Fault::PartialWrite:
      KIT_POSIX_ONLY("RLIMIT_FSIZE");
      options.fileSizeLimit = 4096;
      break;
    case Fault::ReadOnlyDirectory:
      if (const auto refusal = box.lockDirectory()) {
        reason = *refusal;
      } else {
        GTEST_SKIP() << "this file system cannot make a directory read-only";
      }
      break;
    case Fault::OutputIsDirectory:
      if (std::string(shape.tool) == "cromdump") {
        std::filesystem::remove(box.path("out.bin"));
        before.erase("out.bin");
        std::filesystem::create_directory(box.path("out.bin"));
      } else {
        out = "folder";
        std::filesystem::create_directory(box.path("folder"));
      }
      break;
    case Fault::InputIsDirectory:
      in = "folder";
      std::filesystem::create_directory(box.path("folder"));
      break;
    case Fault::MissingInput:
      in = "none";
      break;
  }
  std::vector<std::string> args;
  for (const auto& arg : shape.args) args.push_back(substitute(arg, in, out));
  options.input = substitute(shape.typed, in, out);
  const auto result = box.run(shape.tool, args, options);
  box.unlockDirectory();

  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
  EXPECT_EQ(result.err.rfind(std::string(shape.tool) + ": ", 0), 0u) << result.err;
  // Every file that was there is as it was, and nothing else is left.
  const auto& expected = before;  // written before the run; nothing changed since
  EXPECT_EQ(result.files.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(result.files.count(name)) << name;
    EXPECT_EQ(result.files.at(name), bytes) << name;
  }
}

std::string caseName(const testing::TestParamInfo<Faults::ParamType>& info) {
  static const char* const names[] = {"PartialWrite", "ReadOnlyDirectory", "OutputIsDirectory", "InputIsDirectory",
                                      "MissingInput"};
  return std::string(Shapes[std::get<0>(info.param)].tool) + "_" + names[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryTool, Faults,
                         testing::Combine(testing::Range<std::size_t>(0, std::size(Shapes)),
                                          testing::Range<std::size_t>(0, std::size(FaultCases))),
                         caseName);
