// Many runs at once, and many kills: concurrent appends to one pair, and
// kills at every moment of a run. Slow, so labelled apart from the others.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "common/output_file.h"
#include "support/pcx_writer.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;
using testkit::Bytes;
using testkit::Sandbox;
using testkit::sliceOf;

namespace {

// A picture of one 16x16 tile, every pixel colour `index`.
Bytes tilePicture(std::uint8_t index) { return testkit::makePcx256(16, 16, Bytes(256, index)); }

int waitFor(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(Stress, ConcurrentAppendsToOnePairBothLand) {
  // Two runs started together append to one pair at different offsets, as
  // make -j does; 200 times, neither picture may be lost.
  Sandbox box;
  box.write("a.pcx", tilePicture(1));
  box.write("b.pcx", tilePicture(2));
  int lost = 0;
  for (int round = 0; round < 200; ++round) {
    fs::remove(box.path("r1"));
    fs::remove(box.path("r2"));
    const int first = box.start("pcxcrom", {"64", "a.pcx", "r1", "r2"});
    const int second = box.start("pcxcrom", {"512000", "b.pcx", "r1", "r2"});
    ASSERT_EQ(waitFor(first), 0);
    ASSERT_EQ(waitFor(second), 0);
    const Bytes r1 = box.read("r1");
    ASSERT_EQ(r1.size(), 1048576u);
    // Colour 1 sets plane 0 (every even Rom1 byte), colour 2 plane 1.
    if (r1[64] != 0xFF || r1[512000 + 1] != 0xFF) ++lost;
  }
  EXPECT_EQ(lost, 0) << "of 200 pairs of runs";

  // The same for a fix ROM.
  for (int round = 0; round < 50; ++round) {
    fs::remove(box.path("s1"));
    const int first = box.start("pcxsrom", {"0", "a.pcx", "s1"});
    const int second = box.start("pcxsrom", {"1024", "b.pcx", "s1"});
    ASSERT_EQ(waitFor(first), 0);
    ASSERT_EQ(waitFor(second), 0);
    const Bytes s1 = box.read("s1");
    ASSERT_EQ(s1[24576], 0x11) << round;
    ASSERT_EQ(s1[24576 + 1024], 0x22) << round;
  }
}

TEST(Stress, KillsLeaveNoTemporaryFileAndNoTornImage) {
  // pcxcrom appending to a 64 MiB pair, killed 200 times at moments spread
  // over its run, by SIGKILL and by Ctrl-C in turn: each image is the old
  // one or the new one, whole, and nothing else is left in the folder.
  Sandbox box;
  constexpr std::size_t Size = 64u << 20;
  box.write("pic.pcx", tilePicture(15));
  box.write("c1.rom", Bytes(Size, 0x11));
  box.write("c2.rom", Bytes(Size, 0x22));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(waitFor(box.start("pcxcrom", {"64", "pic.pcx", "c1.rom", "c2.rom"})), 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  box.write("c1.rom", Bytes(Size, 0x11));
  box.write("c2.rom", Bytes(Size, 0x22));
  std::mt19937 random(7);
  int left = 0, torn = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const int pid = box.start("pcxcrom", {"64", "pic.pcx", "c1.rom", "c2.rom"});
    usleep(static_cast<useconds_t>(random() % static_cast<unsigned>(whole.count() + 1)));
    ::kill(pid, kill % 2 ? SIGINT : SIGKILL);
    waitFor(pid);
    left += static_cast<int>(box.namesBut({"pic.pcx", "c1.rom", "c2.rom"}).size());
    for (const char* name : {"c1.rom", "c2.rom"}) {
      // The tile's slice, the bytes around it and the last byte tell the old
      // image from the new one.
      const std::uint8_t old = name[1] == '1' ? 0x11 : 0x22;
      std::ifstream in(box.path(name), std::ios::binary);
      Bytes head(192), tail(1);
      in.read(reinterpret_cast<char*>(head.data()), 192);
      in.seekg(static_cast<std::streamoff>(Size - 1));
      in.read(reinterpret_cast<char*>(tail.data()), 1);
      const bool whole = fs::file_size(box.path(name)) == Size && in.good() && tail[0] == old && head[0] == old &&
                         head[128] == old;
      const bool isOld = whole && sliceOf(head, 64, 64) == Bytes(64, old);
      const bool isNew = whole && sliceOf(head, 64, 64) == Bytes(64, 0xFF);
      if (!isOld && !isNew) ++torn;
    }
    for (const std::string& other : box.namesBut({"pic.pcx", "c1.rom", "c2.rom"})) fs::remove(box.path(other));
  }
  EXPECT_EQ(left, 0) << "temporary files left by 200 kills";
  EXPECT_EQ(torn, 0) << "images neither old nor new after 200 kills";
}

namespace {

// Every file and folder under `folder` but the named inputs: names ending
// in '/' are folders.
std::map<std::string, Bytes> stateOf(const Sandbox& box, const std::set<std::string>& inputs) {
  std::map<std::string, Bytes> state;
  for (const auto& entry : fs::recursive_directory_iterator(box.dir())) {
    const std::string name = fs::relative(entry.path(), box.dir()).generic_string();
    if (inputs.count(name)) continue;
    if (entry.is_directory()) {
      state[name + "/"] = {};
    } else {
      state[name] = box.read(name);
    }
  }
  return state;
}

// A picture of `tiles` random 16x16 tiles in a row of 64, colours 1 to 15.
Bytes randomSheet(std::mt19937& random, int tiles) {
  const int across = 64, rows = (tiles + across - 1) / across;
  Bytes pixels(static_cast<std::size_t>(across * 16) * static_cast<std::size_t>(rows * 16), 0);
  std::uniform_int_distribution<int> colour(1, 15);
  for (std::uint8_t& p : pixels) p = static_cast<std::uint8_t>(colour(random));
  return testkit::makePcx256(across * 16, rows * 16, pixels);
}

}  // namespace

TEST(Stress, AnInterruptedBuildLeavesTheOldSetOrTheNew) {
  // A set of many files (ROMs, code, map, a viewer cartridge's folder) built
  // over another set or into a fresh folder, interrupted at 50 moments
  // spread over the run by Ctrl-C and by SIGKILL: after Ctrl-C every file
  // and folder is the old set's or, all of them, the new one's; after
  // SIGKILL the same once the journal the run left is recovered as the next
  // run recovers it. Nothing else is left.
  Sandbox box;
  std::mt19937 random(11);
  box.write("a.pcx", randomSheet(random, 4096));
  box.write("b.pcx", randomSheet(random, 4096));
  const auto description = [](const std::string& picture) {
    return "[output]\nc1 = \"out/rom/c1.rom\"\nc2 = \"out/rom/c2.rom\"\npalettes = \"out/pal.bin\"\n"
           "c_header = \"out/code/gfx.h\"\nasm_include = \"out/code/gfx.inc\"\nmap = \"out/gfx.json\"\n"
           "viewer = \"out/viewer/\"\n\n[[sprite]]\nname = \"sheet\"\npicture = \"" + picture + "\"\nframe_width = 64\nframe_height = 64\n";
  };
  const std::set<std::string> inputs = {"a.pcx", "b.pcx", "game.toml"};
  const std::string journal = kit::commitJournal(box.path("game.toml").string());

  box.write("game.toml", description("a.pcx"));
  const auto first = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::map<std::string, Bytes> before = stateOf(box, inputs);
  box.write("game.toml", description("b.pcx"));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(box.run("gfxbuild", {"game.toml"}).status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::map<std::string, Bytes> after = stateOf(box, inputs);
  ASSERT_GT(after.size(), 12u);

  const auto restore = [&](const std::map<std::string, Bytes>& state) {
    fs::remove_all(box.path("out"));
    for (const auto& [name, bytes] : state) {
      if (name.ends_with("/")) {
        fs::create_directories(box.path(name));
      } else {
        box.write(name, bytes);
      }
    }
  };
  int mixed = 0, oldSets = 0, newSets = 0, recovered = 0;
  for (const bool fresh : {true, false}) {
    const std::map<std::string, Bytes> old = fresh ? std::map<std::string, Bytes>{} : before;
    for (const int signal : {SIGINT, SIGKILL}) {
      for (int moment = 0; moment < 50; ++moment) {
        restore(old);
        const int pid = box.start("gfxbuild", {"game.toml"});
        usleep(static_cast<useconds_t>(whole.count() * (2 * moment + 1) / 100));
        ::kill(pid, signal);
        waitFor(pid);
        if (fs::exists(journal) || fs::exists(journal + ".new")) {
          EXPECT_EQ(signal, SIGKILL) << "a journal is left only by a kill that cannot be caught";
          const kit::Result<kit::Recovered> done = kit::recoverCommit(journal);
          EXPECT_TRUE(done) << done.reason();
          ++recovered;
        }
        const std::map<std::string, Bytes> now = stateOf(box, inputs);
        if (now == old) {
          ++oldSets;
        } else if (now == after) {
          ++newSets;
        } else {
          ++mixed;
          ADD_FAILURE() << (fresh ? "into a fresh folder" : "over a set") << ", signal " << signal << " at moment "
                        << moment << ": " << now.size() << " files and folders, neither the old set nor the new, "
                        << now.begin()->first;
        }
      }
    }
  }
  EXPECT_EQ(mixed, 0);
  // The moments reach both sides of the run's end.
  EXPECT_GT(oldSets, 0);
  EXPECT_GT(newSets, 0);
  std::printf("old set %d times, new set %d, a journal recovered %d times\n", oldSets, newSets, recovered);

  // Two runs at once over one set: the later waits for the other's renames
  // rather than mending its journal while they happen; both end well.
  for (int round = 0; round < 20; ++round) {
    restore(round % 2 ? before : std::map<std::string, Bytes>{});
    const int first = box.start("gfxbuild", {"game.toml"});
    const int second = box.start("gfxbuild", {"game.toml"});
    EXPECT_EQ(waitFor(first), 0) << round;
    EXPECT_EQ(waitFor(second), 0) << round;
    EXPECT_TRUE(stateOf(box, inputs) == after) << round;
  }
  // The same at the moment that matters, made to last: a run that holds the
  // lock of the set's folder and has written "renaming" in its journal is
  // waited for; a run that then finds no journal mends nothing.
  restore(before);
  box.write("out/rom/.other.tmp", Bytes{7});
  box.write(".game.toml.commit", "kit set commit 1\nrenaming\nfile " + box.path("out/rom/.other.tmp").string() + " " +
                                     box.path("out/rom/c1.rom").string() + "\n");
  const int held = open(box.path("out/rom").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const int waiting = box.start("gfxbuild", {"game.toml"});
  usleep(600000);
  EXPECT_TRUE(fs::exists(box.path("out/rom/.other.tmp"))) << "the other run's file is left to it";
  EXPECT_TRUE(fs::exists(journal)) << "the other run's journal is left to it";
  // The other run ends: its rename done, its journal gone.
  fs::rename(box.path("out/rom/.other.tmp"), box.path("out/rom/c1.rom"));
  fs::remove(journal);
  close(held);
  EXPECT_EQ(waitFor(waiting), 0);
  EXPECT_TRUE(stateOf(box, inputs) == after);
}
