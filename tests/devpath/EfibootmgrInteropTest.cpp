// SPDX-License-Identifier: MIT
// devpath and efibootmgr on the same efivarfs-style directory (efibootmgr
// reads and writes one named by EFIVARFS_PATH): efibootmgr lists what
// devpath boot create wrote, and devpath lists, byte for byte, what
// efibootmgr --create wrote. A test of compatibility: the tool does not
// need efibootmgr. Under CI=true a missing efibootmgr fails the test.
#include "tests/devpath/BootCliFixture.h"
#include "tests/devpath/TypicalEntries.h"
#include "tests/support/DiskImages.h"
#include "tests/support/FatImage.h"
#include "tests/support/LoopDevice.h"
#include "tools/common/GuidText.h"
#include "tools/common/HexText.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace {

using namespace devpath_test;

const char *const Efibootmgr = "/usr/bin/efibootmgr";

// efibootmgr -v lines: "BootOrder: 0000,0001", "Boot0000* debian\t...".
struct EfibootmgrListing {
  std::string Order, Next, Timeout;
  std::vector<std::string> Entries; // "Boot0000* debian" (number, mark, description)
};

EfibootmgrListing ParseEfibootmgr(const std::string &Out) {
  EfibootmgrListing L;
  std::istringstream In(Out);
  for (std::string Line; std::getline(In, Line);) {
    auto Value = [&](const char *Key, std::string *To) {
      if (Line.rfind(Key, 0) != 0)
        return false;
      *To = Line.substr(std::string(Key).size());
      return true;
    };
    if (Value("BootOrder: ", &L.Order) || Value("BootNext: ", &L.Next) ||
        Value("Timeout: ", &L.Timeout))
      continue;
    if (Line.rfind("Boot", 0) == 0 && Line.size() > 9 && (Line[8] == '*' || Line[8] == ' '))
      L.Entries.push_back(Line.substr(0, Line.find('\t')));
  }
  return L;
}

class Interop : public BootCli {
protected:
  void SetUp() override {
    BootCli::SetUp();
    if (::access(Efibootmgr, X_OK) != 0) {
      if (disk_test::InCi())
        FAIL() << Efibootmgr << " is missing (CI installs the efibootmgr package)";
      GTEST_SKIP() << Efibootmgr << " is not installed";
    }
  }
  void TearDown() override {
    Loop.Detach();
    if (!Image.empty())
      std::filesystem::remove(Image);
    BootCli::TearDown();
  }

  toolrun::Run RunEfibootmgr(const std::vector<std::string> &Args) {
    std::vector<std::string> Full = {"EFIVARFS_PATH=" + Dir.string() + "/", Efibootmgr};
    Full.insert(Full.end(), Args.begin(), Args.end());
    return toolrun::RunProgram("/usr/bin/env", Full);
  }

  // A 64 MiB disk image with a GPT holding one partition (LBA 2048, 65536
  // sectors, GUID PartitionGuid), attached to a loop device: efibootmgr
  // --create reads the partition table of a block device.
  bool AttachDisk(std::string *Why) {
    disk_test::ImageContents S;
    S.Partitions = {{1, 2048, 65536, disk_test::EspType, *tool::ParseGuid(PartitionGuid), 0xEF}};
    Image = Dir.string() + ".img";
    disk_test::WriteImage(Image, S);
    return Loop.Attach(Image, 512, false, Why);
  }

  const char *PartitionGuid = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
  std::string Image;
  disk_test::LoopDevice Loop;
};

// efibootmgr -v shows the five typical entries devpath wrote, with the same
// descriptions, active marks, BootOrder, BootNext and Timeout.
TEST_F(Interop, EfibootmgrListsWhatDevpathWrote) {
  const auto &T = TypicalEntries();
  std::vector<std::string> Expected;
  for (std::size_t I = 0; I < T.size(); ++I) {
    std::vector<std::string> Args = {"boot",           "create", "--label",
                                     T[I].Description, "--path", T[I].Path};
    if (!T[I].OptionalData.empty()) {
      Args.push_back("--optional-data");
      Args.push_back(tool::ToHex(T[I].OptionalData));
    }
    ASSERT_EQ(OnDir(Args).Exit, 0);
    Expected.push_back("Boot000" + std::to_string(I) + (I == 3 ? "  " : "* ") + T[I].Description);
  }
  ASSERT_EQ(OnDir({"boot", "deactivate", "0003"}).Exit, 0);
  ASSERT_EQ(OnDir({"boot", "next", "0002"}).Exit, 0);
  ASSERT_EQ(OnDir({"boot", "timeout", "7"}).Exit, 0);

  toolrun::Run R = RunEfibootmgr({"-v"});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  EfibootmgrListing L = ParseEfibootmgr(R.Out);
  // Each new entry went first in BootOrder.
  EXPECT_EQ(L.Order, "0004,0003,0002,0001,0000") << R.Out;
  EXPECT_EQ(L.Next, "0002") << R.Out;
  EXPECT_EQ(L.Timeout, "7 seconds") << R.Out;
  // efibootmgr lists the entries by number.
  EXPECT_EQ(L.Entries, Expected) << R.Out;
  // It prints an NVMe node's EUI-64 reversed: the node holds 00-25-38-...
  EXPECT_NE(R.Out.find("NVMe(0x1,D1-5C-B2-71-B5-38-25-00)"), std::string::npos) << R.Out;

  // A reorder and a delete, seen by efibootmgr too.
  ASSERT_EQ(OnDir({"boot", "order", "0,1,2,3,4"}).Exit, 0);
  ASSERT_EQ(OnDir({"boot", "delete", "0001"}).Exit, 0);
  R = RunEfibootmgr({"-v"});
  L = ParseEfibootmgr(R.Out);
  EXPECT_EQ(L.Order, "0000,0002,0003,0004") << R.Out;
  EXPECT_EQ(L.Entries.size(), 4u) << R.Out;
}

// efibootmgr --create on a loop device, listed by devpath; and devpath's own
// load option from the same text is the bytes efibootmgr wrote. efibootmgr
// builds entries only from a disk and partition, so the network and NVMe
// entries of the typical five cannot come from it.
TEST_F(Interop, DevpathListsWhatEfibootmgrWrote) {
  if (::geteuid() != 0) {
    if (disk_test::InCi())
      FAIL() << "CI runs as root: loop devices must be available";
    GTEST_SKIP() << "attaching a loop device needs root";
  }
  std::string Why;
  if (!AttachDisk(&Why)) {
    if (disk_test::InCi())
      FAIL() << Why;
    GTEST_SKIP() << Why;
  }
  const Bytes Windows = WindowsOptionalData();
  {
    std::ofstream(Dir.string() + ".opt", std::ios::binary)
        .write(reinterpret_cast<const char *>(Windows.data()),
               static_cast<std::streamsize>(Windows.size()));
  }
  struct Created {
    const char *Label, *Loader;
    bool WithData;
  } Made[] = {
      {"debian", "\\EFI\\debian\\shimx64.efi", false},
      {"Windows Boot Manager", "\\EFI\\Microsoft\\Boot\\bootmgfw.efi", true},
      {"USB stick", "\\EFI\\BOOT\\BOOTX64.EFI", false},
  };
  for (const Created &C : Made) {
    std::vector<std::string> Args = {"--create", "--disk", Loop.Path(), "--part", "1",
                                     "--label",  C.Label,  "--loader",  C.Loader};
    if (C.WithData) {
      Args.push_back("--append-binary-args");
      Args.push_back(Dir.string() + ".opt");
    }
    toolrun::Run R = RunEfibootmgr(Args);
    ASSERT_EQ(R.Exit, 0) << R.Err;
  }
  std::filesystem::remove(Dir.string() + ".opt");
  toolrun::Run R = RunEfibootmgr({"-v"});
  const std::string Order = ParseEfibootmgr(R.Out).Order;
  ASSERT_EQ(Order, "0002,0001,0000") << R.Out;

  R = OnDir({"boot-entries", "--json"});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  nlohmann::json J = nlohmann::json::parse(R.Out);
  EXPECT_EQ(J["BootOrder"], nlohmann::json({"0002", "0001", "0000"}));
  ASSERT_EQ(J["entries"].size(), 3u);
  const std::string Disk = std::string("HD(1,GPT,") + PartitionGuid + ",0x800,0x10000)/";
  for (std::size_t I = 0; I < 3; ++I) {
    const Created &C = Made[2 - I];
    const nlohmann::json &E = J["entries"][I];
    SCOPED_TRACE(C.Label);
    EXPECT_EQ(E["description"], C.Label);
    EXPECT_EQ(E["device_paths"], nlohmann::json({Disk + C.Loader}));
    EXPECT_EQ(E["optional_data_hex"], C.WithData ? tool::ToHex(Windows) : "");

    // The same entry from text is the same bytes.
    std::vector<std::string> Args = {"make-load-option", "--description", C.Label,
                                     "--path",           Disk + C.Loader, "--with-attributes"};
    if (C.WithData) {
      Args.push_back("--optional-data");
      Args.push_back(tool::ToHex(Windows));
    }
    toolrun::Run Made = Devpath(Args);
    ASSERT_EQ(Made.Exit, 0) << Made.Err;
    const DirectoryBytes Files = Read();
    const auto File =
        Files.find(devpath::GlobalVariableFile("Boot" + E["number"].get<std::string>()));
    ASSERT_NE(File, Files.end());
    EXPECT_EQ(Made.Out, tool::ToHex(File->second) + "\n");
  }
}

// The entry efibootmgr --create writes for a partition of a loop device,
// and the one devpath boot create writes from the same disk, partition,
// loader and label, are the same bytes: on GPT and MBR disks, with 512 and
// 4096-byte sectors (HD() counts the device's logical blocks). devpath
// looks for the loader first (with mtools: the partition is not mounted).
TEST_F(Interop, DevpathWritesWhatEfibootmgrWrites) {
  if (::geteuid() != 0) {
    if (disk_test::InCi())
      FAIL() << "CI runs as root: loop devices must be available";
    GTEST_SKIP() << "attaching a loop device needs root";
  }
  const std::string Loader = "\\EFI\\test\\x.efi";
  for (const bool Gpt : {true, false})
    for (const std::uint32_t Block : {512u, 4096u}) {
      SCOPED_TRACE(std::string(Gpt ? "GPT, " : "MBR, ") + std::to_string(Block));
      disk_test::ImageContents S;
      S.Gpt = Gpt;
      S.Block = Block;
      S.Blocks = (64u << 20) / Block;
      const std::uint64_t MiB = (1u << 20) / Block;
      S.Partitions = {
          {1, MiB, 32 * MiB, disk_test::EspType, *tool::ParseGuid(PartitionGuid), 0xEF}};
      Image = Dir.string() + ".img";
      disk_test::WriteImage(Image, S);
      std::string Why;
      if (!disk_test::MakeFatPartition(Image, MiB, Block, 32768, {{"/EFI/test/x.efi", "x"}},
                                       &Why) ||
          !Loop.Attach(Image, Block, true, &Why)) {
        if (disk_test::InCi())
          FAIL() << Why;
        GTEST_SKIP() << Why;
      }
      const std::filesystem::path Theirs = Dir.string() + ".efibootmgr";
      std::filesystem::create_directory(Theirs);
      toolrun::Run R =
          toolrun::RunProgram("/usr/bin/env", {"EFIVARFS_PATH=" + Theirs.string() + "/", Efibootmgr,
                                               "--create", "--disk", Loop.Path(), "--part", "1",
                                               "--loader", Loader, "--label", "test"});
      EXPECT_EQ(R.Exit, 0) << R.Err;
      R = OnDir({"boot", "create", "--disk", Loop.Path(), "--part", "1", "--loader", Loader,
                 "--label", "test"});
      EXPECT_EQ(R.Exit, 0) << R.Err;
      const DirectoryBytes Ours = Read();
      std::filesystem::remove_all(Dir);
      std::filesystem::rename(Theirs, Dir);
      EXPECT_EQ(Ours, Read());
      EXPECT_EQ(Ours.size(), 2u); // Boot0000 and BootOrder
      std::filesystem::remove_all(Dir);
      std::filesystem::create_directory(Dir);
      Loop.Detach();
    }
}

} // namespace
