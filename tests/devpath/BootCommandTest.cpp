// SPDX-License-Identifier: MIT
// make-load-option and the boot subcommands as a user runs them: the bytes
// they write, --dry-run leaving the directory as it was, and their errors.
#include "tests/devpath/BootCliFixture.h"
#include "tests/devpath/TypicalEntries.h"
#include "tests/support/TerminalSafe.h"
#include "tools/common/HexText.h"

namespace {

using namespace devpath_test;
namespace fs = std::filesystem;

// Runs the built program as a separate process and checks its exit status, its output and the
// bytes it leaves on disk. Expected bytes come from the fixture's helpers: Option builds a load
// option, Var puts the attribute bytes before it, and AsFiles turns variables into directory
// contents. In the tables, status 1 stands for a value or request that is refused, and 2 for
// options that are missing, unknown or don't go together. Tests of the boot commands pass the
// temporary directory to the program, while make-load-option needs none.
Bytes Numbers(std::initializer_list<std::uint16_t> List) {
  return devpath::EncodeNumbers(List);
}

const auto &T = TypicalEntries();

class BootCommands : public BootCli {};

TEST_F(BootCommands, MakeLoadOption) {
  const std::string Shim = T[0].Path;
  const std::string Usb = T[3].Path;
  // The UTF-16 form of the text with its closing zero unit, 6 * 2 = 12 bytes, which
  // --optional-data-text must produce.
  const Bytes Quiet = {'q', 0, 'u', 0, 'i', 0, 'e', 0, 't', 0, 0, 0};
  // Positions in the messages count from 1 over the whole text: "PciRoot(0x0)/" has 13 characters,
  // so Bogus starts at 14 and the zz after "Pci(" at 18. The flags row adds hidden, 0x8, and
  // category app, 0x100, and --inactive leaves out the active bit 0x1, giving 0x108.
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    // Looked at when Status is 0; the rows that fail leave it empty.
    Bytes Expected; // standard output, as hex; with Status 0
    int Status = 0;
    const char *Message = "";
  } Cases[] = {
      {"one path", {"--description", "debian", "--path", Shim}, Option(1, u"debian", {Shim})},
      {"attribute bytes first",
       {"--description", "debian", "--path", Shim, "--with-attributes"},
       Var(Option(1, u"debian", {Shim}))},
      {"two paths, attribute flags",
       {"--description", "x", "--path", Shim, "--path", Usb, "--inactive", "--hidden", "--category",
        "app"},
       Option(0x108, u"x", {Shim, Usb})},
      {"optional data as hex",
       {"--description", "x", "--path", Usb, "--optional-data", "01 02"},
       Option(1, u"x", {Usb}, {1, 2})},
      {"optional data as text",
       {"--description", "x", "--path", Usb, "--optional-data-text", "quiet"},
       Option(1, u"x", {Usb}, Quiet)},
      {"unknown node",
       {"--description", "x", "--path", "PciRoot(0x0)/Bogus(1)"},
       {},
       1,
       "--path PciRoot(0x0)/Bogus(1): unknown node keyword at character 14"},
      {"strict: a parameter the lenient reading passes over",
       {"--description", "x", "--path", "PciRoot(0x0)/Pci(zz,0)"},
       {},
       1,
       "--path PciRoot(0x0)/Pci(zz,0): parameter 1 of Pci: 'zz' is not a number at character 18"},
      {"lenient",
       {"--description", "x", "--path", "PciRoot(0x0)/Pci(zz,0)", "--lenient"},
       Option(1, u"x", {"PciRoot(0x0)/Pci(zz,0)"})},
      {"bad hex",
       {"--description", "x", "--path", Usb, "--optional-data", "0g"},
       {},
       1,
       "--optional-data: not a hex digit"},
      {"description not UTF-8", {"--description", "\xff", "--path", Usb}, {}, 1, "description: "},
      {"both kinds of optional data",
       {"--description", "x", "--path", Usb, "--optional-data", "01", "--optional-data-text", "a"},
       {},
       2,
       "excludes"},
      {"no path", {"--description", "x"}, {}, 2, "--path or --path-file is required"},
      {"both path options",
       {"--description", "x", "--path", Usb, "--path-file", "-"},
       {},
       2,
       "--path excludes --path-file"},
      {"path file missing",
       {"--description", "x", "--path-file", "/nonexistent/paths"},
       {},
       1,
       "--path-file: cannot open /nonexistent/paths: No such file or directory"},
      {"unknown category", {"--description", "x", "--path", Usb, "--category", "os"}, {}, 2, ""},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Args = {"make-load-option"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    // Called without --efivarfs, as building a load option reads and writes no variables.
    toolrun::Run R = Devpath(Args);
    EXPECT_EQ(R.Exit, C.Status) << R.Err;
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
    if (C.Status == 0)
      EXPECT_EQ(R.Out, tool::ToHex(C.Expected) + "\n");
    else
      EXPECT_EQ(R.Out, "");
  }

  // Raw bytes into a file, and no file when it cannot be written.
  toolrun::Run R = Devpath({"make-load-option", "--description", "debian", "--path", Shim, "--out",
                            (Dir / "option.bin").string()});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Out, "");
  // Compares the whole directory, so a stray temporary file beside option.bin would fail the test.
  // The file holds the option alone, without attribute bytes, since --with-attributes isn't given.
  EXPECT_EQ(Read(), (DirectoryBytes{{"option.bin", Option(1, u"debian", {Shim})}}));
  // The directory "none" doesn't exist, so the output file can't be opened.
  R = Devpath({"make-load-option", "--description", "debian", "--path", Shim, "--out",
               (Dir / "none" / "option.bin").string()});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("devpath: "), std::string::npos) << R.Err;
}

// The five typical entries created, reordered, changed and deleted; each
// step first as a dry run that leaves every byte as it was.
TEST_F(BootCommands, EntryLifecycle) {
  // A model of the directory, kept in step with the program: each step changes it by hand, and the
  // files must then match it exactly.
  Variables Expected;
  // The numbers created so far, in BootOrder's order; just the create steps use it.
  std::vector<std::uint16_t> Order;
  // Name also selects the steps that are run a second time, so renaming a step can drop that
  // check.
  struct Step {
    std::string Name;
    std::vector<std::string> Args;
    // Runs after the real command and not when the step is built, so each change applies to the
    // state the earlier steps left.
    std::function<void()> Changes; // what the step does to Expected
  };
  std::vector<Step> Steps;
  for (std::size_t I = 0; I < T.size(); ++I) {
    // With --last the order grows as 0, then 0,1 and so on up to 0,1,2,3,4.
    std::vector<std::string> Args = {"boot",   "create",  "--label", T[I].Description,
                                     "--path", T[I].Path, "--last"};
    if (!T[I].OptionalData.empty()) {
      Args.push_back("--optional-data");
      Args.push_back(tool::ToHex(T[I].OptionalData));
    }
    Steps.push_back({std::string("create ") + T[I].Name, Args, [&, I] {
                       std::string Error;
                       auto Label = tool::Utf8ToUcs2(T[I].Description, &Error);
                       Expected[devpath::OptionVariable("Boot", static_cast<std::uint16_t>(I))] =
                           Var(Option(1, *Label, {T[I].Path}, T[I].OptionalData));
                       Expected["BootOrder"] = Var(devpath::EncodeNumbers(Order = [&] {
                         auto O = Order;
                         O.push_back(static_cast<std::uint16_t>(I));
                         return O;
                       }()));
                     }});
  }
  const Bytes Windows = Option(1, u"Windows Boot Manager", {T[4].Path}, T[4].OptionalData);
  // Numbers may be given without leading zeros; other steps use the four-digit form.
  Steps.push_back({"order", {"boot", "order", "4,0,2,1,3"}, [&] {
                     Expected["BootOrder"] = Var(Numbers({4, 0, 2, 1, 3}));
                   }});
  // The description and optional data stay as created, and the two paths are stored in the order
  // given.
  Steps.push_back(
      {"set-path", {"boot", "set-path", "0004", "--path", T[3].Path, "--path", T[0].Path}, [&] {
         Expected["Boot0004"] =
             Var(Option(1, u"Windows Boot Manager", {T[3].Path, T[0].Path}, T[4].OptionalData));
       }});
  Steps.push_back({"deactivate", {"boot", "deactivate", "3"}, [&] {
                     Expected["Boot0003"] = Var(Option(0, u"USB stick", {T[3].Path}));
                   }});
  // Points BootNext at entry 2 so that the delete step below has something to clear.
  Steps.push_back(
      {"next", {"boot", "next", "0002"}, [&] { Expected["BootNext"] = Var(Numbers({2})); }});
  Steps.push_back(
      {"timeout", {"boot", "timeout", "3"}, [&] { Expected["Timeout"] = Var(Numbers({3})); }});
  // One command, three files: the entry goes, BootNext goes because it named the entry, and
  // BootOrder closes up from 4,0,2,1,3 to 4,0,1,3.
  Steps.push_back({"delete", {"boot", "delete", "0002"}, [&] {
                     Expected.erase("Boot0002");
                     Expected.erase("BootNext");
                     Expected["BootOrder"] = Var(Numbers({4, 0, 1, 3}));
                   }});
  // Restores the bytes that create wrote, so the round trip through deactivate loses nothing.
  Steps.push_back({"activate", {"boot", "activate", "0003"}, [&] {
                     Expected["Boot0003"] = Var(Option(1, u"USB stick", {T[3].Path}));
                   }});
  Steps.push_back(
      {"timeout cleared", {"boot", "timeout", "--clear"}, [&] { Expected.erase("Timeout"); }});

  // The steps build on each other in one directory and can't be reordered or run alone.
  for (const Step &S : Steps) {
    SCOPED_TRACE(S.Name);
    const DirectoryBytes Before = Read();
    std::vector<std::string> Args = S.Args;
    Args.push_back("--dry-run");
    toolrun::Run R = OnDir(Args);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_NE(R.Out.find("would "), std::string::npos) << R.Out;
    // Compared with what was really on disk before the step, not with the model.
    EXPECT_EQ(Read(), Before);

    R = OnDir(S.Args);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    // Must come between the command and the comparison below, since Expected still describes the
    // state before the step.
    S.Changes();
    EXPECT_EQ(Read(), AsFiles(Expected));
    // Nothing is left to do when the same change is asked for again.
    if (S.Name == "order" || S.Name == "next" || S.Name == "deactivate") {
      // These three ask for a fixed state, so a second run finds it already there. Repeating a
      // create would instead add another entry.
      R = OnDir(S.Args);
      EXPECT_EQ(R.Out, "nothing to change\n");
    }
  }
}

TEST_F(BootCommands, RefusedRequestsChangeNothing) {
  // One entry is enough: it gives set-path, next and order a valid number, so those rows are
  // refused for their own reason and not for a missing entry.
  Write({{"Boot0000", Var(Option(1, u"debian", {T[0].Path}))}, {"BootOrder", Var(Numbers({0}))}});
  const DirectoryBytes Before = Read();
  // Numbers stop at four digits and timeouts at 65535, the largest value 16 bits hold. In the Pci
  // row 0x41F is above the limit of 0x1F and is refused rather than cut down to fit; its position,
  // 18, is where the number starts.
  struct Case {
    std::vector<std::string> Args;
    int Status;
    const char *Message;
  } Cases[] = {
      {{"boot", "delete", "zz"}, 1, "not a boot entry number: zz"},
      {{"boot", "delete", "12345"}, 1, "not a boot entry number: 12345"},
      {{"boot", "delete", "0005"}, 1, "Boot0005 does not exist"},
      {{"boot", "next"}, 2, "next: give either NNNN or --clear"},
      {{"boot", "next", "0000", "--clear"}, 2, "next: give either NNNN or --clear"},
      {{"boot", "timeout"}, 2, "timeout: give either SECONDS or --clear"},
      {{"boot", "timeout", "5", "--clear"}, 2, "timeout: give either SECONDS or --clear"},
      {{"boot", "next", "0009"}, 1, "Boot0009 does not exist (--force writes it anyway)"},
      {{"boot", "order", "0000,0000"}, 1, "0000 appears more than once"},
      {{"boot", "order", "0000,"}, 1, "not a boot entry number: "},
      {{"boot", "timeout", "65536"}, 1, "not a timeout: 65536"},
      {{"boot", "timeout", "-1"}, 1, "not a timeout"},
      {{"boot", "create", "--path", "PciRoot(0x0)"}, 2, "--label is required"},
      {{"boot", "create", "--label", "x"}, 2, "give the path with --path TEXT or --path-file FILE"},
      {{"boot", "set-path", "0000"}, 2, "give the path with --path TEXT or --path-file FILE"},
      {{"boot", "create", "--label", "x", "--path", "PciRoot(0x0)", "--first", "--last"}, 2, ""},
      {{"boot", "create", "--label", "x", "--path", "PciRoot(0x0)", "--before", "0007"},
       1,
       "Boot0007 is not in BootOrder"},
      {{"boot", "set-path", "0000", "--path", "Bogus(1)"}, 1, "unknown node keyword"},
      {{"boot", "set-path", "0000", "--path", "IPv4(1.2.3.999)"},
       1,
       "parameter 1 of IPv4: '1.2.3.999' is not an IPv4 address"},
      {{"boot", "create", "--label", "x", "--path", "MAC(zz,0x1)"},
       1,
       "parameter 1 of MAC: 'zz' is not a MAC address"},
      {{"boot", "create", "--label", "x", "--path",
        "PciRoot(0x0)/Pci(0x41F,0x2)/Sata(0x0,0xFFFF,0x0)"},
       1,
       "parameter 1 of Pci: 0x41F does not fit in Device (0 to 0x1F) at character 18"},
      {{"boot"}, 2, ""},
  };
  for (const Case &C : Cases) {
    std::string Line;
    for (const std::string &A : C.Args)
      Line += A + " ";
    SCOPED_TRACE(Line);
    toolrun::Run R = OnDir(C.Args);
    EXPECT_EQ(R.Exit, C.Status) << R.Err;
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
    // A search from the back limited to position 0 can match at the very start alone, so this asks
    // whether the text begins with the program's name.
    EXPECT_EQ(R.Err.rfind("devpath: ", 0), 0u) << R.Err;
    // Checked for usage errors too, so a request that is partly valid must not have been partly
    // carried out.
    EXPECT_EQ(Read(), Before);
  }
  // Calls Devpath directly, because OnDir would add a second --efivarfs with the test's own
  // directory.
  toolrun::Run R = Devpath({"boot", "timeout", "3", "--efivarfs", (Dir / "none").string()});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("cannot"), std::string::npos) << R.Err;
}

// Path texts from a file or standard input, one a line, past the length a
// command line can carry: the same bytes as from --path.
TEST_F(BootCommands, PathFile) {
  // A path text of 190,000 characters, past the 128 KiB a command-line
  // argument may hold, in a FilePathList of 60,004 bytes.
  std::string Long = "Pci(0x001F,0x0007)";
  // Adds 9,999 nodes to the first. The text is 18 + 9,999 * 19 = 189,999 characters long, and the
  // path takes 10,000 * 6 bytes plus 4 for the end node, 60,004 in all.
  for (int I = 1; I < 10'000; ++I)
    Long += "/Pci(0x001F,0x0007)";
  // Guards the test itself: with a shorter text the "long" row would no longer prove anything
  // about the limit.
  ASSERT_GT(Long.size(), 128u * 1024);
  const std::string Usb = T[3].Path;
  // The stream is a temporary, closed at the end of the statement, so the data is in the file
  // before the program starts. The CR, the empty line and the line of blanks must not reach the
  // path parser.
  std::ofstream(Dir / "paths") << Usb << "\r\n\n  \n" << T[0].Path << "\n";
  std::ofstream(Dir / "long") << Long;
  std::ofstream(Dir / "bad") << Usb << "\nPci(zz,0)\n";
  std::ofstream(Dir / "blank") << "\n \n";
  // An empty Expected marks a row that must fail with status 1, so no separate status is needed.
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    std::string Stdin;
    Bytes Expected;
    const char *Message = "";
  } Cases[] = {
      {"two lines, a CR and blank lines between",
       {"--path-file", (Dir / "paths").string()},
       "",
       Option(1, u"x", {Usb, T[0].Path})},
      {"standard input", {"--path-file", "-"}, Usb + "\n", Option(1, u"x", {Usb})},
      {"a text longer than a command line can carry",
       {"--path-file", (Dir / "long").string()},
       "",
       Option(1, u"x", {Long})},
      {"a line in error is named",
       {"--path-file", (Dir / "bad").string()},
       "",
       {},
       "line 2: parameter 1 of Pci: 'zz' is not a number at character 5"},
      {"no path in it", {"--path-file", (Dir / "blank").string()}, "", {}, "no device path text"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Written anew for each row, including those that don't read standard input, so no row sees
    // the text of an earlier one.
    std::ofstream(Dir / "stdin") << C.Stdin;
    toolrun::Io With;
    With.Stdin = (Dir / "stdin").string();
    std::vector<std::string> Args = {"make-load-option", "--description", "x"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    toolrun::Run R = toolrun::RunProgram(NSG_DEVPATH, Args, With);
    EXPECT_EQ(R.Exit, C.Expected.empty() ? 1 : 0) << R.Err;
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
    if (!C.Expected.empty()) {
      EXPECT_EQ(R.Out, tool::ToHex(C.Expected) + "\n");
    }
  }

  // boot create and set-path read it the same way.
  fs::remove(Dir / "stdin");
  for (const char *F : {"paths", "long", "bad", "blank"})
    fs::remove(Dir / F);
  // Placed beside Dir rather than in it for the same reason, with a name taken from Dir.
  std::ofstream(Dir.parent_path() / (Dir.filename().string() + ".paths")) << Usb << "\n";
  const std::string PathFile = Dir.parent_path() / (Dir.filename().string() + ".paths");
  toolrun::Run R = OnDir({"boot", "create", "--label", "usb", "--path-file", PathFile});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  // Opening the stream empties the file, so set-path reads the new path alone.
  std::ofstream(PathFile) << T[0].Path << "\n";
  R = OnDir({"boot", "set-path", "0000", "--path-file", PathFile});
  ASSERT_EQ(R.Exit, 0) << R.Err;
  fs::remove(PathFile);
  // The label given to create is still there, and the path is the one from the second version of
  // the file.
  EXPECT_EQ(Read(), AsFiles({{"Boot0000", Var(Option(1, u"usb", {T[0].Path}))},
                             {"BootOrder", Var(Numbers({0}))}}));
}

// Each row is a directory the listing finds fault with; the command that
// mends it does, what the listing shows as an entry the commands change,
// and what it says is none they refuse.
TEST_F(BootCommands, WhatTheListingFaultsTheCommandsMend) {
  const Bytes One = Var(Option(1, u"one", {"PciRoot(0x0)"}));
  // The global variable GUID in upper case; the names the commands write carry it in lower case.
  // The listing and the commands have to accept both.
  const std::string Upper = "Boot0002-8BE4DF61-93CA-11D2-AA0D-00E098032B8C";
  const Variables Order1 = {{"Boot0001", One}, {"BootOrder", Var(Numbers({1}))}};
  // Adds a file under its exact name, which a table of variable names can't express for the
  // upper-case one.
  auto With = [](DirectoryBytes Files, const std::string &Name, const Bytes &File) {
    Files[Name] = File;
    return Files;
  };
  // Before the command each directory also gets the file Upper and a link named for Boot0003. The
  // BootOrder of the first row has three data bytes, which is no whole count of 16-bit numbers,
  // and reordering replaces it with 01 00.
  struct Case {
    const char *Name;
    Variables Vars;
    std::vector<std::string> Args;
    int Exit;
    const char *Message;  // standard error holds it
    DirectoryBytes After; // the directory afterwards, but for the link
  } Cases[] = {
      {"an odd BootOrder rewritten by the numbers it lists",
       {{"Boot0001", One}, {"BootOrder", Var({1, 0, 0})}},
       {"boot", "order", "0001"},
       0,
       "",
       With(AsFiles(Order1), Upper, One)},
      {"the entry under an upper-case GUID is deleted",
       Order1,
       {"boot", "delete", "0002"},
       0,
       "",
       AsFiles(Order1)},
      {"a link to nothing is no entry to delete",
       Order1,
       {"boot", "delete", "0003"},
       1,
       "Boot0003 does not exist and is not in BootOrder",
       With(AsFiles(Order1), Upper, One)},
      {"a number listed in BootOrder alone is taken out of it",
       {{"Boot0001", One}, {"BootOrder", Var(Numbers({3, 1}))}},
       {"boot", "delete", "0003"},
       0,
       "",
       With(AsFiles(Order1), Upper, One)},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove_all(Dir);
    fs::create_directory(Dir);
    Write(C.Vars);
    std::ofstream(Dir / Upper, std::ios::binary)
        .write(reinterpret_cast<const char *>(One.data()),
               static_cast<std::streamsize>(One.size()));
    // The target doesn't exist, so the name shows up in the directory but can't be read as a
    // variable.
    fs::create_symlink("nowhere", Dir / devpath::GlobalVariableFile("Boot0003"));
    toolrun::Run R = OnDir(C.Args);
    EXPECT_EQ(R.Exit, C.Exit) << R.Err;
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
    // The link must survive each command, even the one that takes 0003 out of BootOrder.
    EXPECT_TRUE(fs::is_symlink(Dir / devpath::GlobalVariableFile("Boot0003")));
    // Removed before reading, so the rows needn't describe it and the listing below isn't judged
    // by it.
    fs::remove(Dir / devpath::GlobalVariableFile("Boot0003"));
    EXPECT_EQ(Read(), C.After);
    // What the command mended the listing no longer finds fault with.
    if (C.Exit == 0) {
      R = OnDir({"boot-entries"});
      EXPECT_EQ(R.Exit, 0) << R.Err;
    }
  }
}

// A variable past 32 KiB is written, with a warning; the log lines of a
// change show a label that would act on the terminal escaped.
TEST_F(BootCommands, LargeVariablesAndLabelsThatWouldActOnTheTerminal) {
  // Two hex digits make one byte, so 66,000 times A is 33,000 bytes of 0xAA, a little above the
  // 32,768 of 32 KiB.
  const std::string Big(2 * 33'000, 'A');
  toolrun::Run R =
      OnDir({"boot", "create", "--label", "big", "--path", "PciRoot(0x0)", "--optional-data", Big});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  // The size in the warning is that of the load option, without the four attribute bytes of the
  // file.
  const std::size_t Size = Option(1, u"big", {"PciRoot(0x0)"}, Bytes(33'000, 0xAA)).size();
  EXPECT_EQ(R.Err, "devpath: warning: Boot0000 holds " + std::to_string(Size) +
                       " bytes, past 32 KiB: many firmwares refuse a variable that large\n");
  EXPECT_EQ(Read().at(devpath::GlobalVariableFile("Boot0000")),
            Var(Option(1, u"big", {"PciRoot(0x0)"}, Bytes(33'000, 0xAA))));
  R = Devpath({"make-load-option", "--description", "big", "--path", "PciRoot(0x0)",
               "--optional-data", Big});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_NE(R.Err.find("the load option holds " + std::to_string(Size) + " bytes, past 32 KiB"),
            std::string::npos)
      << R.Err;
  // 32 KiB of data exactly: no warning.
  const std::size_t Fixed = Option(1, u"big", {"PciRoot(0x0)"}).size();
  R = Devpath({"make-load-option", "--description", "big", "--path", "PciRoot(0x0)",
               "--optional-data", std::string(2 * (32 * 1024 - Fixed), 'A')});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Err, "");

  // The label holds U+202E, which reverses the direction of text, and an escape sequence that
  // clears the screen. The literal is split after \xAE because a hex escape takes in every hex
  // digit that follows, and the e of "exe" is one.
  R = OnDir({"boot", "create", "--label",
             "\xE2\x80\xAE"
             "exe.txt\x1B[2J",
             "--path", "PciRoot(0x0)", "--dry-run"});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_NE(R.Out.find("decoded: * \\u{202E}exe.txt\\x1B[2J\tPciRoot(0x0)\n"), std::string::npos)
      << R.Out;
  toolrun::ExpectNothingActsOnATerminal(R.Out + R.Err);
  R = OnDir({"boot", "create", "--label",
             "\xE2\x80\xAE"
             "exe.txt\x1B[2J",
             "--path", "PciRoot(0x0)"});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  // The number is 1: the large entry holds 0000 and the dry run before took none.
  EXPECT_NE(R.Out.find("created Boot0001: * \\u{202E}exe.txt\\x1B[2J\tPciRoot(0x0)\n"),
            std::string::npos)
      << R.Out;
  toolrun::ExpectNothingActsOnATerminal(R.Out + R.Err);
  EXPECT_EQ(Read().at(devpath::GlobalVariableFile("Boot0001")),
            Var(Option(1, u"\u202Eexe.txt\x1B[2J", {"PciRoot(0x0)"})));
}

} // namespace
