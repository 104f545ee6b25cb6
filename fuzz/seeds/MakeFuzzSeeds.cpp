// SPDX-License-Identifier: MIT
// Writes the seed corpora of the fuzz targets and the device path keyword
// dictionary: MakeFuzzSeeds OUTDIR [PE images...]. Seeds come from the
// generated path corpus (every node kind with a renderer), the keyword
// table, and small tables of format strings and numeric texts here; the PE
// images given on the command line become loader seeds. The byte layouts
// match what each target reads (see fuzz/targets/*.cpp).
#include "devicepath/PathFromText.h"
#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"
#include "sim/FirmwareSimulator.h"
#include "tests/corpus/PathCorpus.h"
#include "tests/support/DiskImages.h"
#include "tools/varstore/UBootVariableFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

class SeedWriter {
public:
  SeedWriter(const fs::path &Dir) : Directory(Dir) { fs::create_directories(Dir); }
  void Add(const Bytes &Seed) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "seed-%05zu", Next++);
    std::ofstream(Directory / Name, std::ios::binary)
        .write(reinterpret_cast<const char *>(Seed.data()),
               static_cast<std::streamsize>(Seed.size()));
  }
  std::size_t Count() const { return Next; }

private:
  fs::path Directory;
  std::size_t Next = 0;
};

Bytes Prefixed(std::initializer_list<std::uint8_t> Head, const std::string &Text) {
  Bytes Seed(Head);
  Seed.insert(Seed.end(), Text.begin(), Text.end());
  return Seed;
}

std::u16string Widen(const std::string &Text) {
  return std::u16string(Text.begin(), Text.end());
}

// The binary path of Text, or empty when the walker refuses it.
Bytes BinaryPath(const std::string &Text, bool SingleNode) {
  const std::u16string Wide = Widen(Text);
  PathFromTextResult R =
      SingleNode ? TextToDeviceNode(Wide.c_str()) : TextToDevicePath(Wide.c_str());
  if (R.Path == nullptr)
    return {};
  Bytes Path(R.Path, R.Path + R.Size);
  gBS->FreePool(R.Path);
  return Path;
}

int KeywordIndex(const std::string &Keyword) {
  for (UINTN I = 0; I < NodeFromTextEntryCount; ++I) {
    const CHAR16 *K = NodeFromTextTable[I].Keyword;
    std::string Narrow;
    for (; *K != 0; ++K)
      Narrow += static_cast<char>(*K);
    if (Narrow == Keyword)
      return static_cast<int>(I);
  }
  return -1;
}

void AppendU16(Bytes &Out, std::uint16_t V) {
  Out.push_back(static_cast<std::uint8_t>(V));
  Out.push_back(static_cast<std::uint8_t>(V >> 8));
}

Bytes LoadOption(const Bytes &PathList, std::uint16_t DeclaredLength,
                 const std::string &Description) {
  Bytes Option = {0x01, 0x00, 0x00, 0x00};
  AppendU16(Option, DeclaredLength);
  for (char C : Description)
    AppendU16(Option, static_cast<std::uint8_t>(C));
  AppendU16(Option, 0);
  Option.insert(Option.end(), PathList.begin(), PathList.end());
  Option.push_back('x');
  return Option;
}

// One efivarfs file as the boot-entry target reads it: a length byte, then
// the 4 attribute bytes and the data.
void AppendFile(Bytes &Out, const Bytes &Data) {
  Bytes File = {0x07, 0x00, 0x00, 0x00};
  File.insert(File.end(), Data.begin(), Data.end());
  if (File.size() > 255)
    File.resize(255);
  Out.push_back(static_cast<std::uint8_t>(File.size()));
  Out.insert(Out.end(), File.begin(), File.end());
}

// Characters of the long path seed, from which the runs grow longer inputs:
// past the 64 Ki characters up to which the renderer used to size its text
// ahead, and so slow before its growth was made geometric (5.4 s for this
// seed in the fuzz build then, 0.4 s now).
constexpr std::size_t LongPathCharacters = 120000;

const char *const FormatSeeds[] = {
    "%d",
    "%-5d|%5d|%05d",
    "%+d % d %,d",
    "%x %X %lx %016lx",
    "%ld %lu %Li",
    "%c%c",
    "%s",
    "%S",
    "%a",
    "%.3s|%-8s|%8s",
    "%*d %.*s",
    "%g",
    "%t",
    "%r",
    "%p",
    "%%",
    "Pci(0x%x,0x%x)",
    "%s(0x%x,%s)",
    "line\nnext\r\n%d",
    "%08X-%04X",
    "%-,20ld",
    "%5",
    "%l",
    "%.0d",
    "%-08.3x",
};

struct NumericSeed {
  std::uint8_t Selector;
  std::uint8_t Aux;
  const char *Text;
};

const NumericSeed NumericSeeds[] = {
    {0, 0, "0"},
    {0, 0, "  0012ab"},
    {0, 0, "18446744073709551615"},
    {0, 0, "18446744073709551616"},
    {1, 0, "0x1f"},
    {1, 0, "  0X1F"},
    {1, 0, "x10"},
    {1, 0, "00x10"},
    {1, 0, "FFFFFFFFFFFFFFFFF"},
    {2, 0, "0x"},
    {2, 0, "\t0x10"},
    {2, 0, "010"},
    {3, 0, "192.168.0.1"},
    {3, 0, "10.0.0.1/24"},
    {3, 0, "1.2.3"},
    {3, 0, "256.1.1.1"},
    {4, 0, "fe80::1"},
    {4, 0, "1:2:3:4:5:6:7:8"},
    {4, 0, "::ffff:1.2.3.4/64"},
    {4, 0, "1::2::3"},
    {5, 0, "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
    {5, 0, "8be4df61-93ca-11d2-aa0d-00e098032b8"},
    {6, 0x88, "0102030405"},
    {6, 0x08, "0102030405"},
    {6, 0x87, "abc"},
    {7, 10, "bounded length"},
};

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [PE images...]\n", argv[0]);
    return 2;
  }
  const fs::path Out = argv[1];
  sim::Firmware Fw;

  std::vector<std::string> Paths = corpus::GeneratePaths(120, 0x5EED);
  std::vector<std::string> Boot = corpus::GenerateBootPaths(40, 0xB007);
  Paths.insert(Paths.end(), Boot.begin(), Boot.end());

  // Single nodes: every template, shortcut ones included.
  std::mt19937_64 Rng(0xF022);
  std::vector<std::pair<std::string, bool>> Nodes; // text, needs AllowShortcuts
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates())
    Nodes.emplace_back(corpus::Instantiate(T.Template, Rng), T.Shortcut);

  SeedWriter NodeSeeds(Out / "seeds/node_from_text");
  for (const auto &[Text, Shortcut] : Nodes) {
    const auto Open = Text.find('(');
    const auto Close = Text.rfind(')');
    if (Open == std::string::npos || Close == std::string::npos || Close < Open)
      continue;
    const int Index = KeywordIndex(Text.substr(0, Open));
    if (Index < 0)
      continue;
    const std::string Params = Text.substr(Open + 1, Close - Open - 1);
    NodeSeeds.Add(Prefixed({static_cast<std::uint8_t>(Index), 0x00}, Params));
    NodeSeeds.Add(Prefixed({static_cast<std::uint8_t>(Index), 0x81}, Params));
  }

  // One long path of generated nodes, so that the runs start from an input
  // whose cost shows whether conversion stays linear in its length.
  std::string Long;
  for (const std::string &P : corpus::GeneratePaths(4000, 0x10C6))
    if (Long.size() < LongPathCharacters)
      Long += (Long.empty() ? "" : "/") + P;

  SeedWriter FromText(Out / "seeds/path_from_text");
  for (const std::string &P : Paths)
    FromText.Add(Prefixed({0x00}, P));
  FromText.Add(Prefixed({0x00}, Long));
  for (const auto &[Text, Shortcut] : Nodes)
    FromText.Add(Prefixed({0x01}, Text));

  SeedWriter ToText(Out / "seeds/path_to_text");
  for (std::size_t I = 0; I < Paths.size(); ++I) {
    Bytes Path = BinaryPath(Paths[I], false);
    if (Path.empty())
      continue;
    Path.insert(Path.begin(), static_cast<std::uint8_t>(I % 4));
    ToText.Add(Path);
  }
  if (Bytes LongPath = BinaryPath(Long, false); !LongPath.empty()) {
    LongPath.insert(LongPath.begin(), 0x00);
    ToText.Add(LongPath);
  }
  for (const auto &[Text, Shortcut] : Nodes) {
    Bytes Node = BinaryPath(Text, true);
    if (Node.empty())
      continue;
    for (std::uint8_t Flags : {0x04, 0x05, 0x06, 0x07})
      if (!Shortcut || (Flags & 2) != 0) {
        Bytes Seed = Node;
        Seed.insert(Seed.begin(), Flags);
        ToText.Add(Seed);
      }
  }

  SeedWriter Format(Out / "seeds/format");
  for (const char *F : FormatSeeds)
    for (std::uint8_t Widths = 0; Widths < 4; ++Widths) {
      Format.Add(Prefixed({static_cast<std::uint8_t>(0x80 | Widths), 64}, F));
      Format.Add(Prefixed({static_cast<std::uint8_t>(0x20 | Widths), 5}, F));
    }

  SeedWriter Numeric(Out / "seeds/numeric_text");
  for (const NumericSeed &S : NumericSeeds)
    Numeric.Add(Prefixed({S.Selector, S.Aux}, S.Text));

  SeedWriter Images(Out / "seeds/image_loader");
  for (int I = 2; I < argc; ++I) {
    std::ifstream In(argv[I], std::ios::binary);
    Bytes Image((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (!Image.empty())
      Images.Add(Image);
  }

  SeedWriter BootSeeds(Out / "seeds/boot_entries");
  for (std::size_t I = 0; I < Boot.size(); ++I) {
    Bytes Path = BinaryPath(Boot[I], false);
    if (Path.empty())
      continue;
    Bytes Option = LoadOption(Path, static_cast<std::uint16_t>(Path.size()), "Entry");
    Bytes Seed = {0x00};
    Seed.insert(Seed.end(), Option.begin(), Option.end());
    BootSeeds.Add(Seed);
    if (I < 8) {
      // Two paths in one list; then a list length past the variable.
      Bytes Two = Path;
      Two.insert(Two.end(), Path.begin(), Path.end());
      Option = LoadOption(Two, static_cast<std::uint16_t>(Two.size()), "Two");
      Seed = {0x00};
      Seed.insert(Seed.end(), Option.begin(), Option.end());
      BootSeeds.Add(Seed);
      Option = LoadOption(Path, static_cast<std::uint16_t>(Path.size() + 9), "Long");
      Seed = {0x00};
      Seed.insert(Seed.end(), Option.begin(), Option.end());
      BootSeeds.Add(Seed);
    }
    if (I < 8 && Path.size() < 200) {
      // A directory: BootOrder 0001 0000, BootCurrent 0001, no BootNext,
      // Boot0000, Boot0001.
      Bytes Dir = {0x01};
      AppendFile(Dir, {0x01, 0x00, 0x00, 0x00});
      AppendFile(Dir, {0x01, 0x00});
      Dir.push_back(0);
      AppendFile(Dir, LoadOption(Path, static_cast<std::uint16_t>(Path.size()), "A"));
      AppendFile(Dir, LoadOption(Path, static_cast<std::uint16_t>(Path.size()), "B"));
      BootSeeds.Add(Dir);
    }
  }

  // The C interface (CApiFuzz.cpp): 4 header bytes (entry point, flags,
  // size modes, amount), then the entry point's input; own sizes, no flags.
  SeedWriter CApi(Out / "seeds/c_api");
  for (std::size_t I = 0; I < Boot.size() && I < 6; ++I) {
    const Bytes Path = BinaryPath(Boot[I], false);
    if (Path.empty() || Path.size() > 255)
      continue;
    for (std::uint8_t Entry : {0, 1}) {
      Bytes Seed = {Entry, 0, 0, 0};
      Seed.insert(Seed.end(), Path.begin(), Path.end());
      CApi.Add(Seed);
    }
    CApi.Add(Prefixed({2, 0, 0, 0}, Boot[I]));
    CApi.Add(Prefixed({3, 0x1, 0, 0}, Boot[I].substr(0, Boot[I].find('/'))));
    Bytes Option = {4, 0, 0, 0};
    const Bytes Record = LoadOption(Path, static_cast<std::uint16_t>(Path.size()), "Entry");
    Option.insert(Option.end(), Record.begin(), Record.end());
    CApi.Add(Option);
    // Encoders: description "Entry" (as 16-bit units for entry point 6),
    // two paths, two bytes of optional data.
    for (std::uint8_t Entry : {5, 6}) {
      Bytes Seed = {Entry, 0, 0, 0};
      const std::string Text = Entry == 5 ? "Entry" : std::string("E\0n\0t\0r\0y\0", 10);
      Seed.push_back(static_cast<std::uint8_t>(Text.size()));
      Seed.insert(Seed.end(), Text.begin(), Text.end());
      Seed.push_back(2);
      for (int Copy = 0; Copy < 2; ++Copy) {
        Seed.push_back(static_cast<std::uint8_t>(Path.size()));
        Seed.insert(Seed.end(), Path.begin(), Path.end());
      }
      Seed.insert(Seed.end(), {0xAB, 0xCD});
      CApi.Add(Seed);
    }
  }
  // An efivarfs write: the valid name, attributes 7, four bytes of data.
  CApi.Add({7, 0, 0, 0, 0, 7, 0, 1, 2, 3, 4});

  // U-Boot variable files: empty, then one to four variables of the kinds
  // a boot store holds (names and data of different lengths).
  SeedWriter UBootFiles(Out / "seeds/uboot_variable_file");
  const EFI_GUID Global = {
      0x8be4df61, 0x93ca, 0x11d2, {0xaa, 0x0d, 0x00, 0xe0, 0x98, 0x03, 0x2b, 0x8c}};
  std::vector<varstore::UBootVariable> Stored;
  UBootFiles.Add(varstore::SerializeUBootFile(Stored));
  for (const char16_t *Name : {u"BootOrder", u"Boot0001", u"PlatformLang", u"Timeout"}) {
    varstore::UBootVariable V;
    V.Name = Name;
    V.Guid = Global;
    V.Attributes = 7;
    V.Data.assign(V.Name.size() * 3, static_cast<std::uint8_t>(V.Name.size()));
    Stored.push_back(V);
    UBootFiles.Add(varstore::SerializeUBootFile(Stored));
  }
  // Disk images: a GPT (512 and 4096-byte blocks) and an MBR, each as its
  // first blocks and its last (the backup GPT), asking for partitions 1 and
  // 2 by number and partition 1 by its start.
  SeedWriter Disks(Out / "seeds/disk_table");
  const fs::path Scratch = Out / "disk-seed.img";
  for (int Kind = 0; Kind < 3; ++Kind) {
    disk_test::ImageContents S;
    S.Gpt = Kind != 2;
    S.Block = Kind == 1 ? 4096 : 512;
    S.Blocks = 2048;
    S.Partitions = {{1, 64, 512, disk_test::EspType, {1, 2, 3, {4}}, 0xEF},
                    {2, 576, 256, disk_test::LinuxDataType, {5, 6, 7, {8}}, 0x83}};
    disk_test::WriteImage(Scratch.string(), S);
    std::ifstream In(Scratch, std::ios::binary);
    const Bytes Image((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const std::size_t EntryBlocks = 128 * 128 / S.Block;
    const std::size_t Head = S.Gpt ? (2 + EntryBlocks) * S.Block : 512;
    const std::size_t Tail = S.Gpt ? (1 + EntryBlocks) * S.Block : 0;
    for (std::uint8_t Ask : {1, 2, 0}) {
      Bytes Seed = {static_cast<std::uint8_t>((S.Block == 4096 ? 1 : 0) | (Ask == 0 ? 2 : 0)),
                    static_cast<std::uint8_t>(Ask == 0 ? 64 : Ask),
                    0,
                    0,
                    0,
                    0,
                    0,
                    0};
      WriteUnaligned32(&Seed[2], static_cast<std::uint32_t>(S.Blocks));
      WriteUnaligned16(&Seed[6], static_cast<std::uint16_t>(Head));
      Seed.insert(Seed.end(), Image.begin(), Image.begin() + static_cast<std::ptrdiff_t>(Head));
      Seed.insert(Seed.end(), Image.end() - static_cast<std::ptrdiff_t>(Tail), Image.end());
      Disks.Add(Seed);
    }
    // The C interface's path-of (CApiFuzz.cpp): partition 1, the block size
    // picked by its index (1: 512, 2: 4096), the loader \EFI\x.efi, the
    // image's first blocks.
    Bytes CSeed = {8, 0, 0, 0, 1, static_cast<std::uint8_t>(S.Block == 4096 ? 2 : 1), 10};
    const std::string Loader = "\\EFI\\x.efi";
    CSeed.insert(CSeed.end(), Loader.begin(), Loader.end());
    CSeed.insert(CSeed.end(), Image.begin(), Image.begin() + static_cast<std::ptrdiff_t>(Head));
    CApi.Add(CSeed);
  }
  fs::remove(Scratch);

  // Keyword dictionary: every keyword with its opening parenthesis, and the
  // separators of the path text.
  fs::create_directories(Out / "dict");
  std::ofstream Dict(Out / "dict/devicepath.dict");
  Dict << "# Keywords of the node-from-text table, generated.\n";
  for (UINTN I = 0; I < NodeFromTextEntryCount; ++I) {
    std::string Narrow;
    for (const CHAR16 *K = NodeFromTextTable[I].Keyword; *K != 0; ++K)
      Narrow += static_cast<char>(*K);
    Dict << '"' << Narrow << "(\"\n";
  }
  for (const char *Word :
       {"/",    ",",       ")",      "0x",   "\\\\", "\\\"",   "Primary",  "Slave",
        "TCP",  "UDP",     "Static", "DHCP", "SATA", "SAS",    "External", "Expanded",
        "None", "CHAP_BI", "CRC32C", "MBR",  "GPT",  "DEFAULT"})
    Dict << '"' << Word << "\"\n";

  std::printf("seeds: node_from_text %zu, path_from_text %zu, path_to_text %zu, format %zu, "
              "numeric_text %zu, image_loader %zu, boot_entries %zu, disk_table %zu, "
              "uboot_variable_file %zu, c_api %zu\n",
              NodeSeeds.Count(), FromText.Count(), ToText.Count(), Format.Count(), Numeric.Count(),
              Images.Count(), BootSeeds.Count(), Disks.Count(), UBootFiles.Count(), CApi.Count());
  return 0;
}
