// SPDX-License-Identifier: MIT
// What a running Linux shows of the firmware that booted it, and the
// messages about firmware variables that cannot be read or changed.
#include "tools/varstore/FirmwareVariables.h"

#include "tests/support/TemporaryDirectory.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FirmwareVendor : public testing::Test {
protected:
  void SetUp() override {
    Dir = testsupport::MakeTemporaryDirectory("firmware-vendor");
    ASSERT_FALSE(Dir.empty());
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

// Whether that names U-Boot (the messages then point to its variable file).
TEST_F(FirmwareVendor, UBootFromSmbiosOrTheDeviceTree) {
  const struct {
    const char *Name;
    const char *BiosVendor; // nullptr: no SMBIOS
    bool DeviceTreeVersion;
    bool UBoot;
  } Cases[] = {
      {"SmbiosUBoot", "U-Boot\n", false, true},
      {"SmbiosOther", "American Megatrends Inc.\n", false, false},
      {"SmbiosNamesItLater", "Vendor U-Boot\n", false, false},
      {"DeviceTreeOnly", nullptr, true, true},
      {"NeitherThere", nullptr, false, false},
  };
  for (const auto &C : Cases) {
    const fs::path Sysfs = Dir / C.Name;
    fs::create_directories(Sysfs);
    if (C.BiosVendor) {
      fs::create_directories(Sysfs / "class/dmi/id");
      std::ofstream(Sysfs / "class/dmi/id/bios_vendor") << C.BiosVendor;
    }
    if (C.DeviceTreeVersion) {
      fs::create_directories(Sysfs / "firmware/devicetree/base/chosen");
      std::ofstream(Sysfs / "firmware/devicetree/base/chosen/u-boot,version") << "2023.01";
    }
    EXPECT_EQ(varstore::FirmwareIsUBoot(Sysfs.string()), C.UBoot) << C.Name;
  }
}

TEST_F(FirmwareVendor, WritableOrNamedDirectoryHasNoMessage) {
  EXPECT_EQ(varstore::ReadOnlyVariablesMessage(Dir.string(), Dir.string()), std::nullopt);
  // Only the default directory is expected to be an efivarfs mount.
  EXPECT_EQ(varstore::UnavailableVariablesMessage(Dir.string(), Dir.string()), std::nullopt);
}

} // namespace
