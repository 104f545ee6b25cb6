// SPDX-License-Identifier: MIT
// path-of and esp on this machine's own block devices: disk images attached
// to loop devices (512 and 4096-byte sectors), a FAT filesystem mounted from
// one, a filesystem attached whole. Needs root for losetup and mount: it
// skips with the reason elsewhere, and under CI=true (which runs as root) a
// refused losetup or mount fails instead. Every loop device and mount is
// undone by its fixture whatever the outcome.
#include "tests/support/DiskImages.h"
#include "tests/support/LoopDevice.h"
#include "tests/support/TemporaryDirectory.h"

#include <nsg/devpath.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

using namespace disk_test;
namespace fs = std::filesystem;

constexpr EFI_GUID PartGuid = {
    0x3F2504E0, 0x4F89, 0x11D3, {0x9A, 0x0C, 0x03, 0x05, 0xE8, 0x2C, 0x33, 0x01}};

toolrun::Run Devpath(const std::vector<std::string> &Args) {
  return toolrun::RunProgram(NSG_DEVPATH, Args);
}

// FAT where the kernel has it; else ext4, which path-of reads the same way
// (a file's mount and partition), and esp is then shown a mount table that
// calls the mount vfat.
bool KernelHasVfat() {
  std::ifstream In("/proc/filesystems");
  for (std::string Line; std::getline(In, Line);)
    if (Line.size() >= 4 && Line.compare(Line.size() - 4, 4, "vfat") == 0)
      return true;
  return false;
}

toolrun::Run MakeFilesystem(const std::string &Where) {
  return KernelHasVfat() ? toolrun::RunProgram("/usr/bin/env", {"mkfs.vfat", Where})
                         : toolrun::RunProgram("/usr/bin/env", {"mkfs.ext4", "-q", "-F", Where});
}

ImageContents EspImage(bool Gpt, std::uint32_t Block) {
  ImageContents S;
  S.Gpt = Gpt;
  S.Block = Block;
  S.Blocks = (64u << 20) / Block;
  const std::uint64_t MiB = (1u << 20) / Block;
  S.Partitions = {{1, MiB, 32 * MiB, EspType, PartGuid, 0xEF},
                  {2, 33 * MiB, 8 * MiB, LinuxDataType, {}, 0x83}};
  S.Partitions[1].Unique.Data1 = 0x22;
  return S;
}

class LoopDisk : public testing::Test {
protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      if (InCi())
        FAIL() << "CI runs as root: loop devices must be available";
      GTEST_SKIP() << "attaching a loop device needs root";
    }
    Dir = testsupport::MakeTemporaryDirectory("loopdisk");
    ASSERT_FALSE(Dir.empty());
    Image = (Dir / "disk.img").string();
  }
  void TearDown() override {
    Mounted.Unmount();
    Loop.Detach();
    if (!Dir.empty())
      fs::remove_all(Dir);
  }

  // Attaches Image, or fails (CI) or skips with the reason.
  bool Attach(unsigned Block, bool Partitions) {
    std::string Why;
    if (Loop.Attach(Image, Block, Partitions, &Why))
      return true;
    if (InCi())
      ADD_FAILURE() << Why;
    else
      Skip = Why;
    return false;
  }

  static std::string PathOf(const std::vector<std::string> &Args) {
    std::vector<std::string> Full = {"path-of"};
    Full.insert(Full.end(), Args.begin(), Args.end());
    const toolrun::Run R = Devpath(Full);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    return R.Out;
  }

  fs::path Dir;
  std::string Image, Skip;
  LoopDevice Loop;
  MountedDirectory Mounted;
};

// The image file and its loop device give one HD(); so does the kernel's
// partition device. For a 4096-byte loop device the blocks are 4096 bytes.
TEST_F(LoopDisk, ImageAndLoopDeviceAgree) {
  for (const bool Gpt : {true, false})
    for (const unsigned Block : {512u, 4096u}) {
      SCOPED_TRACE(std::string(Gpt ? "GPT " : "MBR ") + std::to_string(Block));
      WriteImage(Image, EspImage(Gpt, Block));
      if (!Attach(Block, true)) {
        if (!Skip.empty())
          GTEST_SKIP() << Skip;
        return;
      }
      const std::vector<std::string> Sector =
          Gpt ? std::vector<std::string>{}
              : std::vector<std::string>{"--sector-size", std::to_string(Block)};
      std::vector<std::string> FromImage = {"--disk", Image, "--part", "1"};
      FromImage.insert(FromImage.end(), Sector.begin(), Sector.end());
      const std::string Expected = PathOf(FromImage);
      const std::uint64_t Start = (1u << 20) / Block, Size = 32 * Start;
      char Tail[64];
      std::snprintf(Tail, sizeof Tail, ",0x%llX,0x%llX)\n", static_cast<unsigned long long>(Start),
                    static_cast<unsigned long long>(Size));
      EXPECT_NE(Expected.find(Tail), std::string::npos) << Expected;
      EXPECT_EQ(PathOf({"--disk", Loop.Path(), "--part", "1"}), Expected);
      EXPECT_EQ(PathOf({"--partition", Loop.Partition(1)}), Expected);
      const toolrun::Run J = Devpath({"path-of", "--disk", Loop.Path(), "--part", "1", "--json"});
      ASSERT_EQ(J.Exit, 0) << J.Err;
      const nlohmann::json Fields = nlohmann::json::parse(J.Out);
      EXPECT_EQ(Fields["partition_device"], Loop.Partition(1));
      EXPECT_EQ(Fields["block_size"], Block);
      EXPECT_EQ(Fields["disk_is_image"], false);
      // A partition given where the whole disk is asked for.
      const toolrun::Run Wrong = Devpath({"path-of", "--disk", Loop.Partition(1), "--part", "1"});
      EXPECT_EQ(Wrong.Exit, 1);
      EXPECT_NE(Wrong.Err.find("is partition 1 of " + Loop.Path()), std::string::npos) << Wrong.Err;
      // A device's own block size is the one used.
      const toolrun::Run Other = Devpath({"path-of", "--disk", Loop.Path(), "--part", "1",
                                          "--sector-size", Block == 512 ? "4096" : "512"});
      EXPECT_EQ(Other.Exit, 1);
      EXPECT_NE(Other.Err.find("(--sector-size is for disk images)"), std::string::npos)
          << Other.Err;
      Loop.Detach();
    }
}

// A mounted test ESP: path-of of a file on it, esp, and the loader check
// through the mount agree with the table.
TEST_F(LoopDisk, MountedEsp) {
  WriteImage(Image, EspImage(true, 512));
  if (!Attach(512, true))
    GTEST_SKIP() << Skip;
  toolrun::Run R = MakeFilesystem(Loop.Partition(1));
  ASSERT_EQ(R.Exit, 0) << R.Err;
  const std::string Mount = (Dir / "esp").string();
  std::string Why;
  if (!Mounted.Mount(Loop.Partition(1), Mount, &Why)) {
    if (InCi())
      FAIL() << Why;
    GTEST_SKIP() << Why;
  }
  fs::create_directories(Mount + "/EFI/test");
  std::ofstream(Mount + "/EFI/test/x.efi") << "loader";
  const std::string Hd = "HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x10000)";

  EXPECT_EQ(PathOf({Mount + "/EFI/test/x.efi"}), Hd + "/\\EFI\\test\\x.efi\n");
  // The library's derivation of the same file.
  void *Bytes = nullptr;
  size_t Size = 0;
  nsgdp_error Error{};
  ASSERT_EQ(nsgdp_path_of_file((Mount + "/EFI/test/x.efi").c_str(), &Bytes, &Size, &Error),
            NSGDP_OK)
      << Error.reason;
  char *Text = nullptr;
  ASSERT_EQ(nsgdp_path_to_text(Bytes, Size, 0, &Text, &Error), NSGDP_OK);
  EXPECT_EQ(std::string(Text), Hd + "/\\EFI\\test\\x.efi");
  nsgdp_free(Text);
  nsgdp_free(Bytes);
  // Through the mount the loader is found without regard to case.
  EXPECT_EQ(PathOf({"--disk", Loop.Path(), "--part", "1", "--loader", "/efi/TEST/X.EFI"}),
            Hd + "/\\efi\\TEST\\X.EFI\n");
  R = Devpath({"path-of", "--partition", Loop.Partition(1), "--loader", "/EFI/test/y.efi"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("no y.efi in " + Mount + "/EFI/test"), std::string::npos) << R.Err;
  R = Devpath({"path-of", "--partition", Loop.Partition(1), "--json"});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(nlohmann::json::parse(R.Out)["mount_point"], Mount);

  // esp finds it among the vfat mounts. It is shown the mount table with
  // the machine's own ESP mounts left out (so that --loader alone below
  // takes the test's), and with the test's mount called vfat where the
  // kernel has no vfat and the test made ext4.
  std::vector<std::string> Table;
  {
    std::ifstream In("/proc/self/mountinfo");
    std::ofstream Out(Dir / "mountinfo");
    for (std::string Line; std::getline(In, Line);) {
      const bool Ours = Line.find(" " + Mount + " ") != std::string::npos;
      if (Ours && Line.find(" - ext4 ") != std::string::npos)
        Line.replace(Line.find(" - ext4 "), 8, " - vfat ");
      const bool Usual = Line.find(" /efi ") != std::string::npos ||
                         Line.find(" /boot/efi ") != std::string::npos ||
                         Line.find(" /boot ") != std::string::npos;
      if (Ours || (!Usual && Line.find(" - vfat ") == std::string::npos))
        Out << Line << "\n";
    }
    Table = {"--mountinfo", (Dir / "mountinfo").string()};
  }
  std::vector<std::string> Args = {"esp", "--all", "--json"};
  Args.insert(Args.end(), Table.begin(), Table.end());
  R = Devpath(Args);
  ASSERT_EQ(R.Exit, 0) << R.Err;
  const nlohmann::json J = nlohmann::json::parse(R.Out);
  bool Found = false;
  for (const nlohmann::json &E : J["esps"])
    if (E["mount_point"] == Mount) {
      Found = true;
      EXPECT_EQ(E["device_path"], Hd);
      EXPECT_EQ(E["partition_device"], Loop.Partition(1));
      EXPECT_EQ(E["disk"], Loop.Path());
      EXPECT_EQ(E["partition"], 1);
    }
  EXPECT_TRUE(Found) << R.Out;

  // boot create from the file, and from --loader alone on the ESP found.
  const fs::path Vars = Dir / "efivars";
  fs::create_directory(Vars);
  std::vector<std::string> FromEsp = {"boot",     "create",          "--label",    "esp",
                                      "--loader", "/EFI/test/x.efi", "--efivarfs", Vars.string()};
  FromEsp.insert(FromEsp.end(), Table.begin(), Table.end());
  for (const std::vector<std::string> &Create :
       {std::vector<std::string>{"boot", "create", "--label", "file", "--file",
                                 Mount + "/EFI/test/x.efi", "--efivarfs", Vars.string()},
        FromEsp}) {
    R = Devpath(Create);
    EXPECT_EQ(R.Exit, 0) << R.Err;
  }
  R = Devpath({"boot-entries", "--json", "--efivarfs", Vars.string()});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  const nlohmann::json Listed = nlohmann::json::parse(R.Out);
  ASSERT_EQ(Listed["entries"].size(), 2u) << R.Out;
  for (const nlohmann::json &E : Listed["entries"])
    EXPECT_EQ(E["device_path"], Hd + "/\\EFI\\test\\x.efi") << E["description"];
  Args.erase(Args.begin() + 2);
  R = Devpath(Args);
  EXPECT_NE(R.Out.find("mount: " + Mount + "\ndevice: " + Loop.Partition(1) +
                       "\ndisk: " + Loop.Path() + "\npartition: 1\npath: " + Hd + "\n"),
            std::string::npos)
      << R.Out;
}

// A filesystem attached whole (no partition table) is refused with the reason.
TEST_F(LoopDisk, LoopWithoutPartitionTable) {
  { std::ofstream Out(Image); }
  fs::resize_file(Image, 16u << 20);
  toolrun::Run R = MakeFilesystem(Image);
  ASSERT_EQ(R.Exit, 0) << R.Err;
  if (!Attach(512, false))
    GTEST_SKIP() << Skip;
  const std::string Mount = (Dir / "fat").string();
  std::string Why;
  if (!Mounted.Mount(Loop.Path(), Mount, &Why)) {
    if (InCi())
      FAIL() << Why;
    GTEST_SKIP() << Why;
  }
  std::ofstream(Mount + "/x.efi") << "loader";
  R = Devpath({"path-of", Mount + "/x.efi"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_EQ(R.Out, "");
  EXPECT_NE(R.Err.find(Loop.Path() + " is a loop device without a partition table"),
            std::string::npos)
      << R.Err;
  R = Devpath({"path-of", "--disk", Loop.Path(), "--part", "1"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("no partition table on " + Loop.Path()), std::string::npos) << R.Err;
}

} // namespace
