// devpath: device paths between their binary and text forms, EFI_LOAD_OPTION
// decoding and a boot-entry listing of a Linux efivarfs directory.
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "host/FirmwareSimulator.h"
#include "platform/ServiceTables.h"
#include "tools/devpath/BootEntries.h"
#include "tools/devpath/LoadOption.h"
#include "tools/devpath/TextCodec.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

using devpath::ToHex;
using devpath::ToUtf8;

constexpr int ExitError = 1;
constexpr int ExitUsage = 2;

int Fail(const std::string &Message) {
  std::cerr << "devpath: " << Message << "\n";
  return ExitError;
}

std::string ReadStdin() {
  std::ostringstream Text;
  Text << std::cin.rdbuf();
  return Text.str();
}

bool ReadFile(const std::string &Path, std::vector<std::uint8_t> *Bytes, std::string *Error) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) {
    *Error = "cannot open " + Path;
    return false;
  }
  Bytes->assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string &Path, const std::uint8_t *Bytes, std::size_t Count,
               std::string *Error) {
  std::ofstream Out(Path, std::ios::binary);
  if (Out)
    Out.write(reinterpret_cast<const char *>(Bytes), static_cast<std::streamsize>(Count));
  if (!Out) {
    *Error = "cannot write " + Path;
    return false;
  }
  return true;
}

// Binary input: --file, else the hex argument, else hex on standard input.
bool ReadBinaryInput(const std::string &File, const std::string &Hex, bool HexGiven,
                     std::vector<std::uint8_t> *Bytes, std::string *Error) {
  if (!File.empty())
    return ReadFile(File, Bytes, Error);
  auto Parsed = devpath::ParseHex(HexGiven ? Hex : ReadStdin(), Error);
  if (!Parsed) {
    *Error = "hex input: " + *Error;
    return false;
  }
  *Bytes = std::move(*Parsed);
  return true;
}

// Text input: the argument, else standard input without its final line end.
bool ReadTextInput(const std::string &Text, bool TextGiven, std::u16string *Out,
                   std::string *Error) {
  std::string Utf8 = TextGiven ? Text : ReadStdin();
  if (!TextGiven)
    while (!Utf8.empty() && (Utf8.back() == '\n' || Utf8.back() == '\r'))
      Utf8.pop_back();
  auto Converted = devpath::FromUtf8(Utf8, Error);
  if (!Converted)
    return false;
  *Out = std::move(*Converted);
  return true;
}

int ToText(const std::vector<std::uint8_t> &Bytes, bool WholePath, bool DisplayOnly,
           bool Shortcuts) {
  PathToTextResult R = WholePath
                           ? DevicePathToText(Bytes.data(), Bytes.size(), DisplayOnly, Shortcuts)
                           : DeviceNodeToText(Bytes.data(), Bytes.size(), DisplayOnly, Shortcuts);
  if (R.Text == nullptr)
    return Fail(std::string(PathToTextFaultText(R.Fault)) + " at byte offset " +
                std::to_string(R.FaultOffset));
  std::cout << ToUtf8(R.Text, R.Length) << "\n";
  gBS->FreePool(R.Text);
  if (R.Fault == PathToTextMissingEnd)
    std::cerr << "devpath: warning: " << PathToTextFaultText(R.Fault) << "\n";
  return 0;
}

int FromText(const std::u16string &Text, bool WholePath, const std::string &OutPath) {
  PathFromTextResult R =
      WholePath ? TextToDevicePath(Text.c_str()) : TextToDeviceNode(Text.c_str());
  if (R.Path == nullptr)
    return Fail(std::string(PathFromTextFaultText(R.Fault)) + " at character " +
                std::to_string(R.FaultPosition + 1));
  std::string Error;
  int Status = 0;
  if (!OutPath.empty()) {
    if (!WriteFile(OutPath, R.Path, R.Size, &Error))
      Status = Fail(Error);
  } else {
    std::cout << ToHex(R.Path, R.Size) << "\n";
  }
  gBS->FreePool(R.Path);
  return Status;
}

std::string Hex16(std::uint16_t N) {
  char Text[8];
  std::snprintf(Text, sizeof(Text), "%04X", N);
  return Text;
}

std::string Hex32(std::uint32_t N) {
  char Text[12];
  std::snprintf(Text, sizeof(Text), "0x%08X", N);
  return Text;
}

std::string PathsText(const devpath::LoadOption &Option) {
  std::string Text;
  for (std::size_t I = 0; I < Option.Paths.size(); ++I)
    Text += (I ? " " : "") + Option.Paths[I].Text;
  return Text;
}

nlohmann::json OptionJson(const devpath::LoadOption &Option) {
  nlohmann::json J;
  J["attributes"] = Option.Attributes;
  J["attribute_names"] = Option.AttributeNames;
  J["description"] = Option.Description;
  J["device_path"] = Option.Paths.empty() ? "" : Option.Paths[0].Text;
  nlohmann::json Paths = nlohmann::json::array();
  for (const auto &Path : Option.Paths)
    Paths.push_back(Path.Text);
  J["device_paths"] = Paths;
  J["device_path_hex"] = ToHex(Option.FilePathList.data(), Option.FilePathList.size());
  J["optional_data_hex"] = ToHex(Option.OptionalData.data(), Option.OptionalData.size());
  return J;
}

int LoadOptionCommand(const std::string &Path, bool Efivarfs, bool Json) {
  std::string Error;
  std::vector<std::uint8_t> Data;
  if (Efivarfs) {
    auto Read = devpath::ReadEfivarfsFile(Path, &Error);
    if (!Read)
      return Fail(Error);
    Data = std::move(*Read);
  } else if (!ReadFile(Path, &Data, &Error)) {
    return Fail(Error);
  }
  auto Option = devpath::DecodeLoadOption(Data, &Error);
  if (!Option)
    return Fail(Path + ": " + Error);
  if (Json) {
    std::cout << OptionJson(*Option).dump(2) << "\n";
    return 0;
  }
  std::string Names;
  for (const auto &Name : Option->AttributeNames)
    Names += (Names.empty() ? "" : ", ") + Name;
  std::cout << "Attributes:    " << Hex32(Option->Attributes) << " (" << Names << ")\n";
  std::cout << "Description:   " << Option->Description << "\n";
  for (const auto &P : Option->Paths)
    std::cout << "Device path:   " << P.Text << (P.MissingEnd ? "  (no end node)" : "") << "\n";
  std::cout << "Optional data: " << ToHex(Option->OptionalData.data(), Option->OptionalData.size())
            << "\n";
  return 0;
}

int BootEntriesCommand(const std::string &Directory, bool Json) {
  std::string Error;
  auto Listing = devpath::ListBootEntries(Directory, &Error);
  if (!Listing)
    return Fail(Error);
  int Status = 0;
  if (Json) {
    nlohmann::json Entries = nlohmann::json::array();
    for (const auto &E : Listing->Entries) {
      nlohmann::json J = E.Option ? OptionJson(*E.Option) : nlohmann::json::object();
      J["number"] = Hex16(E.Number);
      J["in_boot_order"] = E.InBootOrder;
      J["current"] = E.Current;
      J["next"] = E.Next;
      if (!E.Option)
        J["error"] = E.Error;
      Entries.push_back(J);
    }
    std::cout << Entries.dump(2) << "\n";
  } else {
    if (Listing->BootCurrent)
      std::cout << "BootCurrent: " << Hex16(*Listing->BootCurrent) << "\n";
    if (Listing->BootNext)
      std::cout << "BootNext: " << Hex16(*Listing->BootNext) << "\n";
    std::string Order;
    for (std::uint16_t N : Listing->BootOrder)
      Order += (Order.empty() ? "" : ",") + Hex16(N);
    std::cout << "BootOrder: " << Order << "\n";
    for (const auto &E : Listing->Entries) {
      std::string Marks = std::string(E.Current ? " [current]" : "") + (E.Next ? " [next]" : "") +
                          (E.InBootOrder ? "" : " [not in BootOrder]");
      if (!E.Option) {
        std::cout << "Boot" << Hex16(E.Number) << "  <unreadable: " << E.Error << ">" << Marks
                  << "\n";
        continue;
      }
      bool Active = E.Option->Attributes & 1;
      std::cout << "Boot" << Hex16(E.Number) << (Active ? "* " : "  ") << E.Option->Description
                << "\t" << PathsText(*E.Option) << Marks << "\n";
    }
  }
  for (const auto &E : Listing->Entries)
    if (!E.Option) {
      std::cerr << "devpath: Boot" << Hex16(E.Number) << ": " << E.Error << "\n";
      Status = ExitError;
    }
  return Status;
}

} // namespace

int main(int Argc, char **Argv) {
  CLI::App App{"Device paths between binary and text, load options and boot entries"};
  App.require_subcommand(1);

  bool DisplayOnly = false, Shortcuts = false, Efivarfs = false, Json = false;
  std::string Hex, File, Text, OutPath, OptionPath;
  std::string Directory = "/sys/firmware/efi/efivars";

  auto AddToText = [&](const char *Name, const char *Help) {
    CLI::App *Sub = App.add_subcommand(Name, Help);
    Sub->add_flag("--display-only", DisplayOnly, "shorter texts that leave out details");
    Sub->add_flag("--shortcuts", Shortcuts, "known vendor GUIDs under their own keyword");
    Sub->add_option("--file", File, "read raw bytes from this file")->check(CLI::ExistingFile);
    Sub->add_option("hex", Hex, "the bytes in hex (default: standard input)");
    return Sub;
  };
  auto AddFromText = [&](const char *Name, const char *Help) {
    CLI::App *Sub = App.add_subcommand(Name, Help);
    Sub->add_option("--out", OutPath, "write raw bytes to this file instead of hex");
    Sub->add_option("text", Text, "the text (default: standard input)");
    return Sub;
  };
  CLI::App *PathToText = AddToText("to-text", "device path bytes to text");
  CLI::App *NodeToText = AddToText("node-to-text", "one node's bytes to text");
  CLI::App *PathFromText = AddFromText("from-text", "device path text to bytes");
  CLI::App *NodeFromText = AddFromText("node-from-text", "one node's text to bytes");

  CLI::App *LoadOptionSub = App.add_subcommand("load-option", "decode an EFI_LOAD_OPTION");
  LoadOptionSub->add_flag("--efivarfs", Efivarfs, "the file starts with 4 attribute bytes");
  LoadOptionSub->add_flag("--json", Json, "one JSON object");
  LoadOptionSub->add_option("path", OptionPath, "file holding the load option")->required();

  CLI::App *BootSub =
      App.add_subcommand("boot-entries", "list Boot#### entries in BootOrder order");
  BootSub->add_option("--efivarfs", Directory, "efivarfs directory")->capture_default_str();
  BootSub->add_flag("--json", Json, "a JSON array, one object per entry");

  try {
    App.parse(Argc, Argv);
  } catch (const CLI::ParseError &E) {
    int Code = App.exit(E);
    return Code == 0 ? 0 : ExitUsage;
  }

  sim::Firmware Firmware; // the pool the library allocates from
  std::string Error;
  if (PathToText->parsed() || NodeToText->parsed()) {
    std::vector<std::uint8_t> Bytes;
    bool HexGiven = (PathToText->parsed() ? PathToText : NodeToText)->count("hex") > 0;
    if (!ReadBinaryInput(File, Hex, HexGiven, &Bytes, &Error))
      return Fail(Error);
    return ToText(Bytes, PathToText->parsed(), DisplayOnly, Shortcuts);
  }
  if (PathFromText->parsed() || NodeFromText->parsed()) {
    std::u16string Input;
    bool TextGiven = (PathFromText->parsed() ? PathFromText : NodeFromText)->count("text") > 0;
    if (!ReadTextInput(Text, TextGiven, &Input, &Error))
      return Fail("text input: " + Error);
    return FromText(Input, PathFromText->parsed(), OutPath);
  }
  if (LoadOptionSub->parsed())
    return LoadOptionCommand(OptionPath, Efivarfs, Json);
  return BootEntriesCommand(Directory, Json);
}
