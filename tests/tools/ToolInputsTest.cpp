// SPDX-License-Identifier: MIT
// devpath and gate-run on what real machines and users hand them: entries
// that are directories, FIFOs or devices, reads that fail with EIO, files
// past the size limit, empty input, full or closed outputs, names and
// descriptions that are not plain text. One row per case, each with the
// small fixture that shows it; every row also checks that the tool ended by
// itself within the time bound and that each message starts with its name.
// Refusals of gate-run's option values (--var SecureBoot=, overlong names)
// are rows of tests/gate/GateRunToolTest.cpp.
#include "nsg/Version.h"
#include "tests/tools/ToolFixture.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <sys/stat.h>

namespace tooltest {
namespace {

// The last component of these paths matters: the test takes it, plus ": ", as the prefix every
// line on standard error must have.
const char *const Devpath = NSG_DEVPATH;
const char *const GateRun = NSG_GATE_RUN;

// Rows fill this by position, so the order of the fields is part of the table. A row that sets a
// late field such as Check must spell out those before it, which is why some rows repeat
// "/dev/null", "" and -1. A new field belongs at the end, with a default.
struct Row {
  const char *Name;
  const char *Program;
  // Called without a null test, unlike Check; a row with nothing to prepare gives Nothing.
  void (*Setup)(const fs::path &Dir);
  std::vector<std::string> Args; // "{DIR}" is the scratch directory
  int Exit;
  // Substrings that must each occur, in any order, after "{DIR}" is expanded. An empty list does
  // not ask for an empty standard error.
  std::vector<std::string> ErrHas = {};
  std::vector<std::string> OutHas = {};
  // Compared as written: "{DIR}" is not expanded here, nor in Stdout.
  std::vector<std::string> OutLacks = {};
  std::string Stdin = "/dev/null";
  std::string Stdout = ""; // "": captured, "-": closed, else a path
  long FileSizeLimit = -1;
  void (*Check)(const fs::path &Dir, const toolrun::Run &R) = nullptr;
  // Set where the expected error comes from permission bits, which root's reads pass over.
  bool NeedsNonRoot = false;
};

void Nothing(const fs::path &) {}

void WithSubdirectory(const fs::path &Dir) {
  fs::create_directory(Dir / "d");
}

// Opening a FIFO for reading normally blocks until a writer comes, and here none does. A tool that
// opened it plainly would run into the time bound instead of giving its message.
void WithFifo(const fs::path &Dir) {
  ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0600), 0);
}

// An efivarfs directory with one good boot entry, and BootOrder naming it
// and Boot0001.
void BootDirectory(const fs::path &Dir) {
  fs::create_directory(Dir / "efivars");
  WriteVariable(Dir / "efivars" / ("Boot0000" + GlobalGuid), LoadOption(1, u"first"));
  // Two 16-bit numbers, low byte first: 0000 and 0001. Boot0001 gets no file here, so that a row
  // can put a directory, a FIFO or a failing link in its place.
  WriteVariable(Dir / "efivars" / ("BootOrder" + GlobalGuid), {0x00, 0x00, 0x01, 0x00});
}

// The gate's SecureBoot and NetworkStackVar, letting the marker in.
void GateDirectory(const fs::path &Dir) {
  fs::create_directory(Dir / "efivars");
  WriteVariable(Dir / "efivars" / ("SecureBoot" + GlobalGuid), {0x01});
  WriteVariable(Dir / "efivars" / ("NetworkStackVar" + StackGuid), {0x01});
}

// /proc/self/mem read at offset 0 fails with EIO in the reading process: the
// error efivarfs gives for a variable the firmware refuses.
void LinkToEio(const fs::path &Link) {
  // The link is resolved by the process that opens it, so "self" is the tool and not this test.
  // The target counts as a regular file, so a check of the file type lets it through and the error
  // comes from the read.
  fs::create_symlink("/proc/self/mem", Link);
}

// A directory holding nothing but the fixtures: no temporary file left.
void OnlyOut(const fs::path &Dir, const toolrun::Run &) {
  std::vector<std::string> Names;
  for (const auto &E : fs::directory_iterator(Dir))
    Names.push_back(E.path().filename().string());
  EXPECT_EQ(Names, std::vector<std::string>{"out"});
}

// For a write that fails: the earlier content must still be there, neither cut short nor replaced
// by the first part of the new bytes.
void OldOutKept(const fs::path &Dir, const toolrun::Run &R) {
  EXPECT_EQ(toolrun::Slurp((Dir / "out").string()), "old");
  OnlyOut(Dir, R);
}

// 40 nodes, 244 bytes: more than the file size limit the row sets, while the
// message on standard error (a file under the same limit) stays below it.
std::string LongPathText() {
  std::string Text = "Pci(0x0,0x0)";
  // Starts at 1 because the text already holds the first node. Each Pci node takes 6 bytes, so 40
  // make 240, and the 4-byte end node brings the path to 244, past the row's limit of 200.
  for (int I = 1; I < 40; ++I)
    Text += "/Pci(0x0,0x0)";
  return Text;
}

// Printed raw, the escape sequence would clear a terminal and the newline would start a line that
// looks like a real entry Boot0009. The hex escape ends at '[', which is no hex digit.
const std::string ControlDescription = "evil\x1B[2J\nBoot0009* forged";

void WithControlDescription(const fs::path &Dir) {
  BootDirectory(Dir);
  // Copies char by char into UTF-16 units, which is right because the text is pure ASCII; other
  // bytes would need real decoding.
  std::u16string Description(ControlDescription.begin(), ControlDescription.end());
  // Replaces the good Boot0000 that BootDirectory wrote, while BootOrder still names it.
  WriteVariable(Dir / "efivars" / ("Boot0000" + GlobalGuid), LoadOption(1, Description));
}

// Built during static initialization, so the strings and functions it uses must be defined above
// it. Each Name becomes part of a test name and of the scratch directory's name: it must be unique
// and made of letters, digits or underscores.
const Row Rows[] = {
    // A directory where a file is expected.
    {"LoadOptionOnADirectory",
     Devpath,
     WithSubdirectory,
     {"load-option", "{DIR}/d"},
     1,
     {"devpath: cannot read {DIR}/d: Is a directory"}},
    {"BootEntryIsADirectory",
     Devpath,
     [](const fs::path &Dir) {
       BootDirectory(Dir);
       // BootOrder names this entry second. The row expects the good Boot0000 in the listing as
       // well as the unreadable line, so one bad entry must not end the listing, though the exit
       // status is 1.
       fs::create_directory(Dir / "efivars" / ("Boot0001" + GlobalGuid));
     },
     {"boot-entries", "--efivarfs", "{DIR}/efivars"},
     1,
     {"devpath: Boot0001: cannot read {DIR}/efivars/Boot0001" + GlobalGuid + ": Is a directory"},
     {"Boot0000* first\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "Boot0001  <unreadable: cannot read "}},
    {"BootNextIsADirectory",
     Devpath,
     [](const fs::path &Dir) {
       BootDirectory(Dir);
       // BootNext is not an entry but a setting of its own; when it cannot be read, the order and
       // the entries must still be printed.
       fs::create_directory(Dir / "efivars" / ("BootNext" + GlobalGuid));
     },
     {"boot-entries", "--efivarfs", "{DIR}/efivars"},
     1,
     {"devpath: BootNext: cannot read {DIR}/efivars/BootNext" + GlobalGuid + ": Is a directory"},
     {"BootOrder: 0000,0001\n", "Boot0000* first"}},

    // EIO from the read itself.
    {"LoadOptionReadFailsWithEio",
     Devpath,
     [](const fs::path &Dir) { LinkToEio(Dir / ("Boot0001" + GlobalGuid)); },
     {"load-option", "--with-attributes", "{DIR}/Boot0001" + GlobalGuid},
     1,
     {"devpath: cannot read {DIR}/Boot0001" + GlobalGuid + ": Input/output error"}},
    {"BootEntryReadFailsWithEio",
     Devpath,
     [](const fs::path &Dir) {
       BootDirectory(Dir);
       // Same expectations as for a directory, but with the failure in the data read: the entry is
       // listed as unreadable and Boot0000 is still shown.
       LinkToEio(Dir / "efivars" / ("Boot0001" + GlobalGuid));
     },
     {"boot-entries", "--efivarfs", "{DIR}/efivars"},
     1,
     {"devpath: Boot0001: cannot read", "Input/output error"},
     {"Boot0000* first", "Boot0001  <unreadable: cannot read"}},
    {"GateVariableReadFailsWithEio",
     GateRun,
     [](const fs::path &Dir) {
       fs::create_directory(Dir / "efivars");
       // Unlike EFI_NOT_FOUND for an absent file, a SecureBoot that exists and cannot be read must
       // end gate-run with an error.
       LinkToEio(Dir / "efivars" / ("SecureBoot" + GlobalGuid));
     },
     {"--efivarfs", "{DIR}/efivars"},
     1,
     {"gate-run: --efivarfs: cannot read {DIR}/efivars/SecureBoot" + GlobalGuid +
      ": Input/output error"}},

    // Devices and files past the size limit are not read.
    {"LoadOptionOnDevZero",
     Devpath,
     Nothing,
     {"load-option", "/dev/zero"},
     1,
     {"devpath: cannot read /dev/zero: not a regular file"}},
    {"ToTextFileDevZero",
     Devpath,
     Nothing,
     {"to-text", "--file", "/dev/zero"},
     1,
     {"devpath: cannot read /dev/zero: not a regular file"}},
    {"ToTextFilePastTheLimit",
     Devpath,
     [](const fs::path &Dir) {
       WriteBytes(Dir / "big", {});
       // 64 << 20 is 67108864, the limit named in the message, so the file is one byte too large.
       // It is a regular file and must be refused for its size. resize_file needs an existing
       // file, hence the empty write before it.
       fs::resize_file(Dir / "big", (64u << 20) + 1); // sparse
     },
     {"to-text", "--file", "{DIR}/big"},
     1,
     {"larger than 67108864 bytes"}},
    {"GateRunVarFileDevZero",
     GateRun,
     Nothing,
     {"--var-file", "Setup=/dev/zero"},
     1,
     {"gate-run: --var-file: variable file: cannot read /dev/zero: not a regular file"}},
    {"GateRunImageDevZero",
     GateRun,
     Nothing,
     {"--image", "/dev/zero"},
     1,
     {"gate-run: image: cannot read /dev/zero: not a regular file"}},

    // A FIFO without a writer: refused, no wait.
    {"LoadOptionOnAFifo",
     Devpath,
     WithFifo,
     {"load-option", "{DIR}/fifo"},
     1,
     {"devpath: cannot read {DIR}/fifo: not a regular file"}},
    {"ToTextFileFifo",
     Devpath,
     WithFifo,
     {"to-text", "--file", "{DIR}/fifo"},
     1,
     {"devpath: cannot read {DIR}/fifo: not a regular file"}},
    {"BootEntryIsAFifo",
     Devpath,
     [](const fs::path &Dir) {
       BootDirectory(Dir);
       // The directory scan meets the FIFO under a valid entry name, so the refusal has to come
       // from its file type.
       ASSERT_EQ(::mkfifo((Dir / "efivars" / ("Boot0001" + GlobalGuid)).c_str(), 0600), 0);
     },
     {"boot-entries", "--efivarfs", "{DIR}/efivars"},
     1,
     {"not a regular file"},
     {"Boot0000* first", "Boot0001  <unreadable: cannot read"}},
    {"GateVariableIsAFifo",
     GateRun,
     [](const fs::path &Dir) {
       fs::create_directory(Dir / "efivars");
       // Setup has its own GUID. Under GlobalGuid the file would be an unrelated variable, which
       // gate-run is expected to leave unopened, and the row would see no error.
       ASSERT_EQ(::mkfifo((Dir / "efivars" / ("Setup" + SetupGuid)).c_str(), 0600), 0);
     },
     {"--efivarfs", "{DIR}/efivars"},
     1,
     {"not a regular file"}},

    // No input is an error.
    {"StandardInputIsADirectory",
     Devpath,
     Nothing,
     {"to-text"},
     1,
     {"devpath: cannot read standard input: Is a directory"},
     {},
     {},
     "{DIR}"},
    {"EmptyHexArgument", Devpath, Nothing, {"to-text", ""}, 1, {"devpath: empty hex argument"}},
    // Empty path text is the library's to judge: its strict reading refuses
    // a text of no node.
    {"EmptyTextArgument",
     Devpath,
     Nothing,
     {"from-text", ""},
     1,
     {"devpath: the text names no device node"}},
    {"EmptyStandardInput",
     Devpath,
     Nothing,
     {"from-text"},
     1,
     {"devpath: no input on standard input"}},
    {"EmptyFile",
     Devpath,
     [](const fs::path &Dir) { WriteBytes(Dir / "empty", {}); },
     {"node-to-text", "--file", "{DIR}/empty"},
     1,
     {"devpath: {DIR}/empty: empty file"}},

    // Output files: written whole or not at all.
    {"OutToDevFull",
     Devpath,
     Nothing,
     {"from-text", "--out", "/dev/full", "Pci(0,0)"},
     1,
     {"devpath: cannot write /dev/full: No space left on device"}},
    {"OutPastTheFileSizeLimit",
     Devpath,
     [](const fs::path &Dir) { std::ofstream(Dir / "out") << "old"; },
     {"from-text", "--out", "{DIR}/out", LongPathText()},
     1,
     {"devpath: cannot write {DIR}/out: File too large"},
     {},
     {},
     "/dev/null",
     "",
     200,
     OldOutKept},
    {"OutInAMissingDirectory",
     Devpath,
     Nothing,
     {"from-text", "--out", "{DIR}/none/out", "Pci(0,0)"},
     1,
     {"devpath: cannot write {DIR}/none/out: No such file or directory"}},
    {"OutWritten",
     Devpath,
     [](const fs::path &Dir) { std::ofstream(Dir / "out") << "old"; },
     {"from-text", "--out", "{DIR}/out", "PciRoot(0x0)/Pci(0x1F,0x2)"},
     0,
     {},
     {},
     {},
     "/dev/null",
     "",
     -1,
     [](const fs::path &Dir, const toolrun::Run &R) {
       // Compared as a whole, so leftovers of "old" or an added newline would fail: the file must
       // hold exactly the 22 bytes of the path.
       const std::string Written = toolrun::Slurp((Dir / "out").string());
       EXPECT_EQ(Bytes(Written.begin(), Written.end()), HexBytes(PciPathHex));
       // The temporary file must be gone after a successful write too, not just after a failed
       // one.
       OnlyOut(Dir, R);
     }},

    // A full or closed standard output.
    {"DevpathStdoutFull",
     Devpath,
     Nothing,
     {"to-text", PciPathHex},
     1,
     {"devpath: cannot write standard output: No space left on device"},
     {},
     {},
     "/dev/null",
     "/dev/full"},
    {"DevpathStdoutClosed",
     Devpath,
     Nothing,
     {"from-text", "Pci(0,0)"},
     1,
     {"devpath: cannot write standard output: Bad file descriptor"},
     {},
     {},
     "/dev/null",
     "-"},
    {"DevpathHelpStdoutFull",
     Devpath,
     Nothing,
     {"--help"},
     1,
     {"devpath: cannot write standard output"},
     {},
     {},
     "/dev/null",
     "/dev/full"},
    {"BootEntriesJsonStdoutFull",
     Devpath,
     BootDirectory,
     {"boot-entries", "--json", "--efivarfs", "{DIR}/efivars"},
     1,
     {"devpath: cannot write standard output: No space left on device"},
     {},
     {},
     "/dev/null",
     "/dev/full"},
    {"GateRunStdoutFull",
     GateRun,
     Nothing,
     {},
     1,
     {"gate-run: cannot write standard output: No space left on device"},
     {},
     {},
     "/dev/null",
     "/dev/full"},
    {"GateRunJsonStdoutClosed",
     GateRun,
     Nothing,
     {"--json"},
     1,
     {"gate-run: cannot write standard output: Bad file descriptor"},
     {},
     {},
     "/dev/null",
     "-"},

    // JSON stays valid when a name is not UTF-8: the bytes become U+FFFD.
    {"GateRunJsonImageNameNotUtf8",
     GateRun,
     [](const fs::path &Dir) { fs::copy_file(NSG_GATE_IMAGE, Dir / "img\xFF.efi"); },
     {"--json", "--image", "{DIR}/img\xFF.efi"},
     0,
     {},
     {},
     {},
     "/dev/null",
     "",
     -1,
     [](const fs::path &, const toolrun::Run &R) {
       // The parse is itself a check: it throws on malformed JSON, and a raw 0xFF inside a string
       // counts as malformed.
       const nlohmann::json J = nlohmann::json::parse(R.Out);
       const std::string Image = J.at("image");
       // The last 10 bytes are "img" (3), U+FFFD in UTF-8 (3) and ".efi" (4). Taking the tail
       // leaves the scratch directory's path out of the comparison.
       EXPECT_EQ(Image.substr(Image.size() - 10), "img\xEF\xBF\xBD.efi");
       EXPECT_EQ(J.at("decision"), "installed");
     }},
    {"BootEntriesJsonErrorNotUtf8",
     Devpath,
     [](const fs::path &Dir) {
       // The bad byte is in the directory's name, so it reaches the JSON through the path quoted
       // in the error text, not through a variable's name.
       fs::create_directory(Dir / "ef\xFF");
       fs::create_directory(Dir / "ef\xFF" / ("Boot0000" + GlobalGuid));
     },
     {"boot-entries", "--json", "--efivarfs", "{DIR}/ef\xFF"},
     1,
     {"Is a directory"},
     {},
     {},
     "/dev/null",
     "",
     -1,
     [](const fs::path &, const toolrun::Run &R) {
       const nlohmann::json J = nlohmann::json::parse(R.Out);
       // at() throws if a key or the first entry is missing, so the unreadable entry must be
       // present in the JSON with its error.
       EXPECT_NE(
           J.at("entries").at(0).at("error").get<std::string>().find("ef\xEF\xBF\xBD/Boot0000"),
           std::string::npos);
     }},

    // gate-run --efivarfs opens the gate's variables and nothing else.
    {"GateRunIgnoresUnrelatedEntries",
     GateRun,
     [](const fs::path &Dir) {
       // Starts from a directory that gives a clean "marker installed". The entries added below
       // would each cause trouble if opened or decoded, so exit status 0 and the usual verdict
       // show that they were passed over.
       GateDirectory(Dir);
       const fs::path E = Dir / "efivars";
       // Two bytes, fewer than the 4 attribute bytes every efivarfs file starts with.
       WriteBytes(E / ("Boot0000" + GlobalGuid), {7, 0});
       fs::create_directory(E / ("Boot0001" + GlobalGuid));
       WriteVariable(E / ("Locked" + GlobalGuid), {1});
       // Has an effect for an ordinary user; root could open this file all the same.
       fs::permissions(E / ("Locked" + GlobalGuid), fs::perms::none);
       WriteVariable(E / ("\xFF\xFE" + GlobalGuid), {1});
       // An attempt to open this one plainly would show as a timeout and not as a message.
       ASSERT_EQ(::mkfifo((E / ("Fifo" + GlobalGuid)).c_str(), 0600), 0);
       LinkToEio(E / ("Boot0002" + GlobalGuid));
     },
     {"--efivarfs", "{DIR}/efivars"},
     0,
     {},
     {"verdict: marker installed: NetworkStackVar byte 0x0 = 0x01\n",
      "1. SecureBoot {8BE4DF61-93CA-11D2-AA0D-00E098032B8C}: EFI_SUCCESS, size 1"}},
    {"GateRunOverlongNameIsNotSecureBoot",
     GateRun,
     [](const fs::path &Dir) {
       GateDirectory(Dir);
       // With the real variable gone, EFI_NOT_FOUND is the right answer, unless the odd name below
       // is mistaken for it.
       fs::remove(Dir / "efivars" / ("SecureBoot" + GlobalGuid));
       // C1 93 is an overlong UTF-8 form of 'S': the payload bits 00001 and 010011 join to 0x53. A
       // lenient decoder would read the name as SecureBoot. The literal is split because 'e' and
       // 'c' are hex digits and would be taken into the \x93 escape.
       WriteVariable(Dir / "efivars" /
                         ("\xC1\x93"
                          "ecureBoot" +
                          GlobalGuid),
                     {0x01});
     },
     {"--efivarfs", "{DIR}/efivars"},
     0,
     {},
     {"1. SecureBoot {8BE4DF61-93CA-11D2-AA0D-00E098032B8C}: EFI_NOT_FOUND; byte", "2. Setup "}},

    // Control characters in a description cannot forge a listing line.
    {"LoadOptionDescriptionEscaped",
     Devpath,
     WithControlDescription,
     {"load-option", "--with-attributes", "{DIR}/efivars/Boot0000" + GlobalGuid},
     0,
     {},
     {"Description:   evil\\x1B[2J\\x0ABoot0009* forged\n"},
     {"\x1B", "\nBoot0009"}},
    {"BootEntriesDescriptionEscaped",
     Devpath,
     WithControlDescription,
     {"boot-entries", "--efivarfs", "{DIR}/efivars"},
     0,
     {},
     {"Boot0000* evil\\x1B[2J\\x0ABoot0009* forged\tPciRoot(0x0)/Pci(0x1F,0x2)\n"},
     {"\x1B", "\nBoot0009"}},
    {"LoadOptionJsonKeepsTheDescription",
     Devpath,
     WithControlDescription,
     {"load-option", "--json", "--with-attributes", "{DIR}/efivars/Boot0000" + GlobalGuid},
     0,
     {},
     {"\"evil\\u001b[2J\\nBoot0009* forged\""}},

    // An efivarfs file named as one, without --with-attributes: a hint; with
    // --efivarfs DIR a variable name is enough.
    {"EfivarfsFileWithoutTheFlag",
     Devpath,
     BootDirectory,
     {"load-option", "{DIR}/efivars/Boot0000" + GlobalGuid},
     1,
     {"give --with-attributes"}},
    {"LoadOptionByVariableName",
     Devpath,
     BootDirectory,
     {"load-option", "--efivarfs", "{DIR}/efivars", "Boot0000"},
     0,
     {},
     {"Description:   first\n"}},
    {"UnreadableFile",
     Devpath,
     [](const fs::path &Dir) {
       // The content is a well-formed load option, so the permissions are the one reason for the
       // read to fail.
       WriteBytes(Dir / "locked", LoadOption(1, u"x"));
       fs::permissions(Dir / "locked", fs::perms::none);
     },
     {"load-option", "{DIR}/locked"},
     1,
     {"devpath: cannot open {DIR}/locked: Permission denied"},
     {},
     {},
     "/dev/null",
     "",
     -1,
     nullptr,
     true},

    // Text is read strictly by default: a parameter the libraries' lenient
    // reading would pass over is an error naming it and its character;
    // --lenient gives the lenient bytes.
    {"StrictNumber",
     Devpath,
     Nothing,
     {"from-text", "Pci(zz,0)"},
     1,
     {"devpath: parameter 1 of Pci: 'zz' is not a number at character 5"}},
    {"StrictOutOfRange",
     Devpath,
     Nothing,
     {"from-text", "Pci(0x100,0x0)"},
     1,
     {"devpath: parameter 1 of Pci: 0x100 does not fit in Device (0 to 0x1F) at character 5"}},
    {"StrictIpv4",
     Devpath,
     Nothing,
     {"from-text", "IPv4(1.2.3.999)"},
     1,
     {"parameter 1 of IPv4: '1.2.3.999'", "at character 6"}},
    {"StrictMac",
     Devpath,
     Nothing,
     {"from-text", "PciRoot(0x0)/MAC(zz,0x1)"},
     1,
     {"parameter 1 of MAC: 'zz'", "at character 18"}},
    {"StrictGuid",
     Devpath,
     Nothing,
     {"node-from-text", "VenMsg(not-a-guid,AB)"},
     1,
     {"parameter 1 of VenMsg: 'not-a-guid'", "at character 8"}},
    {"StrictExtraParameters",
     Devpath,
     Nothing,
     {"from-text", "Pci(0x1F,0x2,0x3)"},
     1,
     {"Pci", "at character 14"}},
    {"StrictMissingParametersAreDefaults",
     Devpath,
     Nothing,
     {"from-text", "Pci(0x1F)"},
     0,
     {},
     {"01010600001F7FFF0400\n"}},
    {"LenientNumber",
     Devpath,
     Nothing,
     {"from-text", "--lenient", "Pci(zz,0)"},
     0,
     {},
     {"0101060000007FFF0400\n"}},
    {"LenientGuid",
     Devpath,
     Nothing,
     {"node-from-text", "--lenient", "VenMsg(not-a-guid,AB)"},
     0,
     {},
     {"030A1500" + std::string(32, '0') + "AB\n"}},

    // Conventions both tools share.
    {"DevpathVersion",
     Devpath,
     Nothing,
     {"--version"},
     0,
     {},
     {std::string("devpath ") + NSG_VERSION_STRING + "\n"}},
    {"GateRunVersion",
     GateRun,
     Nothing,
     {"--version"},
     0,
     {},
     {std::string("gate-run ") + NSG_VERSION_STRING + "\n"}},
    {"DevpathHelpStatesExitStatus",
     Devpath,
     Nothing,
     {"boot-entries", "--help"},
     0,
     {},
     {"Exit status: 0 success; 1 an error"}},
    {"GateRunHelpStatesExitStatus",
     GateRun,
     Nothing,
     {"--help"},
     0,
     {},
     {"Exit status: 0 success; 1 an error"}},
    {"HexWithWhiteSpace",
     Devpath,
     Nothing,
     {"to-text", "02 01 0C00 D041030A\n00000000 01010600021F\t7FFF0400"},
     0,
     {},
     {"PciRoot(0x0)/Pci(0x1F,0x2)\n"}},
};

// ScratchDirectory already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ToolInputs : public ScratchDirectory, public testing::WithParamInterface<Row> {};

// Runs one row: Setup fills the scratch directory, the placeholders are expanded, the program runs
// once, and its result is held against the row. The general rules on time and message prefix apply
// to every row, whatever it lists itself.
TEST_P(ToolInputs, ExitStatusAndMessages) {
  const Row &R = GetParam();
  // Tested before Setup runs. The effective user id is the one that counts for file access.
  if (R.NeedsNonRoot && ::geteuid() == 0)
    GTEST_SKIP() << "running as root: permission bits do not stop root's reads";
  R.Setup(Dir);
  std::vector<std::string> Args;
  // Expansion waits until now because Dir depends on the process id and the test's name, which are
  // not known when Rows is built.
  for (const std::string &A : R.Args)
    Args.push_back(Expand(A));
  toolrun::Io With;
  // Expanded like the arguments, since one row gives the scratch directory itself as standard
  // input.
  With.Stdin = Expand(R.Stdin);
  With.Stdout = R.Stdout;
  With.FileSizeLimit = R.FileSizeLimit;
  With.TimeoutSeconds = 20;
  const toolrun::Run Out = toolrun::RunProgram(R.Program, Args, With);

  // Fatal, unlike the checks that follow: the exit status and output of a run that was cut off say
  // nothing about the row.
  ASSERT_FALSE(Out.TimedOut) << "no exit within the time bound";
  EXPECT_EQ(Out.Exit, R.Exit) << Out.Err;
  const std::string Name = fs::path(R.Program).filename().string() + ": ";
  std::istringstream Lines(Out.Err);
  // Checks line by line, so a message that spreads over several lines needs the prefix on each,
  // and an empty line fails. rfind with position 0 matches at the start of the line alone. With
  // nothing on standard error the loop has no turns.
  for (std::string Line; std::getline(Lines, Line);)
    EXPECT_EQ(Line.rfind(Name, 0), 0u) << Line;
  for (const std::string &Part : R.ErrHas)
    EXPECT_NE(Out.Err.find(Expand(Part)), std::string::npos) << Expand(Part) << "\n" << Out.Err;
  for (const std::string &Part : R.OutHas)
    EXPECT_NE(Out.Out.find(Expand(Part)), std::string::npos) << Expand(Part) << "\n" << Out.Out;
  // A part such as "\nBoot0009" catches a forged entry at the start of a line, while the same text
  // later in an escaped description is allowed.
  for (const std::string &Part : R.OutLacks)
    EXPECT_EQ(Out.Out.find(Part), std::string::npos) << Out.Out;
  // Runs even if an EXPECT above has failed, so a Check must not rely on the exit status being
  // right.
  if (R.Check)
    R.Check(Dir, Out);
}

// Uses the row's name in place of its index, so a case can be chosen by name, as in
// Rows/ToolInputs.ExitStatusAndMessages/OutWritten, and keeps that name when rows are added before
// it.
INSTANTIATE_TEST_SUITE_P(Rows, ToolInputs, testing::ValuesIn(Rows),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Where no efivarfs is mounted, the default directory's absence is explained.
TEST(ToolMachine, BootEntriesWithoutEfivarfs) {
  // The result depends on the machine: with the directory present, the command would list real
  // entries and the expected message would not appear.
  if (fs::exists("/sys/firmware/efi/efivars"))
    GTEST_SKIP() << "this machine has efivarfs mounted";
  const toolrun::Run R = toolrun::RunProgram(Devpath, {"boot-entries"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("devpath: EFI variables are not available here: "
                       "/sys/firmware/efi/efivars does not exist"),
            std::string::npos)
      << R.Err;
  // The message must also name the option that points the tool at another directory.
  EXPECT_NE(R.Err.find("--efivarfs DIR"), std::string::npos) << R.Err;
}

} // namespace
} // namespace tooltest
