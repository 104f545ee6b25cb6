// SPDX-License-Identifier: MIT
// The efivarfs store on a real (plain) directory: file names, exact bytes,
// a write that replaces the file whole and leaves no temporary behind, the
// immutable flag cleared and set back, files that are not variables refused
// without blocking, and the lock.
#include "tools/varstore/EfivarfsStore.h"

#include "tests/support/TemporaryDirectory.h"
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/fs.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using varstore::EfivarfsStore;
using varstore::StoreError;
using varstore::Variable;
using varstore::VariableName;

// Drives the variable store on a fresh temporary directory: a test puts raw files in place, calls
// the store, and compares the files and their bytes afterwards. Two groups without a directory
// check file name parsing and the attribute prefix on their own. The fixture's helpers go to the
// file system directly, so a mistake in the store cannot hide itself. Stores opened on the same
// directory compete for one lock, which lasts as long as the store object that took it.
const std::string GlobalGuid = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";

TEST(EfivarfsNames, NameAndGuid) {
  const auto N = varstore::ParseEfivarfsName("Boot0001" + GlobalGuid);
  ASSERT_TRUE(N);
  EXPECT_EQ(N->Name, u"Boot0001");
  EXPECT_EQ(N->Utf8Name, "Boot0001");
  EXPECT_TRUE(GuidEquals(N->Guid, EfiGlobalVariableGuid));
  EXPECT_EQ(varstore::EfivarfsFileName(varstore::GlobalName("Boot0001")), "Boot0001" + GlobalGuid);
  // An upper-case GUID is read; the name efivarfs gives is lower case.
  const auto Upper = varstore::ParseEfivarfsName("Boot0001-8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
  ASSERT_TRUE(Upper);
  EXPECT_EQ(varstore::EfivarfsFileName(*Upper), "Boot0001" + GlobalGuid);
  // None of these may parse: no name before the GUID, no hyphen between the two (substr(1) drops
  // it), a malformed name, no GUID at all, and the store's own temporary name. The bytes C1 93 are
  // an overlong UTF-8 form of S, since (1 << 6) | 0x13 is 0x53, and accepting them would give
  // SecureBoot a second spelling. The literal is split after \x93 because the e that follows would
  // be read as another hex digit.
  for (const std::string &Bad : std::vector<std::string>{
           GlobalGuid, "Boot0001" + GlobalGuid.substr(1),
           "\xC1\x93"
           "ecureBoot" +
               GlobalGuid,
           std::string("not-a-variable"), "." + ("Boot0001" + GlobalGuid) + ".tmp"})
    EXPECT_FALSE(varstore::ParseEfivarfsName(Bad)) << Bad;
}

TEST(PrefixedBytes, AttributesLittleEndianFirst) {
  // The top bit is set so that the byte order shows at both ends: 0x80000007 is stored as 07 00 00
  // 80, ahead of the data.
  const Variable V{0x80000007, {1, 2, 3}};
  const Bytes Stored = varstore::PrefixedBytes(V);
  EXPECT_EQ(Stored, (Bytes{7, 0, 0, 0x80, 1, 2, 3}));
  Variable Back;
  std::string Error;
  ASSERT_TRUE(varstore::FromPrefixedBytes(Stored, &Back, &Error)) << Error;
  EXPECT_EQ(Back, V);
  // Exactly four bytes is the shortest valid content: attributes and empty data. Three bytes,
  // below, is an error.
  ASSERT_TRUE(varstore::FromPrefixedBytes({7, 0, 0, 0}, &Back, &Error)) << Error;
  EXPECT_EQ(Back, (Variable{7, {}}));
  EXPECT_FALSE(varstore::FromPrefixedBytes({7, 0, 0}, &Back, &Error));
  EXPECT_EQ(Error, "3 bytes, shorter than the 4-byte attribute prefix");
}

// Gives each test its own directory and the helpers that look at it without the store.
class EfivarfsStoreTest : public testing::Test {
protected:
  void SetUp() override {
    Dir = testsupport::MakeTemporaryDirectory("varstore");
    ASSERT_FALSE(Dir.empty());
  }
  void TearDown() override {
    // An immutable file cannot be deleted, so the flag has to go before remove_all. Results are
    // ignored, because entries that carry no flags have nothing to clear.
    for (const auto &Entry : fs::directory_iterator(Dir))
      SetImmutable(Entry.path().filename().string(), false);
    fs::remove_all(Dir);
  }

  std::string PathOf(const std::string &File) const { return (Dir / File).string(); }

  // Writes the bytes as they are, attribute prefix included, and replaces a file that exists. The
  // stream closes on return, so the store sees the complete file.
  void Put(const std::string &File, const Bytes &B) const {
    std::ofstream Out(Dir / File, std::ios::binary);
    Out.write(reinterpret_cast<const char *>(B.data()), static_cast<std::streamsize>(B.size()));
  }

  // Every regular file in the directory, hidden ones too, with its bytes.
  std::map<std::string, Bytes> Files() const {
    std::map<std::string, Bytes> All;
    for (const auto &Entry : fs::directory_iterator(Dir)) {
      // is_regular_file follows links, so without the second test a link to a regular file would
      // be listed as a file of its own. Passing the error code keeps both calls from throwing.
      if (!Entry.is_regular_file(Ignored) || Entry.is_symlink(Ignored))
        continue;
      std::ifstream In(Entry.path(), std::ios::binary);
      All[Entry.path().filename().string()] =
          Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    return All;
  }

  // FS_IMMUTABLE_FL of a file, or -1 when the file system has no flags.
  int Immutable(const std::string &File) const {
    // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO.
    int Fd = ::open(PathOf(File).c_str(), O_RDONLY | O_NONBLOCK);
    int Flags = 0;
    int Got = Fd < 0 ? -1 : ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags);
    if (Fd >= 0)
      ::close(Fd);
    // A failed open and a failed ioctl both give -1; otherwise the result is 0 or 1.
    return Got != 0 ? -1 : (Flags & FS_IMMUTABLE_FL) != 0;
  }
  // Reads the flags, changes one bit and writes them back, so the file's other flags survive.
  // Returns false as soon as a step fails; O_NOFOLLOW makes that happen for a symbolic link
  // instead of changing its target.
  bool SetImmutable(const std::string &File, bool On) const {
    int Fd = ::open(PathOf(File).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    int Flags = 0;
    bool Ok = Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    Flags = On ? Flags | FS_IMMUTABLE_FL : Flags & ~FS_IMMUTABLE_FL;
    Ok = Ok && ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    if (Fd >= 0)
      ::close(Fd);
    return Ok;
  }

  fs::path Dir;
  // Mutable because Files() is const and still needs somewhere to put errors it does not look at.
  mutable std::error_code Ignored;
  const VariableName V = varstore::GlobalName("V");
  // Must stay the file name of V: tests pass V to the store and VFile to the directory helpers.
  const std::string VFile = "V" + GlobalGuid;
};

TEST_F(EfivarfsStoreTest, WritesReplacesAndRemovesLeavingNothingElse) {
  EfivarfsStore Store(Dir.string());
  StoreError E;
  // The second value is the shorter one, so a write over the old bytes in place would leave a
  // tail: the file goes from 10 bytes to 5.
  const Variable Long{7, {1, 2, 3, 4, 5, 6}}, Short{3, {9}};
  ASSERT_TRUE(Store.Write(V, Long, &E)) << E.Text;
  // Comparing the whole directory also catches a temporary file left behind.
  EXPECT_EQ(Files(), (std::map<std::string, Bytes>{{VFile, {7, 0, 0, 0, 1, 2, 3, 4, 5, 6}}}));
  ::chmod(PathOf(VFile).c_str(), 0600);
  ASSERT_TRUE(Store.Write(V, Short, &E)) << E.Text;
  EXPECT_EQ(Files(), (std::map<std::string, Bytes>{{VFile, {3, 0, 0, 0, 9}}}));
  struct stat Info;
  ASSERT_EQ(::stat(PathOf(VFile).c_str(), &Info), 0);
  // The mask drops the file type and keeps the permission bits, which the chmod above set to 0600.
  EXPECT_EQ(Info.st_mode & 07777, 0600u) << "the replaced file keeps its mode";
  Variable Back;
  ASSERT_TRUE(Store.Read(V, &Back, &E)) << E.Text;
  EXPECT_EQ(Back, Short);
  // Only Name-GUID files are variables.
  Put("W" + GlobalGuid, {7, 0, 0, 0, 1});
  Put("not-a-variable", {1});
  std::vector<VariableName> Names;
  ASSERT_TRUE(Store.List(&Names, &E)) << E.Text;
  // Three files are present, but not-a-variable has no GUID and is left out.
  ASSERT_EQ(Names.size(), 2u);
  EXPECT_EQ(Names[0].Utf8Name, "V");
  EXPECT_EQ(Names[1].Utf8Name, "W");
  ASSERT_TRUE(Store.Remove(V, &E)) << E.Text;
  EXPECT_EQ(Files().count(VFile), 0u);
  EXPECT_FALSE(Store.Read(V, &Back, &E));
  EXPECT_EQ(E.Errno, ENOENT);
}

// A file listed under an upper-case GUID is the variable's file: read,
// replaced and removed under its own name, no second file made.
TEST_F(EfivarfsStoreTest, UpperCaseGuidFileIsTheVariablesFile) {
  const std::string Upper = "V-8BE4DF61-93CA-11D2-AA0D-00E098032B8C";
  Put(Upper, {7, 0, 0, 0, 1});
  EfivarfsStore Store(Dir.string());
  StoreError E;
  std::vector<VariableName> Names;
  ASSERT_TRUE(Store.List(&Names, &E)) << E.Text;
  ASSERT_EQ(Names.size(), 1u);
  Variable Back;
  ASSERT_TRUE(Store.Read(Names[0], &Back, &E)) << E.Text;
  EXPECT_EQ(Back, (Variable{7, {1}}));
  // V spells the GUID in lower case, while the only file has it in upper case. A store that simply
  // built the path from V would create a second file here, and the comparison below would show
  // both.
  ASSERT_TRUE(Store.Write(V, {7, {2}}, &E)) << E.Text;
  EXPECT_EQ(Files(), (std::map<std::string, Bytes>{{Upper, {7, 0, 0, 0, 2}}}));
  ASSERT_TRUE(Store.Remove(V, &E)) << E.Text;
  EXPECT_TRUE(Files().empty());
}

TEST_F(EfivarfsStoreTest, ErrorsCarryTheFileAndTheSystemsReason) {
  EfivarfsStore Store(Dir.string());
  // This directory is never created, and the rows that use it expect each operation to report
  // that.
  EfivarfsStore Missing(PathOf("nodir"));
  Put("Short" + GlobalGuid, {7, 0});
  struct {
    const char *Name;
    std::function<bool(StoreError *)> Run;
    int Errno;
    std::string Message;
  } Cases[] = {
      {"read missing",
       [&](StoreError *E) {
         Variable B;
         return Store.Read(varstore::GlobalName("Gone"), &B, E);
       },
       ENOENT, "cannot open " + PathOf("Gone" + GlobalGuid) + ": No such file or directory"},
      {"read a file shorter than the prefix",
       [&](StoreError *E) {
         Variable B;
         return Store.Read(varstore::GlobalName("Short"), &B, E);
       },
       EBADMSG,
       PathOf("Short" + GlobalGuid) + ": 2 bytes, shorter than the 4-byte attribute prefix"},
      {"remove missing",
       [&](StoreError *E) { return Store.Remove(varstore::GlobalName("Gone"), E); }, ENOENT,
       "cannot remove " + PathOf("Gone" + GlobalGuid) + ": No such file or directory"},
      {"list a missing directory",
       [&](StoreError *E) {
         std::vector<VariableName> N;
         return Missing.List(&N, E);
       },
       ENOENT, "cannot read directory " + PathOf("nodir") + ": No such file or directory"},
      {"write into a missing directory",
       [&](StoreError *E) {
         // The expected message names the directory, not the variable's file.
         return Missing.Write(V, {7, {1}}, E);
       },
       ENOENT, "cannot read directory " + PathOf("nodir") + ": No such file or directory"},
      {"lock a missing directory",
       [&](StoreError *E) { return Missing.Lock(std::chrono::milliseconds(0), E); }, ENOENT,
       "cannot read directory " + PathOf("nodir") + ": No such file or directory"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    StoreError E;
    EXPECT_FALSE(C.Run(&E));
    EXPECT_EQ(E.Errno, C.Errno);
    // A substring match, so the store may put more text around the message.
    EXPECT_NE(E.Text.find(C.Message), std::string::npos) << E.Text;
  }
}

// A directory, a FIFO or a symbolic link under a variable's name: refused at
// once, no hang, nothing followed or replaced.
TEST_F(EfivarfsStoreTest, RefusesFilesThatAreNotRegular) {
  fs::create_directory(Dir / ("D" + GlobalGuid));
  ASSERT_EQ(::mkfifo(PathOf("F" + GlobalGuid).c_str(), 0600), 0);
  // The link's target holds a valid variable, so the link is refused for being a link and not for
  // its content, and a change made through it would show at the end of the test.
  Put("target", {7, 0, 0, 0, 1});
  ASSERT_EQ(::symlink("target", PathOf("L" + GlobalGuid).c_str()), 0);
  EfivarfsStore Store(Dir.string());
  const struct {
    // A null ReadMessage skips the read check for that row. The text expected when the link is
    // changed is the system's message for ELOOP, which an open with O_NOFOLLOW gives on a symbolic
    // link.
    const char *Name, *ReadMessage, *ChangeMessage;
  } Cases[] = {
      {"D", "Is a directory", "not a regular file"},
      {"F", "not a regular file", "not a regular file"},
      {"L", nullptr, "Too many levels of symbolic links"}, // read follows it, as cat does
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const VariableName Name = varstore::GlobalName(C.Name);
    StoreError E;
    Variable B;
    if (C.ReadMessage != nullptr) {
      EXPECT_FALSE(Store.Read(Name, &B, &E));
      EXPECT_NE(E.Text.find(C.ReadMessage), std::string::npos) << E.Text;
    }
    EXPECT_FALSE(Store.Write(Name, {7, {1}}, &E));
    EXPECT_NE(E.Text.find(C.ChangeMessage), std::string::npos) << E.Text;
    EXPECT_FALSE(Store.Remove(Name, &E));
    EXPECT_NE(E.Text.find(C.ChangeMessage), std::string::npos) << E.Text;
  }
  // After the refused writes and removals each entry must still be there with its kind unchanged;
  // a write that renamed a new file over the FIFO or the link would fail here.
  EXPECT_TRUE(fs::is_directory(Dir / ("D" + GlobalGuid)));
  EXPECT_TRUE(fs::is_fifo(Dir / ("F" + GlobalGuid)));
  EXPECT_TRUE(fs::is_symlink(Dir / ("L" + GlobalGuid)));
  EXPECT_EQ(Files()["target"], (Bytes{7, 0, 0, 0, 1}));
}

// efivarfs makes its files immutable; the store clears the flag around a
// change and sets it back on the file that replaced the old one, and
// removes an immutable file.
TEST_F(EfivarfsStoreTest, ImmutableFilesAreChangedAndRemoved) {
  Put(VFile, {7, 0, 0, 0, 1});
  const std::string Other = "Boot0001" + GlobalGuid;
  Put(Other, {7, 0, 0, 0, 2});
  // Setting the flag needs a file system that supports it and a privileged user. If only the first
  // call succeeds, TearDown still clears that file.
  if (!SetImmutable(VFile, true) || !SetImmutable(Other, true))
    GTEST_SKIP() << "this file system or user cannot set FS_IMMUTABLE_FL";
  EfivarfsStore Store(Dir.string());
  StoreError E;
  ASSERT_TRUE(Store.Write(V, {7, {3, 4}}, &E)) << E.Text;
  EXPECT_EQ(Files()[VFile], (Bytes{7, 0, 0, 0, 3, 4}));
  // The flag must be on the new content, not just on the file that was replaced.
  EXPECT_EQ(Immutable(VFile), 1);
  ASSERT_TRUE(Store.Remove(varstore::GlobalName("Boot0001"), &E)) << E.Text;
  EXPECT_FALSE(fs::exists(Dir / Other));
  EXPECT_EQ(Files().size(), 1u);
}

// A second holder waits its bounded time and is told the store is busy; once
// the first lets go the lock is free. Taking it removes the temporary files
// a killed writer left, and nothing else.
TEST_F(EfivarfsStoreTest, LockIsExclusiveBoundedAndSweepsLeftovers) {
  // The name a temporary file of V has: a dot, the file name, then .tmp.
  const std::string Leftover = "." + VFile + ".tmp";
  Put(Leftover, {7, 0});
  // Hidden like a temporary but without the rest of the pattern, so the sweep must leave it.
  Put(".keep", {1});
  Put(VFile, {7, 0, 0, 0, 1});
  {
    // The inner block sets the lock's lifetime: nothing unlocks it by hand, and it is released
    // when First is destroyed at the closing brace.
    EfivarfsStore First(Dir.string());
    StoreError E;
    ASSERT_TRUE(First.Lock(std::chrono::milliseconds(0), &E)) << E.Text;
    // The leftover is gone, and the exact comparison also shows that locking adds no file of its
    // own.
    EXPECT_EQ(Files(), (std::map<std::string, Bytes>{{".keep", {1}}, {VFile, {7, 0, 0, 0, 1}}}));
    // Put back while First holds the lock, so that the failed attempt of Second has something it
    // could wrongly sweep.
    Put(Leftover, {7, 0});
    EfivarfsStore Second(Dir.string());
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Second.Lock(std::chrono::milliseconds(200), &E));
    const auto Waited = std::chrono::steady_clock::now() - Start;
    EXPECT_EQ(E.Errno, EWOULDBLOCK);
    EXPECT_NE(E.Text.find(Dir.string() + " is busy"), std::string::npos) << E.Text;
    // The lower bound proves that Second kept trying for its 200 ms. The upper one is loose, to
    // allow for a slow machine, and only catches a wait without a limit.
    EXPECT_GE(Waited, std::chrono::milliseconds(200));
    EXPECT_LT(Waited, std::chrono::seconds(5));
    EXPECT_TRUE(Files().count(Leftover)) << "a store without the lock removed a temporary";
  }
  EfivarfsStore Third(Dir.string());
  StoreError E;
  // A wait of zero succeeds only if the lock is already free, and this lock sweeps the leftover
  // that Second had to leave.
  EXPECT_TRUE(Third.Lock(std::chrono::milliseconds(0), &E)) << E.Text;
  EXPECT_EQ(Files().count(Leftover), 0u);
}

} // namespace
