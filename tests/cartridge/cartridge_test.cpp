// A cartridge's program header as the description says, and the security
// code copied from a program ROM the user owns, in whichever byte order
// and half of the file its header is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cartridge/cartridge.h"
#include "support/tool_runner.h"

namespace {

using kit::Bytes;

// A program of `size` bytes with a header: "NEO-GEO", the soft DIPs at 0x300
// and the security code's room at 0x200.
Bytes program(std::size_t size = 0x400) {
  Bytes p(size, 0);
  const std::string neoGeo = "NEO-GEO";
  std::copy(neoGeo.begin(), neoGeo.end(), p.begin() + 0x100);
  p[0x114] = 2;
  p[0x118] = 0x03;  // soft DIPs at 0x300
  p[0x184] = 0x02;  // security code at 0x200
  return p;
}

Bytes swapped(Bytes b) {
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

TEST(Cartridge, TheHeaderSaysWhatTheDescriptionSays) {
  Bytes p = program();
  kit::HeaderFields fields;
  fields.ngh = 0x0999;
  fields.name = "HERO";
  fields.eyecatcherBank = 1;
  fields.securityCode = Bytes(122, 0x5A);
  ASSERT_TRUE(kit::patchHeader(p, fields, "the program"));
  EXPECT_EQ(p[0x108], 0x09);
  EXPECT_EQ(p[0x109], 0x99);
  EXPECT_EQ(std::string(p.begin() + 0x300, p.begin() + 0x310), "HERO            ");
  EXPECT_EQ(p[0x114], 0);  // the system draws the startup animation ...
  EXPECT_EQ(p[0x115], 1);  // ... from bank 1
  EXPECT_TRUE(std::all_of(p.begin() + 0x200, p.begin() + 0x200 + 122, [](std::uint8_t b) { return b == 0x5A; }));
  EXPECT_EQ(p[0x200 + 122], 0);

  // Nothing given: nothing changed.
  Bytes same = program();
  ASSERT_TRUE(kit::patchHeader(same, {}, "the program"));
  EXPECT_EQ(same, program());

  Bytes headless(0x400, 0);
  EXPECT_EQ(kit::patchHeader(headless, fields, "the program 'a.bin'").reason(), "the program 'a.bin' has no program header: \"NEO-GEO\" is not at 0x100");
  Bytes odd = program();
  odd[0x185] = 0x01;  // 0x201
  EXPECT_EQ(kit::patchHeader(odd, fields, "the program").reason(),
            "the program: its security code's address at 0x182 (513) is odd or leads past its end");
}

TEST(Cartridge, TheSecurityCodeFromAProgramRomInEitherOrder) {
  testkit::Sandbox box;
  Bytes owned = program(0x1000);
  for (std::size_t i = 0; i < 122; ++i) owned[0x200 + i] = static_cast<std::uint8_t>(i + 1);
  const Bytes code(owned.begin() + 0x200, owned.begin() + 0x200 + 122);
  // As the 68000 reads it; byte-swapped as MAME's files; a 2 MiB file whose
  // second half MAME maps at 0.
  Bytes halves(0x100000, 0xFF);
  halves.insert(halves.end(), owned.begin(), owned.end());
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"plain.bin", owned}, {"mame.p1", swapped(owned)}, {"halves.p1", swapped(halves)}};
  for (const auto& [name, bytes] : files) {
    box.write(name, bytes);
    const kit::Result<Bytes> read = kit::securityCodeOf(box.path(name).string());
    ASSERT_TRUE(read) << name << ": " << read.reason();
    EXPECT_EQ(*read, code) << name;
  }
  Bytes odd = owned;
  odd[0x185] = 0x01;
  box.write("odd.bin", odd);
  box.write("short.bin", program(0x240));
  box.write("none.bin", Bytes(0x400, 0));
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"odd.bin", "the security code's address at 0x182 is odd (513): not a program ROM the system starts"},
      {"short.bin", "the security code's address at 0x182 (512) leads past the file's 576 bytes"},
      {"none.bin", "is not a cartridge's program ROM: \"NEO-GEO\" is not at 0x100"},
      {"missing.bin", "cannot read the security code's program ROM"},
  };
  for (const auto& [name, why] : refused) {
    const kit::Result<Bytes> read = kit::securityCodeOf(box.path(name).string());
    ASSERT_FALSE(read) << name;
    EXPECT_NE(read.reason().find(why), std::string::npos) << read.reason();
  }
}

}  // namespace
