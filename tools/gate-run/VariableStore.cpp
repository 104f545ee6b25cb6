// Building the variable store: the embedded default, efivarfs, and edits.
#include "tools/gate-run/VariableStore.h"

#include "gate/GateGuids.h"
#include "gate/GatePolicy.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gaterun {
namespace {

constexpr std::uint32_t DefaultAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

std::vector<std::uint8_t> ReadFile(const std::filesystem::path &Path, const char *What) {
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(Path, Ec))
    throw InputError(std::string("cannot read ") + What + " " + Path.string() +
                     ": no such regular file");
  std::ifstream In(Path, std::ios::binary);
  if (!In)
    throw InputError(std::string("cannot open ") + What + " " + Path.string());
  std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(In)),
                                  std::istreambuf_iterator<char>());
  if (In.bad())
    throw InputError(std::string("cannot read ") + What + " " + Path.string());
  return Bytes;
}

void Put(std::vector<sim::Variable> &Store, const VariableKey &Key,
         std::vector<std::uint8_t> Data) {
  for (sim::Variable &V : Store)
    if (V.Name == Key.Name && GuidEquals(V.Guid, Key.Guid)) {
      V.Data = std::move(Data);
      return;
    }
  Store.push_back(sim::Variable{Key.Name, Key.Guid, DefaultAttributes, std::move(Data)});
}

// Splits "KEY=VALUE" at the first '='.
std::pair<std::string, std::string> SplitAssignment(const std::string &Text, const char *Option) {
  const std::size_t Eq = Text.find('=');
  if (Eq == std::string::npos)
    throw InputError(std::string(Option) + " \"" + Text + "\": expected NAME=VALUE");
  return {Text.substr(0, Eq), Text.substr(Eq + 1)};
}

} // namespace

std::vector<sim::Variable> DefaultStore() {
  std::vector<std::uint8_t> Setup(SetupDataSize, 0);
  Setup[SetupPermitIfZero] = 0x01;
  Setup[SetupPermitIfOne] = 0x01;
  return {
      {u"SecureBoot", EfiGlobalVariableGuid, DefaultAttributes, {0x00}},
      {u"Setup", SetupVariableGuid, DefaultAttributes, std::move(Setup)},
      {u"NetworkStackVar", NetworkStackVarGuid, DefaultAttributes, {1, 0, 0, 0, 0, 0, 0, 0}},
  };
}

std::vector<sim::Variable> ReadEfivarfs(const std::string &Directory) {
  std::error_code Ec;
  if (!std::filesystem::is_directory(Directory, Ec))
    throw InputError("--efivarfs " + Directory + ": not a directory");
  std::vector<std::filesystem::path> Entries;
  for (std::filesystem::directory_iterator It(Directory, Ec), End; !Ec && It != End;
       It.increment(Ec))
    Entries.push_back(It->path());
  if (Ec)
    throw InputError("--efivarfs " + Directory + ": " + Ec.message());
  std::sort(Entries.begin(), Entries.end());

  std::vector<sim::Variable> Store;
  for (const std::filesystem::path &Path : Entries) {
    // "Name-xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; anything else is not a variable.
    const std::string File = Path.filename().string();
    if (File.size() < 38 || File[File.size() - 37] != '-')
      continue;
    EFI_GUID Guid;
    try {
      Guid = ParseGuid(File.substr(File.size() - 36));
    } catch (const InputError &) {
      continue;
    }
    const std::u16string Name = Utf8ToUcs2(File.substr(0, File.size() - 37));
    std::vector<std::uint8_t> Bytes = ReadFile(Path, "efivarfs entry");
    if (Bytes.size() < 4)
      throw InputError("efivarfs entry " + Path.string() +
                       " is shorter than its 4 attribute bytes");
    const std::uint32_t Attributes =
        Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | static_cast<std::uint32_t>(Bytes[3]) << 24;
    Bytes.erase(Bytes.begin(), Bytes.begin() + 4);
    Store.push_back(sim::Variable{Name, Guid, Attributes, std::move(Bytes)});
  }
  return Store;
}

std::vector<sim::Variable> ApplyEdits(std::vector<sim::Variable> Store, const StoreEdits &Edits) {
  for (const std::string &Text : Edits.Vars) {
    const auto [Key, Hex] = SplitAssignment(Text, "--var");
    Put(Store, ParseKey(Key), ParseHex(Hex));
  }
  for (const std::string &Text : Edits.VarFiles) {
    const auto [Key, Path] = SplitAssignment(Text, "--var-file");
    const VariableKey K = ParseKey(Key);
    Put(Store, K, ReadFile(Path, "variable file"));
  }
  for (const std::string &Text : Edits.NoVars) {
    const VariableKey Key = ParseKey(Text);
    std::erase_if(Store, [&](const sim::Variable &V) {
      return V.Name == Key.Name && GuidEquals(V.Guid, Key.Guid);
    });
  }
  return Store;
}

} // namespace gaterun
