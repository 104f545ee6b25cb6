// SPDX-License-Identifier: MIT
// boot-entries on a table of efivarfs-style fixtures: the text listing, the
// warnings on standard error and the JSON object, for each.
#include "tests/devpath/BootCliFixture.h"
#include "tests/devpath/TypicalEntries.h"
#include "tests/support/TerminalSafe.h"
#include "tools/common/HexText.h"

#include <nlohmann/json.hpp>

namespace {

using namespace devpath_test;
using nlohmann::json;

// Runs boot-entries twice on each row of a table of efivarfs-like directories, once for text and
// once with --json, and compares both results with what the row expects. Cases() builds the rows,
// and the test empties the directory, fills it from the row and runs the tool. Text output,
// warnings and exit status must match exactly. The JSON object is split in two: its entries are
// cut down to a fixed set of keys, and what is left at the top level is compared whole. Both runs
// must also print nothing that a terminal would act on.
Bytes Numbers(std::initializer_list<std::uint16_t> List) {
  return devpath::EncodeNumbers(List);
}

// One directory with everything both runs must print for it. Files, Links and Exit come last with
// defaults, so a row that needs none of them ends at Entries.
struct ListingCase {
  std::string Name;
  Variables Vars;
  // Used for both runs, so an option such as --kind driver must change the text and the JSON
  // together.
  std::vector<std::string> Args; // besides boot-entries --efivarfs DIR
  // Compared as a whole, so the order of the lines counts: entries named by the order variable
  // come first, in its order, and those it leaves out come after them with a mark.
  std::string Text;              // standard output
  // Checked for the text run only. Errors appear here as well, with "devpath: " in front instead
  // of the Warn prefix.
  std::string Warnings;          // standard error
  // Compared for equality, so a new top-level key in the output fails every row until it is added
  // here. A variable that is absent but belongs to the kind is null, not left out.
  json Top;                      // the JSON object without its entries
  // Other keys of an entry are dropped before the comparison, so adding one to the tool's output
  // does not disturb these rows.
  json Entries;                  // per entry: variable, description, device_paths, in_order and
                                 // the optional data keys
  DirectoryBytes Files = {};     // files by their own name
  // The target need not exist: the row that uses this points Boot0003 at "nowhere" to get a name
  // that is listed but cannot be read.
  std::map<std::string, std::string> Links = {}; // symbolic links: name to target
  // Expected from both runs. Warnings alone leave it 0; the row whose BootOrder has 3 bytes
  // reports an error and expects 1, though its entries are still listed.
  int Exit = 0;
};

// Starts each warning on standard error. The JSON warnings array holds the same sentences without
// it, so a change of wording has to be made in both places of a row.
const std::string Warn = "devpath: warning: ";
using toolrun::ExpectNothingActsOnATerminal;

class BootListing : public BootCli {
protected:
  std::vector<ListingCase> Cases() {
    const auto &T = TypicalEntries();
    auto Entry = [&](std::size_t I, std::uint32_t Attributes = 1) {
      std::string Error;
      // A description that fails to convert becomes an empty one, which then shows up as a
      // mismatch in the listing rather than as a crash here.
      auto Description = tool::Utf8ToUcs2(T[I].Description, &Error);
      return Var(Option(Attributes, Description.value_or(u""), {T[I].Path}, T[I].OptionalData));
    };
    const std::string Tab = "\t";
    // Computed from the fixture's bytes and used in both the text and the JSON expectation, so the
    // two cannot drift apart.
    const std::string WindowsHex = tool::ToHex(T[4].OptionalData);
    // Builds one expected entry with the same keys that the test copies out of the real output.
    auto Projected = [](const char *Variable, const char *Description,
                        std::vector<std::string> Paths, bool InOrder, json Optional) {
      json J = {{"variable", Variable},
                {"description", Description},
                {"device_paths", Paths},
                {"in_order", InOrder}};
      // Merges the optional data keys into the entry itself rather than nesting them, because the
      // tool's output has them side by side with the description.
      J.update(Optional);
      return J;
    };
    // An entry without optional data still has these two keys, but neither optional_data_text nor
    // optional_data_strings; the comparison fails if one of those turns up.
    const json NoData = {{"optional_data_encoding", "none"}, {"optional_data_hex", ""}};
    const json Top0 = {{"schema", 1}, {"kind", "boot"}, {"errors", json::array()}};
    // Adds a row's fields to the members shared by boot listings without errors. Rows of another
    // kind, or with errors, spell out the whole object instead.
    auto Top = [&](json Fields) {
      json J = Top0;
      J.update(Fields);
      return J;
    };
    return {
        {"five typical entries",
         {{"Boot0000", Entry(0)},
          {"Boot0001", Entry(1)},
          {"Boot0002", Entry(2)},
          {"Boot0003", Entry(3, 0)},
          {"Boot0004", Entry(4)},
          {"BootOrder", Var(Numbers({4, 0, 2, 1, 3}))},
          {"BootCurrent", Var(Numbers({0}))},
          {"BootNext", Var(Numbers({2}))},
          {"Timeout", Var(Numbers({3}))}},
         {},
         "BootCurrent: 0000\nBootNext: 0002\nTimeout: 3 seconds\nBootOrder: "
         "0004,0000,0002,0001,0003\n"
         "Boot0004* Windows Boot Manager\t" +
             std::string(T[4].Path) +
             "\n"
             "    optional data: " +
             std::to_string(T[4].OptionalData.size()) + " bytes " + WindowsHex +
             "; strings \"WINDOWS\", \"BCDOBJECT={9dea862c-5cdd-4e70-acc1-f32b344d4795}\"\n"
             "Boot0000* debian\t" +
             T[0].Path + " [current]\nBoot0002* UEFI HTTPv4 (MAC:525400123456)\t" + T[2].Path +
             " [next]\nBoot0001* UEFI PXEv4 (MAC:525400123456)\t" + T[1].Path +
             "\nBoot0003  USB stick\t" + T[3].Path + "\n",
         "",
         Top({{"BootCurrent", "0000"},
              {"BootNext", "0002"},
              {"Timeout", 3},
              {"BootOrder", {"0004", "0000", "0002", "0001", "0003"}},
              {"warnings", json::array()}}),
         {Projected("Boot0004", "Windows Boot Manager", {T[4].Path}, true,
                    {{"optional_data_encoding", "binary"},
                     {"optional_data_hex", WindowsHex},
                     {"optional_data_strings",
                      {"WINDOWS", "BCDOBJECT={9dea862c-5cdd-4e70-acc1-f32b344d4795}"}}}),
          Projected("Boot0000", "debian", {T[0].Path}, true, NoData),
          Projected("Boot0002", "UEFI HTTPv4 (MAC:525400123456)", {T[2].Path}, true, NoData),
          Projected("Boot0001", "UEFI PXEv4 (MAC:525400123456)", {T[1].Path}, true, NoData),
          Projected("Boot0003", "USB stick", {T[3].Path}, true, NoData)}},

        {"names firmware ignores, order entries without a variable",
         {{"Boot0001", Var(Option(1, u"one", {"PciRoot(0x0)"}))},
          {"Boot00a1", Var(Option(1, u"lower", {"PciRoot(0x0)"}))},
          {"Boot001", Var(Option(1, u"short", {"PciRoot(0x0)"}))},
          {"BootOptionSupport", Var(Numbers({0x13}))},
          {"BootOrder", Var(Numbers({7, 1, 1}))}},
         {},
         "BootOrder: 0007,0001,0001\nBoot0001* one\tPciRoot(0x0)\n",
         Warn +
             "Boot001: not a load option name (Boot and four upper-case hex digits), so "
             "firmware ignores it\n" +
             Warn +
             "Boot00a1: not a load option name (Boot and four upper-case hex digits), so firmware "
             "ignores it\n" +
             Warn + "BootOrder lists 0007, which has no Boot0007 variable\n" + Warn +
             "BootOrder lists 0001 more than once\n",
         Top({{"BootCurrent", nullptr},
              {"BootNext", nullptr},
              {"Timeout", nullptr},
              {"BootOrder", {"0007", "0001", "0001"}},
              {"warnings",
               {"Boot001: not a load option name (Boot and four upper-case hex digits), so "
                "firmware ignores it",
                "Boot00a1: not a load option name (Boot and four upper-case hex digits), so "
                "firmware ignores it",
                "BootOrder lists 0007, which has no Boot0007 variable",
                "BootOrder lists 0001 more than once"}}}),
         {Projected("Boot0001", "one", {"PciRoot(0x0)"}, true, NoData)}},

        {"several paths, optional data as text, no BootOrder",
         {{"Boot0000",
           Var(Option(1, u"two paths", {"PciRoot(0x0)/\\EFI\\my loader.efi", "PciRoot(0x1)"},
                      {'q', 0, 'u', 0, 'i', 0, 'e', 0, 't', 0, 0, 0}))},
          {"Boot0001", Var(Option(1, u"ascii", {"PciRoot(0x0)"}, {'r', 'o', ' ', 'q'}))}},
         {},
         "BootOrder: (none)\n"
         "Boot0000* two paths\tPciRoot(0x0)/\\EFI\\my loader.efi\tPciRoot(0x1) [not in "
         "BootOrder]\n"
         "    optional data: UCS-2 \"quiet\"\n"
         "Boot0001* ascii\tPciRoot(0x0) [not in BootOrder]\n"
         "    optional data: ASCII \"ro q\"\n",
         "",
         Top({{"BootCurrent", nullptr},
              {"BootNext", nullptr},
              {"Timeout", nullptr},
              {"BootOrder", nullptr},
              {"warnings", json::array()}}),
         {Projected("Boot0000", "two paths", {"PciRoot(0x0)/\\EFI\\my loader.efi", "PciRoot(0x1)"},
                    false,
                    {{"optional_data_encoding", "ucs2"},
                     {"optional_data_hex", "710075006900650074000000"},
                     {"optional_data_text", "quiet"}}),
          Projected("Boot0001", "ascii", {"PciRoot(0x0)"}, false,
                    {{"optional_data_encoding", "ascii"},
                     {"optional_data_hex", "726F2071"},
                     {"optional_data_text", "ro q"}})}},

        {"driver options",
         {{"Driver0002", Var(Option(1, u"driver", {"PciRoot(0x0)/\\drv.efi"}))},
          {"Driverx", Var(Option(1, u"bad", {"PciRoot(0x0)"}))},
          {"DriverOrder", Var(Numbers({2}))},
          {"Boot0000", Var(Option(1, u"not listed", {"PciRoot(0x0)"}))},
          {"Timeout", Var(Numbers({3}))}},
         {"--kind", "driver"},
         "DriverOrder: 0002\nDriver0002* driver\tPciRoot(0x0)/\\drv.efi\n",
         Warn + "Driverx: not a load option name (Driver and four upper-case hex digits), so "
                "firmware ignores it\n",
         {{"schema", 1},
          {"kind", "driver"},
          {"errors", json::array()},
          {"DriverOrder", {"0002"}},
          {"warnings",
           {"Driverx: not a load option name (Driver and four upper-case hex digits), so "
            "firmware ignores it"}}},
         {Projected("Driver0002", "driver", {"PciRoot(0x0)/\\drv.efi"}, true, NoData)}},

        {"a file name and texts that would act on the terminal",
         {{"Boot\x1B[2J\ndevpath: all fine", Var(Option(1, u"x", {"PciRoot(0x0)"}))},
          {"Boot0000", Var(Option(1, u"\u202Eexe.txt", {"PciRoot(0x0)/\\EFI\\\x1B[2J.efi"}))},
          {"Boot0001",
           Var(Option(1, u"\uFEFFboot", {"PciRoot(0x0)"}, {0x2E, 0x20, 'q', 0, 0x69, 0x20, 0, 0}))},
          {"BootOrder", Var(Numbers({0, 1}))}},
         {},
         "BootOrder: 0000,0001\n"
         "Boot0000* \\u{202E}exe.txt\tPciRoot(0x0)/\\EFI\\\\x1B[2J.efi\n"
         "Boot0001* \\u{FEFF}boot\tPciRoot(0x0)\n"
         "    optional data: UCS-2 \"\\u{202E}q\\u{2069}\"\n",
         Warn + "Boot\\x1B[2J\\x0Adevpath: all fine: not a load option name (Boot and four "
                "upper-case hex digits), so firmware ignores it\n",
         Top({{"BootCurrent", nullptr},
              {"BootNext", nullptr},
              {"Timeout", nullptr},
              {"BootOrder", {"0000", "0001"}},
              {"warnings",
               {"Boot\x1B[2J\ndevpath: all fine: not a load option name (Boot and four "
                "upper-case hex digits), so firmware ignores it"}}}),
         {Projected("Boot0000",
                    "\xE2\x80\xAE"
                    "exe.txt",
                    {"PciRoot(0x0)/\\EFI\\\x1B[2J.efi"}, true, NoData),
          Projected("Boot0001",
                    "\xEF\xBB\xBF"
                    "boot",
                    {"PciRoot(0x0)"}, true,
                    {{"optional_data_encoding", "ucs2"},
                     {"optional_data_hex", "2E20710069200000"},
                     {"optional_data_text", "\xE2\x80\xAEq\xE2\x81\xA9"}})}},

        {"an odd BootOrder, a BootNext without its entry, a link to nothing, an upper-case GUID",
         {{"Boot0001", Var(Option(1, u"one", {"PciRoot(0x0)"}))},
          {"BootOrder", Var({1, 0, 0})},
          {"BootNext", Var(Numbers({7}))}},
         {},
         "BootNext: 0007\nBootOrder: 0001 (and an odd last byte)\nBoot0001* one\tPciRoot(0x0)\n"
         "Boot0002* upper\tPciRoot(0x0) [not in BootOrder]\n",
         Warn +
             "BootNext names 0007, which has no Boot0007 variable, so firmware boots by "
             "BootOrder\n" +
             Warn +
             "Boot0003: listed, with nothing to read behind the name (a symbolic link to "
             "nothing?), so it is no entry and devpath boot does not change it\n"
             "devpath: BootOrder: 3 bytes, not a whole number of 2-byte entries (the last byte "
             "is ignored); devpath boot order 0001 writes it whole\n",
         {{"schema", 1},
          {"kind", "boot"},
          {"BootCurrent", nullptr},
          {"BootNext", "0007"},
          {"Timeout", nullptr},
          {"BootOrder", {"0001"}},
          {"warnings",
           {"BootNext names 0007, which has no Boot0007 variable, so firmware boots by "
            "BootOrder",
            "Boot0003: listed, with nothing to read behind the name (a symbolic link to "
            "nothing?), so it is no entry and devpath boot does not change it"}},
          {"errors",
           {"BootOrder: 3 bytes, not a whole number of 2-byte entries (the last byte is "
            "ignored); devpath boot order 0001 writes it whole"}}},
         {Projected("Boot0001", "one", {"PciRoot(0x0)"}, true, NoData),
          Projected("Boot0002", "upper", {"PciRoot(0x0)"}, false, NoData)},
         {{"Boot0002-8BE4DF61-93CA-11D2-AA0D-00E098032B8C",
           Var(Option(1, u"upper", {"PciRoot(0x0)"}))}},
         {{"Boot0003-8be4df61-93ca-11d2-aa0d-00e098032b8c", "nowhere"}},
         1},

        {"platform recovery options, which have no order",
         {{"PlatformRecovery0000", Var(Option(1, u"recovery", {"PciRoot(0x0)"}))},
          {"SysPrep0000", Var(Option(1, u"sysprep", {"PciRoot(0x0)"}))}},
         {"--kind", "platform-recovery"},
         "PlatformRecovery0000* recovery\tPciRoot(0x0)\n",
         "",
         {{"schema", 1},
          {"kind", "platform-recovery"},
          {"errors", json::array()},
          {"warnings", json::array()}},
         {Projected("PlatformRecovery0000", "recovery", {"PciRoot(0x0)"}, false, NoData)}},
    };
  }
};

// The rows share one test, so SCOPED_TRACE is what tells which of them failed.
TEST_F(BootListing, TextWarningsAndJson) {
  for (const ListingCase &C : Cases()) {
    SCOPED_TRACE(C.Name);
    // Files left by the row before would be listed as entries of this one, so the directory is
    // made anew.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directory(Dir);
    Write(C.Vars);
    // These names go to disk as they stand, which is how a name with its GUID in upper case gets
    // there. Each stream is a temporary that closes at the end of its statement, so the bytes are
    // written before the tool starts.
    for (const auto &[Name, File] : C.Files)
      std::ofstream(Dir / Name, std::ios::binary)
          .write(reinterpret_cast<const char *>(File.data()),
                 static_cast<std::streamsize>(File.size()));
    for (const auto &[Name, Target] : C.Links)
      std::filesystem::create_symlink(Target, Dir / Name);
    // Kept in a variable because the second run uses the same arguments with --json added.
    std::vector<std::string> Args = {"boot-entries"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    toolrun::Run R = OnDir(Args);
    EXPECT_EQ(R.Exit, C.Exit) << R.Err;
    EXPECT_EQ(R.Out, C.Text);
    EXPECT_EQ(R.Err, C.Warnings);
    // Looks at both streams together, since file names reach the warnings and descriptions reach
    // the listing.
    ExpectNothingActsOnATerminal(R.Out + R.Err);

    Args.push_back("--json");
    R = OnDir(Args);
    // Stops the test, unlike the checks above: without the expected exit status the output may not
    // be JSON, and parsing it would throw.
    ASSERT_EQ(R.Exit, C.Exit) << R.Err;
    // The only check on standard error in this run; its wording was compared in the text run.
    ExpectNothingActsOnATerminal(R.Out + R.Err);
    json J = json::parse(R.Out);
    json Entries = json::array();
    // If the output had no entries key, this would add a null and loop zero times, and the
    // comparison with the expected entries would then fail.
    for (const json &E : J["entries"]) {
      json P;
      // Copies just the keys that are present. Indexing a const object with a missing key is not
      // allowed, and a key that is absent must stay absent to match rows such as those with
      // NoData.
      for (const char *Key :
           {"variable", "description", "device_paths", "in_order", "optional_data_encoding",
            "optional_data_hex", "optional_data_text", "optional_data_strings"})
        if (E.contains(Key))
          P[Key] = E[Key];
      Entries.push_back(P);
    }
    // Entries have their own comparison, so they are taken out before the rest is compared whole.
    J.erase("entries");
    EXPECT_EQ(J, C.Top) << J.dump(2);
    EXPECT_EQ(Entries, C.Entries) << Entries.dump(2);
  }
}

} // namespace
