// SPDX-License-Identifier: MIT
#include "tests/corpus/PathCorpus.h"

#include <cstdio>
#include <stdexcept>

namespace corpus {

namespace {

// Device path nodes as text with placeholders in braces. GeneratePaths strings them together,
// Instantiate finds the braces and Fill supplies a random value for each. The two numbers are the
// type and subtype of the UEFI device path node; several rows share a pair because one node kind
// has several spellings or argument forms. The last field, Shortcut, keeps a row out of
// GeneratePaths. The order is part of the result: adding, removing or moving a row that is not a
// shortcut changes the paths a given seed produces.
const std::vector<NodeTemplate> Templates = {
    {"Pci", 0x01, 0x01, "Pci({pcidev},{pcifn})", false},
    {"PcCard", 0x01, 0x02, "PcCard({h8})", false},
    {"MemoryMapped", 0x01, 0x03, "MemoryMapped({h32},{h64},{h64})", false},
    {"VenHw", 0x01, 0x04, "VenHw({guid})", false},
    {"VenHw", 0x01, 0x04, "VenHw({guid},{x:5})", false},
    {"Ctrl", 0x01, 0x05, "Ctrl({h32})", false},
    {"BMC", 0x01, 0x06, "BMC({h8},{h64})", false},
    {"PciRoot", 0x02, 0x01, "PciRoot({h32})", false},
    {"PcieRoot", 0x02, 0x01, "PcieRoot({h32})", false},
    {"Floppy", 0x02, 0x01, "Floppy({h32})", false},
    {"Keyboard", 0x02, 0x01, "Keyboard({h32})", false},
    {"Serial", 0x02, 0x01, "Serial({h32})", false},
    {"ParallelPort", 0x02, 0x01, "ParallelPort({h32})", false},
    {"Acpi", 0x02, 0x01, "Acpi({pnp},{h32})", false},
    {"AcpiEx", 0x02, 0x02, "AcpiEx({pnp},{pnp},{h32},{word},{word},{word})", false},
    {"AcpiExp", 0x02, 0x02, "AcpiExp({pnp},{pnp},{word})", false},
    {"AcpiAdr", 0x02, 0x03, "AcpiAdr({h32})", false},
    {"AcpiAdr", 0x02, 0x03, "AcpiAdr({h32},{h32},{h32})", false},
    {"Ata", 0x03, 0x01, "Ata(Primary,Master,{h16})", false},
    {"Ata", 0x03, 0x01, "Ata(Secondary,Slave,{h16})", false},
    {"Scsi", 0x03, 0x02, "Scsi({h16},{h16})", false},
    {"Fibre", 0x03, 0x03, "Fibre({h64},{h64})", false},
    {"FibreEx", 0x03, 0x15, "FibreEx(0x{x:8},0x{x:8})", false},
    {"SasEx", 0x03, 0x16, "SasEx(0x{x:8},0x{x:8},{h16},NoTopology,0,0,0)", false},
    {"SasEx", 0x03, 0x16, "SasEx(0x{x:8},0x{x:8},{h16},SATA,External,Expanded,0)", false},
    {"NVMe", 0x03, 0x17, "NVMe({h32},{eui})", false},
    {"UFS", 0x03, 0x19, "UFS({h8},{h8})", false},
    {"SD", 0x03, 0x1A, "SD({h8})", false},
    {"eMMC", 0x03, 0x1D, "eMMC({h8})", false},
    {"I1394", 0x03, 0x04, "I1394({x:8})", false},
    {"USB", 0x03, 0x05, "USB({h8},{h8})", false},
    {"UsbWwid", 0x03, 0x10, "UsbWwid({h16},{h16},{h16},\"{word}\")", false},
    {"Unit", 0x03, 0x11, "Unit({h8})", false},
    {"UsbClass", 0x03, 0x0F, "UsbClass({h16},{h16},{uclass},{h8},{h8})", false},
    {"UsbHID", 0x03, 0x0F, "UsbHID({h16},{h16},{h8},{h8})", false},
    {"UsbMassStorage", 0x03, 0x0F, "UsbMassStorage({h16},{h16},{h8},{h8})", false},
    {"UsbDeviceFirmwareUpdate", 0x03, 0x0F, "UsbDeviceFirmwareUpdate({h16},{h16},{h8})", false},
    {"Sata", 0x03, 0x12, "Sata({h16},{h16},{h16})", false},
    {"I2O", 0x03, 0x06, "I2O({h32})", false},
    {"MAC", 0x03, 0x0B, "MAC({x:6},0x1)", false},
    {"MAC", 0x03, 0x0B, "MAC({x:32},0x6)", false},
    {"IPv4", 0x03, 0x0C, "IPv4({ip4},TCP,Static,{ip4},{ip4},{ip4})", false},
    {"IPv4", 0x03, 0x0C, "IPv4({ip4},UDP,DHCP,{ip4},{ip4},{ip4})", false},
    {"IPv6", 0x03, 0x0D, "IPv6({ip6},TCP,Static,{ip6},{h8},{ip6})", false},
    {"IPv6", 0x03, 0x0D, "IPv6({ip6},UDP,StatelessAutoConfigure,{ip6},{h8},{ip6})", false},
    {"Infiniband", 0x03, 0x09, "Infiniband({h32},{guid},{h64},{h64},{h64})", false},
    {"Uart", 0x03, 0x0E, "Uart(115200,8,N,1)", false},
    {"Uart", 0x03, 0x0E, "Uart(9600,7,E,2)", false},
    {"VenMsg", 0x03, 0x0A, "VenMsg({guid},{x:3})", false},
    {"iSCSI", 0x03, 0x13, "iSCSI({word},{h16},0x{x:8},CRC32C,None,CHAP_BI,TCP)", false},
    {"iSCSI", 0x03, 0x13, "iSCSI({word},{h16},0x{x:8},None,CRC32C,None,TCP)", false},
    {"Vlan", 0x03, 0x14, "Vlan({d16})", false},
    {"Dns", 0x03, 0x1F, "Dns({ip4},{ip4})", false},
    {"Dns", 0x03, 0x1F, "Dns({ip6})", false},
    {"Uri", 0x03, 0x18, "Uri(http://{word}/{word})", false},
    {"Bluetooth", 0x03, 0x1B, "Bluetooth({x:6})", false},
    {"Wi-Fi", 0x03, 0x1C, "Wi-Fi({word})", false},
    {"BluetoothLE", 0x03, 0x1E, "BluetoothLE({x:6},0x{x:1})", false},
    {"HD", 0x04, 0x01, "HD({d31},MBR,0x{x:4},{h64},{h64})", false},
    {"HD", 0x04, 0x01, "HD({d31},GPT,{guid},{h64},{h64})", false},
    {"CDROM", 0x04, 0x02, "CDROM({h32},{h64},{h64})", false},
    {"VenMedia", 0x04, 0x03, "VenMedia({guid},{x:2})", false},
    {"FilePath", 0x04, 0x04, "\\EFI\\{word}\\{word}.EFI", false},
    {"Media", 0x04, 0x05, "Media({guid})", false},
    {"Fv", 0x04, 0x07, "Fv({guid})", false},
    {"FvFile", 0x04, 0x06, "FvFile({guid})", false},
    {"Offset", 0x04, 0x08, "Offset({h64},{h64})", false},
    {"RamDisk", 0x04, 0x09, "RamDisk({h64},{h64},{d16},{guid})", false},
    {"VirtualDisk", 0x04, 0x09, "VirtualDisk({h64},{h64},{d16})", false},
    {"VirtualCD", 0x04, 0x09, "VirtualCD({h64},{h64},{d16})", false},
    {"PersistentVirtualDisk", 0x04, 0x09, "PersistentVirtualDisk({h64},{h64},{d16})", false},
    {"PersistentVirtualCD", 0x04, 0x09, "PersistentVirtualCD({h64},{h64},{d16})", false},
    {"BBS", 0x05, 0x01, "BBS(HD,{word},{h16})", false},
    {"BBS", 0x05, 0x01, "BBS(0x80,{word},{h16})", false},
    {"VenPcAnsi", 0x03, 0x0A, "VenPcAnsi()", true},
    {"VenVt100", 0x03, 0x0A, "VenVt100()", true},
    {"VenVt100Plus", 0x03, 0x0A, "VenVt100Plus()", true},
    {"VenUtf8", 0x03, 0x0A, "VenUtf8()", true},
    {"UartFlowCtrl", 0x03, 0x0A, "UartFlowCtrl(Hardware)", true},
    {"UartFlowCtrl", 0x03, 0x0A, "UartFlowCtrl(XonXoff)", true},
    {"SAS", 0x03, 0x0A, "SAS({h64},{h64},{h16},SAS,Internal,Direct,0,{h32})", true},
    {"DebugPort", 0x03, 0x0A, "DebugPort()", true},
};

// Upper-case digits without leading zeros, so 0 becomes "0x0". The longest result is 18
// characters, which fits the buffer with its terminator.
std::string Hex(std::uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof(Text), "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

// Two digits for each byte and no 0x in front; a template that needs the prefix writes it itself,
// as in "0x{x:8}". Takes one draw per byte.
std::string HexBytes(std::mt19937_64 &Rng, int Count) {
  std::string Text;
  char Pair[4];
  for (int I = 0; I < Count; ++I) {
    std::snprintf(Pair, sizeof(Pair), "%02X", static_cast<unsigned>(Rng() & 0xFF));
    Text += Pair;
  }
  return Text;
}

// Width runs from 1 to 64. A draw divisible by 4, one in four, is reduced below 16 first: 100
// becomes 4. The mask then cuts to the width, 0x1F for 5 bits.
std::uint64_t Bits(std::mt19937_64 &Rng, int Width) {
  std::uint64_t V = Rng();
  // Small values are common in real paths; keep them common here too.
  if (V % 4 == 0)
    V %= 16;
  // Width 64 is handled apart because shifting a 64-bit value by 64 is undefined.
  return Width == 64 ? V : V & ((1ULL << Width) - 1);
}

// Turns one placeholder name, without its braces, into text. Every random choice comes from the
// caller's generator, so the number and order of the draws in a branch are part of its behaviour:
// changing them in one branch shifts the text that follows in the same run.
std::string Fill(const std::string &Name, std::mt19937_64 &Rng) {
  char Text[64];
  if (Name == "h8")
    return Hex(Bits(Rng, 8));
  if (Name == "h16")
    return Hex(Bits(Rng, 16));
  if (Name == "h32")
    return Hex(Bits(Rng, 32));
  if (Name == "h64")
    return Hex(Bits(Rng, 64));
  // A PCI device number has five bits, a function three.
  if (Name == "pcidev")
    return Hex(Bits(Rng, 5));
  if (Name == "pcifn")
    return Hex(Bits(Rng, 3));
  if (Name == "d8")
    return std::to_string(Bits(Rng, 8));
  if (Name == "d16")
    return std::to_string(Bits(Rng, 16));
  // Thirty-one bits keep the decimal number at or below 2147483647.
  if (Name == "d31")
    return std::to_string(Bits(Rng, 31));
  // Tests only the start of the name; what follows the colon is the byte count. "x:5" gives five
  // bytes, hence ten digits. std::stoi throws if no number follows.
  if (Name.rfind("x:", 0) == 0)
    return HexBytes(Rng, std::stoi(Name.substr(2)));
  if (Name == "guid") {
    // Sixteen bytes make 32 digits, cut into groups of 8, 4, 4, 4 and 12.
    std::string B = HexBytes(Rng, 16);
    return B.substr(0, 8) + "-" + B.substr(8, 4) + "-" + B.substr(12, 4) + "-" + B.substr(16, 4) +
           "-" + B.substr(20, 12);
  }
  if (Name == "ip4") {
    // The last octet is drawn first, in a set order: the order of the draws
    // must not be left to the compiler's choice of argument order.
    unsigned Octets[4];
    for (int I = 3; I >= 0; --I)
      Octets[I] = unsigned(Rng() & 0xFF);
    std::snprintf(Text, sizeof(Text), "%u.%u.%u.%u", Octets[0], Octets[1], Octets[2], Octets[3]);
    return Text;
  }
  if (Name == "ip6") {
    // Gives eight groups of four digits, each with its leading zeros and never shortened to "::".
    // The separator goes before each group but the first.
    std::string B = HexBytes(Rng, 16);
    std::string Out;
    for (int I = 0; I < 8; ++I)
      Out.append(I ? ":" : "").append(B, 4 * I, 4);
    return Out;
  }
  if (Name == "eui") {
    // Eight bytes as pairs joined by hyphens, 23 characters in total.
    std::string B = HexBytes(Rng, 8);
    std::string Out;
    for (int I = 0; I < 8; ++I)
      Out.append(I ? "-" : "").append(B, 2 * I, 2);
    return Out;
  }
  if (Name == "word") {
    // Leaves out the slash, comma, quote, brackets and backslash that the templates use as
    // punctuation, so a random word cannot end its own argument or node.
    static const char Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-";
    std::string Out;
    // Between 1 and 12 characters, never empty. The length is drawn before the characters.
    int Length = 1 + static_cast<int>(Rng() % 12);
    // The size less one leaves out the literal's terminating NUL, which would otherwise be picked
    // now and then.
    for (int I = 0; I < Length; ++I)
      Out += Chars[Rng() % (sizeof(Chars) - 1)];
    return Out;
  }
  if (Name == "pnp") {
    // Product numbers with a keyword of their own render under that keyword.
    static const unsigned Products[] = {0x0B00, 0x0C0F, 0x0303, 0x0A05, 0x1234, 0xFFFF};
    // Pads to four digits, so 0x0303 becomes "PNP0303". The 6 has to match the number of entries
    // in Products.
    std::snprintf(Text, sizeof(Text), "PNP%04X", Products[Rng() % 6]);
    return Text;
  }
  if (Name == "uclass") {
    // Drawn from a fixed list rather than from all 256 values. The 7 in the next line has to match
    // its length.
    static const unsigned Classes[] = {0x00, 0x04, 0x05, 0x0D, 0x0F, 0xEF, 0xFF};
    return Hex(Classes[Rng() % 7]);
  }
  // A misspelled placeholder stops the run instead of leaving an unfilled brace in the corpus.
  throw std::invalid_argument("unknown corpus placeholder {" + Name + "}");
}

} // namespace

// Hands out the whole table, including the Shortcut rows that GeneratePaths passes over. The
// reference stays valid for the life of the program, but the vector is built during static
// initialisation, so another file's static initialiser must not rely on it.
const std::vector<NodeTemplate> &NodeTemplates() {
  return Templates;
}

// Copies the template and replaces each {name} by the text from Fill, left to right, so the draws
// follow the order of the placeholders. "Pci({pcidev},{pcifn})" may become "Pci(0x1F,0x2)".
// Inserted text is not scanned again. Each opening brace needs a closing one, and braces do not
// nest.
std::string Instantiate(const std::string &Template, std::mt19937_64 &Rng) {
  std::string Out;
  for (std::size_t I = 0; I < Template.size(); ++I) {
    if (Template[I] != '{') {
      Out += Template[I];
      continue;
    }
    std::size_t Close = Template.find('}', I);
    // The name lies strictly between the braces: for "{h8}" at index 0, Close is 3 and the two
    // characters from index 1 are taken.
    Out += Fill(Template.substr(I + 1, Close - I - 1), Rng);
    I = Close;
  }
  return Out;
}

// The same seed gives the same paths, and a larger Count only adds to the end of the list, since
// no draw depends on Count. Choices use the remainder of raw mt19937_64 output, whose sequence the
// C++ standard fixes, rather than the library distributions, whose results may differ between
// implementations.
std::vector<std::string> GeneratePaths(std::size_t Count, std::uint64_t Seed) {
  std::mt19937_64 Rng(Seed);
  // Holds pointers into Templates, which is const and so never moves its elements.
  std::vector<const NodeTemplate *> Plain;
  for (const auto &T : Templates)
    if (!T.Shortcut)
      Plain.push_back(&T);
  std::vector<std::string> Paths;
  std::size_t Next = 0; // walks every template once before going random
  for (std::size_t P = 0; P < Count; ++P) {
    std::string Path;
    // One path in eight, on average, has two instances, joined by a comma.
    int Instances = Rng() % 8 == 0 ? 2 : 1;
    for (int Inst = 0; Inst < Instances; ++Inst) {
      if (Inst)
        Path += ",";
      int Nodes = 1 + static_cast<int>(Rng() % 6);
      for (int N = 0; N < Nodes; ++N) {
        // While the first walk lasts, no index is drawn. Each path has at least one node, so a
        // Count no smaller than Plain.size() is enough to use every plain template; a smaller one
        // may stop part way through the table.
        const NodeTemplate *T = Next < Plain.size() ? Plain[Next++] : Plain[Rng() % Plain.size()];
        // Nodes follow each other in table or random order, so a path is well formed as text but
        // need not describe a possible device.
        Path.append(N ? "/" : "").append(Instantiate(T->Template, Rng));
      }
    }
    Paths.push_back(Path);
  }
  return Paths;
}

// Mixes fixed boot shapes with paths from GeneratePaths, and is repeatable for a given seed in the
// same way.
std::vector<std::string> GenerateBootPaths(std::size_t Count, std::uint64_t Seed) {
  std::mt19937_64 Rng(Seed);
  // Whole paths with the same placeholders as the node table. Values written out, such as
  // PciRoot(0x0), stay the same in each path made from the shape.
  static const char *const Shapes[] = {
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/Sata({h16},0xFFFF,0x0)/HD({d8},GPT,{guid},{h32},{h32})/"
      "\\EFI\\{word}\\{word}.EFI",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/NVMe(0x1,{eui})/HD({d8},GPT,{guid},{h32},{h32})/"
      "\\EFI\\BOOT\\BOOTX64.EFI",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/USB({h8},0x0)/USB({h8},0x0)/"
      "HD({d8},MBR,0x{x:4},{h32},{h32})",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/Pci(0x0,0x0)/MAC({x:6},0x1)/"
      "IPv4({ip4},UDP,DHCP,{ip4},{ip4},"
      "{ip4})",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/MAC({x:6},0x1)/"
      "IPv6({ip6},UDP,StatelessAutoConfigure,{ip6},"
      "0x40,{ip6})",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/MAC({x:6},0x1)/IPv4({ip4},TCP,DHCP,{ip4},{ip4},{ip4})/"
      "Dns({ip4},{ip4})/Uri(http://{word}/{word}.efi)",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/Scsi({h16},{h16})/HD({d8},MBR,0x{x:4},{h32},{h32})",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/Ata(Primary,Master,0x0)/CDROM(0x0,{h32},{h32})",
      "VenHw({guid})/MemoryMapped(0xB,{h64},{h64})",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/Serial(0x0)/Uart(115200,8,N,1)/VenMsg({guid})",
      "Fv({guid})/FvFile({guid})",
      "PciRoot(0x0)/Pci({pcidev},{pcifn})/UsbClass({h16},{h16},{uclass},{h8},{h8})",
  };
  // Counted from the array, so a new shape is picked up by itself, though it also changes which
  // shapes a given seed selects.
  const std::size_t ShapeCount = sizeof(Shapes) / sizeof(Shapes[0]);
  std::vector<std::string> Paths;
  // Made up front by a separate generator with an altered seed, so these paths take no draws from
  // Rng. There are Count of them, which keeps index P valid whichever branch each round takes;
  // entries for rounds that use a boot shape are dropped.
  std::vector<std::string> Tail = GeneratePaths(Count, Seed ^ 0x5A5A5A5A);
  for (std::size_t P = 0; P < Count; ++P) {
    // Four in five are common boot shapes; the rest cover every other kind.
    if (Rng() % 5 != 0)
      Paths.push_back(Instantiate(Shapes[Rng() % ShapeCount], Rng));
    else
      Paths.push_back(Tail[P]);
  }
  return Paths;
}

} // namespace corpus
