// SPDX-License-Identifier: MIT
// The efivarfs file operations on a real (plain) directory: exact bytes,
// replacing a longer file, the immutable flag cleared and set back, and
// files that are not variables refused without blocking.
#include "tools/devpath/boot/VariableFiles.h"
#include "tests/devpath/BootFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace devpath_test;
using devpath::FileError;

// Runs EfivarfsDirectory on a plain directory and checks the result on disk, by reading the files
// back or by asking the kernel for their flags. Each test acts through Files, which points at the
// directory the base fixture keeps in Dir. SetUp therefore runs the base first and only then
// builds Files. TearDown goes the other way and clears immutable flags while the files still
// exist, before the base has its turn.
class VariableFiles : public BootDirectory {
protected:
  std::string PathOf(const std::string &Name) { return (Dir / Name).string(); }

  // FS_IMMUTABLE_FL of a file, or -1 when the file system has no flags.
  int Immutable(const std::string &Name) {
    // O_NONBLOCK matters because opening a FIFO for reading otherwise waits for a writer.
    int Fd = ::open(PathOf(Name).c_str(), O_RDONLY | O_NONBLOCK);
    int Flags = 0;
    int Got = Fd < 0 ? -1 : ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags);
    if (Fd >= 0)
      ::close(Fd);
    // A failed open and a failed ioctl both end as -1, so 0 and 1 are answers read from the file
    // itself.
    return Got != 0 ? -1 : (Flags & FS_IMMUTABLE_FL) != 0;
  }
  // Reads the flags, changes the one bit and writes them back, so the file's other flags survive.
  // Returns false when any of the steps fails.
  bool SetImmutable(const std::string &Name, bool On) {
    int Fd = ::open(PathOf(Name).c_str(), O_RDONLY | O_NONBLOCK);
    int Flags = 0;
    bool Ok = Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    Flags = On ? Flags | FS_IMMUTABLE_FL : Flags & ~FS_IMMUTABLE_FL;
    // Skipped when the flags could not be read; otherwise the zero in Flags would replace the
    // file's real flags.
    Ok = Ok && ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    if (Fd >= 0)
      ::close(Fd);
    return Ok;
  }
  // An immutable file cannot be unlinked, even by root, so a flag left by a test would block
  // deletion of the directory. Results are ignored because entries such as a FIFO may not support
  // flags.
  void TearDown() override {
    for (const auto &Entry : std::filesystem::directory_iterator(Dir))
      SetImmutable(Entry.path().filename().string(), false);
    BootDirectory::TearDown();
  }

  devpath::EfivarfsDirectory Files{""};
  void SetUp() override {
    BootDirectory::SetUp();
    Files = devpath::EfivarfsDirectory(Dir.string());
  }
};

TEST_F(VariableFiles, WritesReplacesAndRemoves) {
  FileError E;
  // Ten bytes, then five: a write that did not shorten the file would leave 2, 3, 4, 5, 6 behind
  // the 9.
  const Bytes Long = {7, 0, 0, 0, 1, 2, 3, 4, 5, 6}, Short = {7, 0, 0, 0, 9};
  const std::string V = devpath::GlobalVariableFile("V");
  ASSERT_TRUE(Files.Write(V, Long, &E)) << E.Text;
  EXPECT_EQ(Read(), (DirectoryBytes{{V, Long}}));
  ASSERT_TRUE(Files.Write(V, Short, &E)) << E.Text;
  EXPECT_EQ(Read(), (DirectoryBytes{{V, Short}}));
  Bytes Back;
  ASSERT_TRUE(Files.Read(V, &Back, &E)) << E.Text;
  EXPECT_EQ(Back, Short);
  // Only Name-GUID files are variables.
  Write({{"W", {7, 0, 0, 0, 1}}});
  std::ofstream(Dir / "not-a-variable") << "x";
  std::vector<std::string> Names;
  ASSERT_TRUE(Files.List(&Names, &E)) << E.Text;
  // The comparison is ordered: V has to come before W.
  EXPECT_EQ(Names, (std::vector<std::string>{V, devpath::GlobalVariableFile("W")}));
  ASSERT_TRUE(Files.Remove(V, &E)) << E.Text;
  EXPECT_EQ(Read().count(V), 0u);
}

TEST_F(VariableFiles, ErrorsCarryTheFileAndTheSystemsReason) {
  // Expected messages use PathOf, so the text must hold the full path and not just the name passed
  // in.
  struct {
    const char *Name;
    std::function<bool(FileError *)> Run;
    int Errno; // 0: any
    std::string Message;
  } Cases[] = {
      {"read missing",
       [&](FileError *E) {
         Bytes B;
         return Files.Read("Gone", &B, E);
       },
       ENOENT, "cannot open " + PathOf("Gone") + ": No such file or directory"},
      {"remove missing", [&](FileError *E) { return Files.Remove("Gone", E); }, ENOENT,
       "cannot remove " + PathOf("Gone") + ": No such file or directory"},
      {"list missing directory",
       [&](FileError *E) {
         std::vector<std::string> N;
         return devpath::EfivarfsDirectory(PathOf("nodir")).List(&N, E);
       },
       0, "cannot read directory " + PathOf("nodir") + ": No such file or directory"},
      {"write into a missing directory",
       [&](FileError *E) {
         return Files.Write("nodir/V", {7, 0, 0, 0, 1}, E);
       },
       ENOENT, "No such file or directory"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    FileError E;
    EXPECT_FALSE(C.Run(&E));
    // Checked for every case, including the one that leaves the exact number open.
    EXPECT_NE(E.Errno, 0);
    if (C.Errno != 0) {
      EXPECT_EQ(E.Errno, C.Errno);
    }
    EXPECT_NE(E.Text.find(C.Message), std::string::npos) << E.Text;
  }
}

// A directory or a FIFO under a variable's name: refused at once, no hang.
TEST_F(VariableFiles, RefusesFilesThatAreNotRegular) {
  std::filesystem::create_directory(Dir / "D");
  ASSERT_EQ(::mkfifo(PathOf("F").c_str(), 0600), 0);
  // Only reading the directory gives the system's own reason; the FIFO, and both names on writing,
  // give the "not a regular file" text.
  for (auto [Name, ReadMessage] : {std::pair{"D", "Is a directory"}, {"F", "not a regular file"}}) {
    SCOPED_TRACE(Name);
    FileError E;
    Bytes B;
    EXPECT_FALSE(Files.Read(Name, &B, &E));
    EXPECT_NE(E.Text.find(ReadMessage), std::string::npos) << E.Text;
    EXPECT_FALSE(Files.Write(Name, {7, 0, 0, 0, 1}, &E));
    EXPECT_NE(E.Text.find("not a regular file"), std::string::npos) << E.Text;
    EXPECT_FALSE(Files.Remove(Name, &E));
  }
  // A refused write or removal must also leave the directory and the FIFO in place.
  EXPECT_TRUE(std::filesystem::is_directory(Dir / "D"));
  EXPECT_TRUE(std::filesystem::is_fifo(Dir / "F"));
}

// efivarfs makes its files immutable; the writer clears the flag around a
// change and sets it back, and removes an immutable file.
TEST_F(VariableFiles, ImmutableFilesAreChangedAndRemoved) {
  Write({{"Boot0000", {7, 0, 0, 0, 1}}, {"Boot0001", {7, 0, 0, 0, 2}}});
  const std::string Name = devpath::GlobalVariableFile("Boot0000");
  const std::string Other = devpath::GlobalVariableFile("Boot0001");
  // Setting the flag needs a privilege (CAP_LINUX_IMMUTABLE) and file system support. If only the
  // first call succeeds, TearDown still clears that file.
  if (!SetImmutable(Name, true) || !SetImmutable(Other, true))
    GTEST_SKIP() << "this file system or user cannot set FS_IMMUTABLE_FL";
  FileError E;
  ASSERT_TRUE(Files.Write(Name, {7, 0, 0, 0, 3, 4}, &E)) << E.Text;
  EXPECT_EQ(Read()[Name], (Bytes{7, 0, 0, 0, 3, 4}));
  // Exactly 1: -1 would mean that the flag could not be read.
  EXPECT_EQ(Immutable(Name), 1);
  ASSERT_TRUE(Files.Remove(Other, &E)) << E.Text;
  EXPECT_FALSE(std::filesystem::exists(Dir / Other));
}

} // namespace
