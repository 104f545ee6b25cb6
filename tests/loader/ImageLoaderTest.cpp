// SPDX-License-Identifier: MIT
// The loader on the real images of the build: the gate driver and a probe
// whose data holds absolute pointers (so it carries DIR64 relocations).
#include "loader/ImageLoader.h"
#include "tests/support/FirmwareFixture.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <vector>

namespace {

using ::testing::HasSubstr;

class ImageLoaderTest : public FirmwareTest {};

TEST_F(ImageLoaderTest, GateImageIsAnX64BootServiceDriver) {
  const std::vector<std::uint8_t> File = loader::ReadImageFile(NSG_GATE_IMAGE);
  const loader::ImageLayout L = loader::ParseImage(File);
  EXPECT_EQ(L.Machine, 0x8664);
  EXPECT_EQ(L.Subsystem, 11);
  ASSERT_FALSE(L.Sections.empty());
  EXPECT_EQ(L.Sections[0].Name, ".text");
  EXPECT_GE(L.EntryPoint, L.Sections[0].VirtualAddress);
}

TEST_F(ImageLoaderTest, ProbeRunsOnlyWithItsPointersRelocated) {
  const std::vector<std::uint8_t> File = loader::ReadImageFile(NSG_PROBE_IMAGE);
  const loader::LoadedImage Image(File);
  EXPECT_GT(Image.RelocationsApplied(), 0u);
  EXPECT_NE(reinterpret_cast<std::uint64_t>(Image.Base()), Image.Layout().PreferredBase)
      << "mapped at the preferred base: the relocations were not exercised";
  EXPECT_EQ(Image.Start(Fw.ImageHandle(), Fw.SystemTable()), 7u + 30u + 7u);
  EXPECT_EQ(Fw.ConsoleOutput(), u"relocated pointers work\r\n");
}

TEST_F(ImageLoaderTest, TwoCopiesAtDifferentAddressesBothWork) {
  const std::vector<std::uint8_t> File = loader::ReadImageFile(NSG_PROBE_IMAGE);
  loader::LoadedImage First(File);
  loader::LoadedImage Second(File);
  ASSERT_NE(First.Base(), Second.Base());
  // Moving keeps the mapping alive; the moved-from object owns nothing.
  loader::LoadedImage Moved(std::move(First));
  EXPECT_EQ(First.Base(), nullptr);
  EXPECT_EQ(Moved.Start(Fw.ImageHandle(), Fw.SystemTable()), 44u);
  EXPECT_EQ(Second.Start(Fw.ImageHandle(), Fw.SystemTable()), 44u);
  EXPECT_EQ(Fw.ConsoleOutput(), u"relocated pointers work\r\nrelocated pointers work\r\n");
}

TEST_F(ImageLoaderTest, CodeIsMappedReadOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::uint8_t> File = loader::ReadImageFile(NSG_PROBE_IMAGE);
  const loader::LoadedImage Image(File);
  volatile std::uint8_t *Entry = reinterpret_cast<std::uint8_t *>(Image.EntryPoint());
  // A fault kills the child (plain build) or makes the sanitizer end it.
  EXPECT_DEATH(*Entry = 0xCC, "");
}

TEST(ImageFileTest, MissingOrNonRegularFilesAreRefused) {
  for (const char *Path : {"/nonexistent/NetworkStackGate.efi", "/"}) {
    try {
      loader::ReadImageFile(Path);
      ADD_FAILURE() << Path << " was read";
    } catch (const loader::ImageError &E) {
      EXPECT_THAT(E.what(), HasSubstr("cannot open image")) << Path;
    }
  }
}

} // namespace
