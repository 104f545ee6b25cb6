// SPDX-License-Identifier: MIT
// The boot commands that take the loader's place instead of a path text,
// and those that edit entries in place, on efivarfs-style directories with
// a disk image the test makes (its ESP made with mtools: no root needed):
// create from --disk IMAGE --part N --loader PATH, the loader check, --ensure
// twice, find, dedupe, set-label and set-optional-data keeping every other
// byte (each compared with what is on disk).
#include "tests/devpath/BootCliFixture.h"
#include "tests/devpath/TypicalEntries.h"
#include "tests/support/DiskImages.h"
#include "tests/support/FatImage.h"
#include "tools/common/HexText.h"

#include <nlohmann/json.hpp>

namespace {

using namespace devpath_test;
using disk_test::EspType;

// Runs the boot commands that accept a loader on a disk image, and those that edit or search
// existing entries, then compares the variable directory byte for byte with what is expected.
// SetUp makes an image with one partition holding one loader, and FromImage turns it into command
// arguments. The constants here describe that same partition as a device path, so an entry made
// from the image can be compared with one built from text. Refused commands, dry runs and repeated
// commands must leave the directory exactly as it was.
constexpr EFI_GUID PartGuid = {
    0x3F2504E0, 0x4F89, 0x11D3, {0x9A, 0x0C, 0x03, 0x05, 0xE8, 0x2C, 0x33, 0x01}};
// Must agree with the partition SetUp creates: number 1, PartGuid, start 2048 (0x800) and length
// 32768 (0x8000) sectors. Changing one side alone breaks the comparisons.
const std::string Hd = "HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x8000)";
// The spelling stored in an entry. Arguments use /EFI/test/x.efi, so the tests also cover the
// change from slashes to backslashes.
const std::string Loader = "\\EFI\\test\\x.efi";

class BootSelectors : public BootCli {
protected:
  void SetUp() override {
    BootCli::SetUp();
    // Beside the variable directory rather than in it, so the image is not among the files that
    // Read() compares.
    Image = Dir.string() + ".img";
    disk_test::ImageContents S;
    S.Partitions = {{1, 2048, 32768, EspType, PartGuid, 0xEF}};
    disk_test::WriteImage(Image, S);
    std::string Why;
    // The start, 2048, repeats that of the partition above. Only x.efi is put there;
    // CreateFromTheImage relies on y.efi being absent.
    if (!disk_test::MakeFatPartition(Image, 2048, 512, 16384, {{"/EFI/test/x.efi", "loader"}},
                                     &Why)) {
      // A skip could go unnoticed in CI, so there a failure to make the file system fails the
      // test. Elsewhere it only skips.
      if (std::getenv("CI") != nullptr)
        FAIL() << Why;
      GTEST_SKIP() << Why;
    }
  }
  // Also runs after a skip or failure in SetUp. Removing an image that was never made is not an
  // error.
  void TearDown() override {
    std::filesystem::remove(Image);
    BootCli::TearDown();
  }
  // Appends --disk IMAGE --part 1 --loader PATH to a command. Args is taken by value, so the
  // caller's list stays as it was.
  std::vector<std::string> FromImage(std::vector<std::string> Args,
                                     const std::string &Path = "/EFI/test/x.efi") {
    // The blank element marks the place of the image's path, which is known only at run time. Path
    // has to be added last, as the value of --loader.
    for (const char *A : {"--disk", "", "--part", "1", "--loader"})
      Args.push_back(*A ? A : Image);
    Args.push_back(Path);
    return Args;
  }
  std::string Image;
};

TEST_F(BootSelectors, CreateFromTheImage) {
  toolrun::Run R = OnDir(FromImage({"boot", "create", "--label", "test"}));
  ASSERT_EQ(R.Exit, 0) << R.Err;
  // The same bytes as from the path text.
  EXPECT_EQ(Read(), AsFiles({{"Boot0000", Var(Option(1, u"test", {Hd + "/" + Loader}))},
                             {"BootOrder", Var({0, 0})}}));

  // A missing loader: refused, nothing written; --no-check-loader writes it.
  const DirectoryBytes Before = Read();
  // The partition has no y.efi, so the loader check must stop the command before it writes an
  // entry or touches BootOrder.
  R = OnDir(FromImage({"boot", "create", "--label", "gone"}, "/EFI/test/y.efi"));
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("\\EFI\\test\\y.efi is not on partition 1 of " + Image +
                       ": no file y.efi in /EFI/test/ (--no-check-loader to use it anyway)"),
            std::string::npos)
      << R.Err;
  EXPECT_EQ(Read(), Before);
  R = OnDir(FromImage({"boot", "create", "--label", "gone", "--no-check-loader", "--last"},
                      "/EFI/test/y.efi"));
  ASSERT_EQ(R.Exit, 0) << R.Err;
  // The path is stored although no such file exists, because --no-check-loader was given.
  EXPECT_EQ(Read()[devpath::GlobalVariableFile("Boot0001")],
            Var(Option(1, u"gone", {Hd + "/\\EFI\\test\\y.efi"})));

  // set-path from the image: the paths replaced, the rest kept.
  R = OnDir(FromImage({"boot", "set-path", "0001"}));
  ASSERT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(Read()[devpath::GlobalVariableFile("Boot0001")],
            Var(Option(1, u"gone", {Hd + "/" + Loader})));
}

TEST_F(BootSelectors, EnsureTwiceChangesNothingTheSecondTime) {
  // An entry with another path takes number 0000, so the one that --ensure creates must become
  // Boot0001.
  Write({{"Boot0000", Var(Option(1, u"other", {"HD(2,MBR,0x12345678,0x800,0x1000)"}))},
         {"BootOrder", Var({0, 0})}});
  const std::vector<std::string> Ensure =
      FromImage({"boot", "create", "--label", "test", "--ensure"});
  toolrun::Run R = OnDir(Ensure);
  ASSERT_EQ(R.Exit, 0) << R.Err;
  const DirectoryBytes Once = Read();
  // Boot0000, Boot0001 and BootOrder: the first run added one entry and no other file.
  EXPECT_EQ(Once.size(), 3u);
  R = OnDir(Ensure);
  ASSERT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Out, "Boot0001 names the same loader: kept as it is\nnothing to change\n");
  EXPECT_EQ(Read(), Once);

  // The same loader spelt in another case, with another label, optional
  // data and --inactive: the entry is changed in place, not doubled, and
  // keeps its place in BootOrder (BootOrder is 0001,0000).
  R = OnDir(FromImage({"boot", "create", "--label", "renamed", "--ensure", "--inactive",
                       "--optional-data-text", "quiet"},
                      "/efi/TEST/X.EFI"));
  ASSERT_EQ(R.Exit, 0) << R.Err;
  // Starting from the first result and replacing only Boot0001 also asserts that BootOrder did not
  // change. The stored path keeps its first spelling, not /efi/TEST/X.EFI.
  DirectoryBytes Expected = Once;
  Expected[devpath::GlobalVariableFile("Boot0001")] = Var(
      Option(0, u"renamed", {Hd + "/" + Loader}, {'q', 0, 'u', 0, 'i', 0, 'e', 0, 't', 0, 0, 0}));
  EXPECT_EQ(Read(), Expected);
  // --last moves it.
  R = OnDir(FromImage({"boot", "create", "--label", "renamed", "--ensure", "--inactive",
                       "--optional-data-text", "quiet", "--last"}));
  ASSERT_EQ(R.Exit, 0) << R.Err;
  // Little-endian 16-bit numbers: 0000, then 0001.
  Expected[devpath::GlobalVariableFile("BootOrder")] = Var({0, 0, 1, 0});
  EXPECT_EQ(Read(), Expected);
}

TEST_F(BootSelectors, FindByPathOrLabel) {
  const std::string A = Hd + "/" + Loader;
  // BootOrder reads 0002, 0001, 0000, the reverse of the numbers, so the expected results show
  // that matches come in boot order. Boot0002 differs from Boot0000 only in the case of the file
  // path, and a search for either spelling finds both.
  Write({{"Boot0000", Var(Option(1, u"one", {A}))},
         {"Boot0001", Var(Option(1, u"two", {"HD(1,MBR,0x12345678,0x800,0x1000)/\\x.efi"}))},
         {"Boot0002", Var(Option(1, u"three", {Hd + "/\\EFI\\TEST\\X.EFI"}))},
         {"BootOrder", Var({2, 0, 1, 0, 0, 0})}});
  // File paths match whatever their case, but labels must match exactly: "TWO" finds nothing.
  struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Numbers;
  } Cases[] = {
      {{"--path", A}, {"0002", "0000"}},
      {FromImage({}), {"0002", "0000"}},
      {{"--label", "two"}, {"0001"}},
      {{"--label", "TWO"}, {}},
      {{"--path", "HD(1,MBR,0x12345678,0x800,0x1000)/\\X.efi"}, {"0001"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.Args));
    std::vector<std::string> Args = {"boot", "find", "--json"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const toolrun::Run R = OnDir(Args);
    // Finding nothing is a success too, with an empty entries array.
    ASSERT_EQ(R.Exit, 0) << R.Err;
    std::vector<std::string> Numbers;
    const nlohmann::json J = nlohmann::json::parse(R.Out);
    for (const auto &E : J["entries"])
      Numbers.push_back(E["number"]);
    EXPECT_EQ(Numbers, C.Numbers) << R.Out << R.Err;
  }
  const toolrun::Run R = OnDir({"boot", "find", "--label", "one"});
  EXPECT_EQ(R.Out, "Boot0000* one\t" + A + "\n");
}

TEST_F(BootSelectors, DedupeLeavesOneOfEach) {
  const Bytes A = Option(1, u"debian", {Hd + "/" + Loader});
  const Bytes B = Option(1, u"Windows Boot Manager", {Hd + "/\\EFI\\Microsoft\\Boot\\bootmgfw.efi"},
                         WindowsOptionalData());
  const Bytes Inactive = Option(0, u"debian", {Hd + "/" + Loader}); // differs in one bit
  // BootOrder is 0003, 0000, 0001, 0002, 0004. Of two equal entries the one earlier in it is kept,
  // not the one with the lower number, so Boot0003 outlives Boot0001. Boot0005 is outside the
  // order and gives way to Boot0000.
  Write({{"Boot0000", Var(A)},
         {"Boot0001", Var(B)},
         {"Boot0002", Var(A)},
         {"Boot0003", Var(B)},
         {"Boot0004", Var(Inactive)},
         {"Boot0005", Var(A)}, // not in BootOrder
         {"BootOrder", Var({3, 0, 0, 0, 1, 0, 2, 0, 4, 0})},
         {"BootNext", Var({1, 0})},
         {"Timeout", Var({5, 0})}});
  const DirectoryBytes Before = Read();
  // The dry run comes first, while there are still duplicates it could wrongly remove.
  toolrun::Run R = OnDir({"boot", "dedupe", "--dry-run"});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(Read(), Before);
  R = OnDir({"boot", "dedupe"});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  EXPECT_NE(R.Out.find("Boot0001 repeats Boot0003: removed\nBoot0002 repeats Boot0000: "
                       "removed\nBoot0005 repeats Boot0000: removed\n"),
            std::string::npos)
      << R.Out;
  // BootNext named a removed twin: it names the entry kept.
  EXPECT_EQ(Read(), AsFiles({{"Boot0000", Var(A)},
                             {"Boot0003", Var(B)},
                             {"Boot0004", Var(Inactive)},
                             {"BootOrder", Var({3, 0, 0, 0, 4, 0})},
                             {"BootNext", Var({3, 0})},
                             {"Timeout", Var({5, 0})}}));
  // With no duplicates left, a second run has nothing to do.
  R = OnDir({"boot", "dedupe"});
  EXPECT_EQ(R.Out, "nothing to change\n");
}

TEST_F(BootSelectors, SetLabelAndOptionalDataKeepEveryOtherByte) {
  // Hidden, app category, two paths, Windows optional data.
  const std::vector<std::string> Paths = {Hd + "/" + Loader,
                                          "PciRoot(0x0)/Pci(0x14,0x0)/USB(0x3,0x0)"};
  const Bytes Windows = WindowsOptionalData();
  // 0x109 is 0x100 (app category), 0x8 (hidden) and 0x1 (active). An edit that rebuilt the
  // attributes from the active bit alone would lose the other two.
  Write({{"Boot0007", Var(Option(0x109, u"Windows Boot Manager", Paths, Windows))},
         {"Boot0001", Var(Option(1, u"other", {Hd}))},
         {"BootOrder", Var({7, 0, 1, 0})}});
  DirectoryBytes Expected = Read();
  const std::string Entry = devpath::GlobalVariableFile("Boot0007");
  // The cases build on each other, so their order matters: each one expects the label or data left
  // by the case before. "Windows 11" therefore stays until the fourth case empties it, and that
  // case also shows that 7 is accepted for 0007.
  struct Case {
    std::vector<std::string> Args;
    std::u16string Description;
    Bytes Optional;
  } Cases[] = {
      {{"set-label", "0007", "Windows 11"}, u"Windows 11", Windows},
      {{"set-optional-data", "0007", "--hex", "01 02 ff"}, u"Windows 11", {1, 2, 0xFF}},
      {{"set-optional-data", "0007", "--text", "quiet splash"},
       u"Windows 11",
       {'q', 0,   'u', 0,   'i', 0,   'e', 0,   't', 0,   ' ', 0, 's',
        0,   'p', 0,   'l', 0,   'a', 0,   's', 0,   'h', 0,   0, 0}},
      {{"set-label", "7", ""}, u"", {'q', 0,   'u', 0,   'i', 0,   'e', 0,   't', 0,   ' ', 0, 's',
                                     0,   'p', 0,   'l', 0,   'a', 0,   's', 0,   'h', 0,   0, 0}},
      {{"set-optional-data", "0007", "--clear"}, u"", {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.Args));
    std::vector<std::string> Args = {"boot"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const toolrun::Run R = OnDir(Args);
    ASSERT_EQ(R.Exit, 0) << R.Err;
    // Attributes and paths are the same in every round; only the label and optional data come from
    // the case. The other files stay as first read.
    Expected[Entry] = Var(Option(0x109, C.Description, Paths, C.Optional));
    EXPECT_EQ(Read(), Expected);
  }
  // The same again: nothing to change. A missing entry: refused.
  EXPECT_EQ(OnDir({"boot", "set-optional-data", "0007", "--clear"}).Out, "nothing to change\n");
  const toolrun::Run R = OnDir({"boot", "set-label", "0009", "x"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("Boot0009 does not exist"), std::string::npos) << R.Err;
  EXPECT_EQ(Read(), Expected);
}

// Wrong arguments exit with 2, while a command refused for what it finds exits with 1. No entries
// are written beforehand, so set-path 0001 must be rejected for its missing path before the entry
// is looked up.
TEST_F(BootSelectors, UsageErrors) {
  struct Case {
    std::vector<std::string> Args;
    // Only a part of the message is searched for, so the text around it may change.
    std::string Reason;
  } Cases[] = {
      {{"create", "--label", "x"},
       "create: give the path with --path TEXT or --path-file FILE, or the loader"},
      {{"create", "--label", "x", "--path", Hd, "--disk", "d", "--part", "1"}, "excludes"},
      {{"create", "--label", "x", "--part", "1"}, "requires"},
      {{"set-path", "0001"}, "set-path: give the path"},
      {{"set-optional-data", "0001"}, "give --hex HEX, --text TEXT or --clear"},
      {{"set-optional-data", "0001", "--hex", "00", "--clear"}, "excludes"},
      {{"set-label", "0001"}, "text is required"},
      {{"find"}, "find: give --path TEXT, --path-file FILE, --label TEXT"},
      {{"find", "--label", "x", "--path", Hd}, "excludes"},
  };
  const DirectoryBytes Before = Read();
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.Args));
    std::vector<std::string> Args = {"boot"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const toolrun::Run R = OnDir(Args);
    EXPECT_EQ(R.Exit, 2);
    EXPECT_NE(R.Err.find(C.Reason), std::string::npos) << R.Err;
  }
  // One check after the loop is enough, since a write by any of the commands would still show.
  EXPECT_EQ(Read(), Before);
}

} // namespace
