// SPDX-License-Identifier: MIT
// devpath path-of on disk images made by the test (no root needed): the
// HD() node of good GPT and MBR tables at both sector sizes, and one table
// of bad disks and tables, each refused with its reason, exit 1 and nothing
// on standard output. The C library's nsgdp_path_of_partition gives the
// tool's bytes for the same images.
#include "tests/support/DiskImages.h"
#include "tests/support/FatImage.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/ToolProcess.h"

#include <nsg/devpath.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace disk_test;
namespace fs = std::filesystem;

// Runs the devpath program on disk images built in a fresh temporary directory and compares its
// exit code, standard output and standard error with a table of cases. TwoPartitions and Mbr
// describe a disk, a case may alter that description, and WriteImage puts it at the fixture's one
// image path; the refusal test then damages the file itself. The two partition tables of cases are
// also put to the C library, which reads the same image and must agree with the tool. Expected
// block numbers follow from the sizes in the two helpers, so a change there reaches most of the
// expected strings.
constexpr EFI_GUID PartGuid = {
    0x3F2504E0, 0x4F89, 0x11D3, {0x9A, 0x0C, 0x03, 0x05, 0xE8, 0x2C, 0x33, 0x01}};
// The second partition's GUID, which the cases write out as 0A0B0C0D-1111-2222-3333-444444444444.
// It differs from PartGuid so that a path built from the wrong entry shows.
constexpr EFI_GUID OtherGuid = {
    0x0A0B0C0D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};
// The text form of PartGuid; the two must be changed together.
constexpr char PartText[] = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// Goes through a real process, so option parsing, exit codes and the split between standard output
// and standard error are tested along with the path itself.
toolrun::Run Devpath(const std::vector<std::string> &Args) {
  return toolrun::RunProgram(NSG_DEVPATH, Args);
}

class PathOf : public testing::Test {
protected:
  void SetUp() override {
    Dir = testsupport::MakeTemporaryDirectory("pathof");
    // A fatal failure here keeps the test body from running, so no image is written relative to an
    // empty directory name.
    ASSERT_FALSE(Dir.empty());
    Image = (Dir / "disk.img").string();
  }
  // Removes the image and whatever else a test put in the directory, such as the FIFO; a file made
  // outside Dir has to be removed by its own test.
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
  std::string Image;
};

// One ESP at 1 MiB (16 MiB long), one Linux partition after it.
ImageContents TwoPartitions(std::uint32_t Block) {
  ImageContents S;
  S.Block = Block;
  // The disk is 64 MiB at either block size: 131072 blocks of 512 bytes, or 16384 blocks of 4096.
  S.Blocks = (64u << 20) / Block;
  // One MiB counted in blocks, 2048 or 256, which keeps the partitions at the same byte offsets
  // whatever the block size.
  const std::uint64_t MiB = (1u << 20) / Block;
  // With 512-byte blocks the first partition covers 2048 to 34815 and the second starts right
  // after it at 34816 (0x8800), with 16384 (0x4000) blocks. With 4096-byte blocks the first starts
  // at 256 (0x100) and has 4096 (0x1000).
  S.Partitions = {{1, MiB, 16 * MiB, EspType, PartGuid, 0xEF},
                  {2, 17 * MiB, 8 * MiB, LinuxDataType, OtherGuid, 0x83}};
  return S;
}

// Sets only the table kind and the partitions. The block size, the disk's length and the signature
// 0x12AB34CD seen in the expected paths come from elsewhere; the case of a partition past the end
// counts on a disk of 131072 blocks.
ImageContents Mbr(std::vector<ImagePartition> Partitions) {
  ImageContents S;
  S.Gpt = false;
  S.Partitions = std::move(Partitions);
  return S;
}

TEST_F(PathOf, GivesTheTableEntryAsHd) {
  // Args must begin with "--part" and the number, since the library check below takes the
  // partition from Args[1].
  struct Case {
    const char *Name;
    ImageContents Disk;
    std::vector<std::string> Args; // after --disk IMAGE
    std::string Path;
    bool Esp;
  } Cases[] = {
      {"GPT, 512-byte sectors",
       TwoPartitions(512),
       {"--part", "1"},
       std::string("HD(1,GPT,") + PartText + ",0x800,0x8000)",
       true},
      {"GPT, the second partition",
       TwoPartitions(512),
       {"--part", "2"},
       "HD(2,GPT,0A0B0C0D-1111-2222-3333-444444444444,0x8800,0x4000)",
       false},
      // The 4096-byte image is found from where its GPT header is: HD()
      // counts its 4096-byte blocks, not 512-byte sectors.
      {"GPT, 4096-byte sectors found",
       TwoPartitions(4096),
       {"--part", "1"},
       std::string("HD(1,GPT,") + PartText + ",0x100,0x1000)",
       true},
      {"GPT, 4096-byte sectors given",
       TwoPartitions(4096),
       {"--part", "1", "--sector-size", "4096"},
       std::string("HD(1,GPT,") + PartText + ",0x100,0x1000)",
       true},
      {"GPT entry in the third slot",
       [] {
         ImageContents S = TwoPartitions(512);
         // Leaves slot 2 unused. The partition number is the slot in the table, not a count of
         // used entries, so this one is asked for and printed as 3.
         S.Partitions[1].Slot = 3;
         return S;
       }(),
       {"--part", "3"},
       "HD(3,GPT,0A0B0C0D-1111-2222-3333-444444444444,0x8800,0x4000)",
       false},
      {"MBR",
       Mbr({{1, 2048, 32768, {}, {}, 0xEF}, {2, 34816, 4096, {}, {}, 0x83}}),
       {"--part", "1"},
       "HD(1,MBR,0x12AB34CD,0x800,0x8000)",
       true},
      {"MBR, a Linux partition",
       Mbr({{1, 2048, 32768, {}, {}, 0xEF}, {2, 34816, 4096, {}, {}, 0x83}}),
       {"--part", "2"},
       "HD(2,MBR,0x12AB34CD,0x8800,0x1000)",
       false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    WriteImage(Image, C.Disk);
    std::vector<std::string> Args = {"path-of", "--disk", Image};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    toolrun::Run R = Devpath(Args);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Out, C.Path + "\n");
    // Not an ESP: a warning, and still the path.
    EXPECT_EQ(R.Err.find("is not an EFI system partition") != std::string::npos, !C.Esp) << R.Err;

    // The second run differs from the first only by --json, so both output forms are held to the
    // same case.
    Args.push_back("--json");
    R = Devpath(Args);
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const nlohmann::json J = nlohmann::json::parse(R.Out);
    EXPECT_EQ(J["device_path"], C.Path);
    EXPECT_EQ(J["esp"], C.Esp);
    EXPECT_EQ(J["block_size"], C.Disk.Block);
    EXPECT_EQ(J["table"], C.Disk.Gpt ? "gpt" : "mbr");
    EXPECT_EQ(J["disk_is_image"], true);

    // The library derives the same bytes.
    void *Path = nullptr;
    size_t Size = 0;
    nsgdp_error Error{};
    const std::uint32_t Part = static_cast<std::uint32_t>(std::stoul(C.Args[1]));
    // The block size is passed as 0 even where the tool was given --sector-size, so the library
    // has to find 4096 by itself to arrive at 0x100 and 0x1000.
    ASSERT_EQ(nsgdp_path_of_partition(Image.c_str(), Part, 0, nullptr, &Path, &Size, &Error),
              NSGDP_OK)
        << Error.reason;
    char *Text = nullptr;
    ASSERT_EQ(nsgdp_path_to_text(Path, Size, 0, &Text, &Error), NSGDP_OK);
    // C.Path is a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(Text, C.Path);
    nsgdp_free(Text);
    nsgdp_free(Path);
  }
}

// A loader given as a path with either separator becomes one file path
// node; the loader is looked for on the image's FAT filesystem with mtools,
// matching names without regard to case.
TEST_F(PathOf, LoaderOnTheImage) {
  ImageContents S = TwoPartitions(512);
  WriteImage(Image, S);
  // A FAT filesystem in partition 1 holding \EFI\Test\X.efi.
  std::string Why;
  // Block 2048 of 512 bytes is where TwoPartitions(512) starts partition 1. If that layout moves,
  // this call has to move with it, or the tool will look for the filesystem in the wrong place.
  if (!MakeFatPartition(Image, 2048, 512, 16384, {{"/EFI/Test/X.efi", "loader"}}, &Why)) {
    if (std::getenv("CI") != nullptr)
      FAIL() << Why;
    // A machine that cannot make the FAT filesystem skips with the reason, while with CI set the
    // same trouble is a failure, so the test cannot silently drop out there.
    GTEST_SKIP() << Why;
  }
  const std::string Hd = std::string("HD(1,GPT,") + PartText + ",0x800,0x8000)";
  struct Case {
    std::vector<std::string> Extra;
    int Exit;
    std::string Out, Err; // Err: a part of standard error
  } Cases[] = {
      {{"--loader", "/EFI/Test/X.efi"}, 0, Hd + "/\\EFI\\Test\\X.efi\n", ""},
      {{"--loader", "\\efi\\TEST\\x.EFI"}, 0, Hd + "/\\efi\\TEST\\x.EFI\n", ""},
      {{"--loader", "EFI//Test/X.efi"}, 0, Hd + "/\\EFI\\Test\\X.efi\n", ""},
      {{"--loader", "/EFI/Test/Y.efi"}, 1, "", "no file Y.efi in /EFI/Test/"},
      {{"--loader", "/EFI/Nope/X.efi"}, 1, "", "no directory Nope in /EFI/"},
      {{"--loader", "/EFI/Test"}, 1, "", "no file Test in /EFI/"},
      {{"--loader", "/EFI/Test/Y.efi", "--no-check-loader"}, 0, Hd + "/\\EFI\\Test\\Y.efi\n", ""},
      {{"--loader", "/EFI/../x.efi"}, 1, "", "no \".\" or \"..\""},
      {{"--loader", "/"}, 1, "", "a loader path names a file"},
      // Partition 2 holds no filesystem: said, not refused.
      {{"--part", "2", "--loader", "/x.efi"}, 0, "", "the loader was not checked"},
  };
  for (const Case &C : Cases) {
    std::vector<std::string> Args = {"path-of", "--disk", Image};
    // A case that starts with --part chooses its own partition; the others get partition 1, the
    // one holding the FAT filesystem.
    if (C.Extra[0] != "--part") {
      Args.push_back("--part");
      Args.push_back("1");
    }
    Args.insert(Args.end(), C.Extra.begin(), C.Extra.end());
    SCOPED_TRACE(testing::PrintToString(C.Extra));
    toolrun::Run R = Devpath(Args);
    EXPECT_EQ(R.Exit, C.Exit) << R.Err;
    // An empty Out is checked only when the tool is meant to fail, where it means nothing may be
    // printed. In the partition 2 case, which exits 0, it means the output is not compared.
    if (!C.Out.empty() || C.Exit != 0) {
      EXPECT_EQ(R.Out, C.Out);
    }
    // An empty Err is found at position 0 of any string, so cases without a message put no
    // condition on standard error.
    EXPECT_NE(R.Err.find(C.Err), std::string::npos) << R.Err;
  }
  // Without mtools the loader is not checked, and that is said.
  toolrun::Run R =
      toolrun::RunProgram("/usr/bin/env", {"PATH=" + Dir.string(), NSG_DEVPATH, "path-of", "--disk",
                                           Image, "--part", "1", "--loader", "/EFI/Test/Y.efi"});
  // PATH names only the test's own directory, so the tool finds no mtools to run. Y.efi is not on
  // the image and was refused above; exit 0 here shows that the lookup was left out.
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_NE(R.Err.find("mtools is not installed"), std::string::npos) << R.Err;
}

// Each bad disk or table: exit 1, its reason, nothing on standard output.
TEST_F(PathOf, RefusesBadDisksAndTables) {
  // Worked out from the same description the damage cases write, so the backup header's block
  // number fits their image.
  const GptLayout L = LayoutOf(TwoPartitions(512));
  using Damage = std::function<void(const std::string &)>;
  // Stands for no damage. The loop calls Harm for every case, and calling an empty std::function
  // would throw.
  const Damage None = [](const std::string &) {};
  // Harm works on the finished file, after the checksums are in place, so one changed byte is
  // enough to break a CRC. The entry array case asks for partition 1 but pokes byte 200 of the
  // array, which lies in the second 128-byte entry: the CRC covers the whole array. A damaged
  // primary is refused even when the backup is intact; the tool reports the backup and does not
  // quietly use it.
  struct Case {
    const char *Name;
    ImageContents Disk;
    Damage Harm;
    std::vector<std::string> Args; // after --disk IMAGE
    std::string Reason;
  } Cases[] = {
      {"primary header CRC wrong, backup good",
       TwoPartitions(512),
       [](const std::string &P) { Poke(P, 512 + 60, 0x99); },
       {"--part", "1"},
       "the primary GPT of IMAGE is damaged (header CRC is wrong), the backup at block 131071 "
       "is intact"},
      {"primary entry array damaged, backup good",
       TwoPartitions(512),
       [](const std::string &P) { Poke(P, 2 * 512 + 200, 0x99); },
       {"--part", "1"},
       "is damaged (entry array CRC is wrong), the backup"},
      {"both headers damaged",
       TwoPartitions(512),
       [L](const std::string &P) {
         // Byte 60 lies inside the part of the header its CRC covers. The primary is in block 1
         // and the backup in the disk's last block, 131071, hence the two offsets.
         Poke(P, 512 + 60, 0x99);
         Poke(P, L.BackupHeader * 512 + 60, 0x99);
       },
       {"--part", "1"},
       "no usable GPT on IMAGE: the primary (block 1): header CRC is wrong; the backup (block "
       "131071): header CRC is wrong"},
      {"protective MBR missing",
       TwoPartitions(512),
       [](const std::string &P) { Poke(P, 446 + 4, 0); },
       {"--part", "1"},
       "IMAGE has a GPT header but no protective MBR"},
      {"overlapping partitions",
       [] {
         ImageContents S = TwoPartitions(512);
         // Starts at 2048 + 100 = 2148 and keeps its 16384 blocks, so it ends at 2148 + 16384 - 1
         // = 18531, wholly inside partition 1.
         S.Partitions[1].First = S.Partitions[0].First + 100;
         return S;
       }(),
       None,
       {"--part", "2"},
       "partition 2 of IMAGE (blocks 2148 to 18531) overlaps partition 1 (blocks 2048 to 34815)"},
      {"partition number past the table",
       TwoPartitions(512),
       None,
       {"--part", "129"},
       "no partition 129 on IMAGE (the GPT has 128 entries; used: 1, 2)"},
      {"an unused entry", TwoPartitions(512), None, {"--part", "7"}, "no partition 7 on IMAGE"},
      {"partition 0", TwoPartitions(512), None, {"--part", "0"}, "partitions are numbered from 1"},
      {"image shorter than its table",
       TwoPartitions(512),
       [](const std::string &P) { fs::resize_file(P, 4u << 20); },
       {"--part", "1"},
       "IMAGE holds 8192 blocks of 512 bytes, but its GPT describes a disk of 131072 blocks: the "
       "image is cut short"},
      {"image shorter than its MBR",
       TwoPartitions(512),
       [](const std::string &P) { fs::resize_file(P, 300); },
       {"--part", "1"},
       "IMAGE is too short to hold a partition table (300 bytes)"},
      {"4096-byte image read as 512",
       TwoPartitions(4096),
       None,
       {"--part", "1", "--sector-size", "512"},
       "(a GPT header is at byte 4096: try --sector-size 4096)"},
      {"no table",
       TwoPartitions(512),
       [](const std::string &P) { Poke(P, 0, 0, 8192); },
       {"--part", "1"},
       "no partition table on IMAGE (neither a GPT nor an MBR)"},
      {"GPT partition ending before it starts",
       [] {
         ImageContents S = TwoPartitions(512);
         // With no blocks the last block comes out as 34816 + 0 - 1 = 34815, one before the first.
         // The case asks for partition 1 and still expects a refusal naming partition 2, so the
         // other entries are checked too.
         S.Partitions[1].Count = 0;
         return S;
       }(),
       None,
       {"--part", "1"},
       "partition 2 of IMAGE ends (block 34815) before it starts"},
      {"GPT partition outside the usable blocks",
       [] {
         ImageContents S = TwoPartitions(512);
         // The range 131000 to 131059 is still on the disk of 131072 blocks but runs past 131038,
         // the last usable block, into the space kept for the backup table.
         S.Partitions[1].First = 131000;
         S.Partitions[1].Count = 60;
         return S;
       }(),
       None,
       {"--part", "2"},
       "partition 2 of IMAGE (blocks 131000 to 131059) lies outside the table's usable blocks 34 "
       "to 131038"},
      {"MBR partition past the end of the disk",
       Mbr({{1, 2048, 200000, {}, {}, 0xEF}}),
       None,
       {"--part", "1"},
       "partition 1 of IMAGE (blocks 2048 to 202047) runs past the end of the disk (131072 "
       "blocks)"},
      {"MBR logical partition",
       Mbr({{1, 2048, 4096, {}, {}, 0xEF}}),
       None,
       {"--part", "5"},
       "partition 5 of IMAGE is past the MBR's four primary entries"},
      {"MBR extended partition",
       Mbr({{1, 2048, 4096, {}, {}, 0xEF}, {2, 8192, 4096, {}, {}, 0x05}}),
       None,
       {"--part", "2"},
       "partition 2 of IMAGE is an extended partition"},
      {"sector size not 512 or 4096",
       TwoPartitions(512),
       None,
       {"--part", "1", "--sector-size", "1024"},
       "a sector size is 512 or 4096, not 1024"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    WriteImage(Image, C.Disk);
    // Has to follow WriteImage, which lays down the good image that this step then spoils.
    C.Harm(Image);
    std::vector<std::string> Args = {"path-of", "--disk", Image};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const toolrun::Run R = Devpath(Args);
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Out, "");
    std::string Reason = C.Reason;
    // The image's path is known only at run time, so IMAGE stands for it in the table. Only the
    // first occurrence is replaced; a reason that named it twice would not match.
    if (const auto At = Reason.find("IMAGE"); At != std::string::npos)
      Reason.replace(At, 5, Image);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with "devpath: ".
    EXPECT_EQ(R.Err.rfind("devpath: ", 0), 0u) << R.Err;
    EXPECT_NE(R.Err.find(Reason), std::string::npos) << R.Err;

    // The library refuses it for the same reason (its partition 0 names a
    // partition device, which an image is not).
    if (C.Args[1] == "0")
      continue;
    void *Path = nullptr;
    size_t Size = 0;
    nsgdp_error Error{};
    const std::uint32_t Part = static_cast<std::uint32_t>(std::stoul(C.Args[1]));
    // A fourth argument, where there is one, is the value of --sector-size; 0 leaves the block
    // size to the library.
    const std::uint32_t Block = C.Args.size() > 3 ? std::stoul(C.Args[3]) : 0;
    // A block size of 1024 is a wrong argument, not a fault of the disk, so it has its own status
    // and its reason is not compared.
    EXPECT_EQ(nsgdp_path_of_partition(Image.c_str(), Part, Block, nullptr, &Path, &Size, &Error),
              Block == 1024 ? NSGDP_ERR_BAD_FLAGS : NSGDP_ERR_NO_PARTITION_PATH);
    if (Block != 1024) {
      // Only the first 40 characters are compared, counted after the image's path has been put in,
      // so the library may word the rest differently, such as the hint that names a command-line
      // option.
      EXPECT_NE(std::string(Error.reason).find(Reason.substr(0, 40)), std::string::npos)
          << Error.reason;
    }
    // A refused call must leave the caller's pointer as it was, so there is nothing to free.
    EXPECT_EQ(Path, nullptr);
  }
}

// What is not a disk, or a file on no disk's partition.
TEST_F(PathOf, RefusesWhatIsNoDisk) {
  // A plain open of a FIFO for reading waits until someone writes to it, so a tool that did not
  // look at the file type first would hang here.
  const std::string Fifo = (Dir / "fifo").string();
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  // Exit 1 means the arguments were understood and the disk or file was refused; exit 2 means the
  // arguments themselves are wrong. This test never writes Image, so the usage cases that name it
  // also show that options are checked before the disk is opened.
  struct Case {
    std::vector<std::string> Args;
    int Exit;
    std::string Reason;
  } Cases[] = {
      {{"--disk", Dir.string(), "--part", "1"}, 1, " is a directory, not a disk or a disk image"},
      {{"--disk", Fifo, "--part", "1"}, 1, " is a FIFO, not a disk or a disk image"},
      {{"--disk", "/dev/null", "--part", "1"}, 1, " is a character device, not a disk"},
      {{"--disk", (Dir / "missing").string(), "--part", "1"}, 1, "No such file or directory"},
      {{"--partition", "/dev/null"}, 1, "/dev/null is not a block device"},
      {{"/proc/version"},
       1,
       "/proc/version is on /proc, which has no partition firmware can "
       "read: proc is a kernel interface"},
      {{Dir.string()}, 1, " is not a regular file: a boot entry names a file to load"},
      // Usage errors: no selector, two of them, a half of one.
      {{}, 2, "give FILE, --disk DISK --part N or --partition DEV"},
      {{"/proc/version", "--disk", Image, "--part", "1"}, 2, "excludes"},
      {{"--disk", Image}, 2, "requires"},
      {{"--part", "1"}, 2, "requires"},
      {{"--disk", Image, "--partition", "/dev/null", "--part", "1"}, 2, "excludes"},
      {{"/proc/version", "--loader", "/x.efi"}, 2, "excludes"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.Args));
    std::vector<std::string> Args = {"path-of"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const toolrun::Run R = Devpath(Args);
    EXPECT_EQ(R.Exit, C.Exit);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.rfind("devpath: ", 0), 0u) << R.Err;
    EXPECT_NE(R.Err.find(C.Reason), std::string::npos) << R.Err;
  }
  // The library: NULL pointers, and a file on no disk.
  void *Path = nullptr;
  size_t Size = 0;
  nsgdp_error Error{};
  EXPECT_EQ(nsgdp_path_of_file(nullptr, &Path, &Size, &Error), NSGDP_ERR_NULL_ARGUMENT);
  // The image does not exist in this test either, so the status shows that the NULL output pointer
  // is noticed before the missing file.
  EXPECT_EQ(nsgdp_path_of_partition(Image.c_str(), 1, 0, nullptr, nullptr, &Size, &Error),
            NSGDP_ERR_NULL_ARGUMENT);
  EXPECT_EQ(nsgdp_path_of_file("/proc/version", &Path, &Size, &Error), NSGDP_ERR_NO_PARTITION_PATH);
  EXPECT_NE(std::string(Error.reason).find("proc is a kernel interface"), std::string::npos)
      << Error.reason;
  EXPECT_EQ(Path, nullptr);

  // A tmpfs file, where /dev/shm is one.
  std::error_code Ec;
  // The error_code form gives false instead of throwing where /dev/shm is missing, and the check
  // is then left out.
  if (fs::is_directory("/dev/shm", Ec)) {
    // The process id keeps two test runs on one machine from using the same file in this shared
    // directory.
    const std::string Shm = "/dev/shm/pathof-" + std::to_string(::getpid());
    // The temporary stream is closed at the end of the statement, so the byte is written before
    // the tool runs.
    std::ofstream(Shm) << "x";
    const toolrun::Run R = Devpath({"path-of", Shm});
    // Removed before the results are checked, because the file lies outside Dir and TearDown does
    // not reach it.
    fs::remove(Shm);
    EXPECT_EQ(R.Exit, 1);
    EXPECT_NE(R.Err.find("a tmpfs filesystem lives in memory"), std::string::npos) << R.Err;
  }
}

} // namespace
