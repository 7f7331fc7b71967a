// Many runs at once, and many kills: concurrent appends to one pair, and
// kills at every moment of a run. Slow, so labelled apart from the others.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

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
