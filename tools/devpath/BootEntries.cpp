#include "tools/devpath/BootEntries.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace devpath {

namespace {

const char GlobalGuid[] = "8be4df61-93ca-11d2-aa0d-00e098032b8c";

std::string VariableFile(const std::string &Directory, const std::string &Name) {
  return (std::filesystem::path(Directory) / (Name + "-" + GlobalGuid)).string();
}

// "Boot" followed by exactly four hex digits.
std::optional<std::uint16_t> BootNumber(const std::string &Name) {
  if (Name.size() != 8 || Name.compare(0, 4, "Boot") != 0)
    return std::nullopt;
  unsigned Value = 0;
  for (std::size_t I = 4; I < 8; ++I) {
    char C = Name[I];
    int V = C >= '0' && C <= '9' ? C - '0' : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
    if (V < 0)
      return std::nullopt;
    Value = Value * 16 + V;
  }
  return static_cast<std::uint16_t>(Value);
}

std::optional<std::uint16_t> ReadUint16Variable(const std::string &Directory,
                                                const std::string &Name) {
  std::string Ignored;
  auto Data = ReadEfivarfsFile(VariableFile(Directory, Name), &Ignored);
  if (!Data || Data->size() != 2)
    return std::nullopt;
  return static_cast<std::uint16_t>((*Data)[0] | ((*Data)[1] << 8));
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadEfivarfsFile(const std::string &Path,
                                                          std::string *Error) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) {
    *Error = "cannot open " + Path;
    return std::nullopt;
  }
  std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(In)),
                                  std::istreambuf_iterator<char>());
  if (In.bad()) {
    *Error = "cannot read " + Path;
    return std::nullopt;
  }
  if (Bytes.size() < 4) {
    *Error = Path + ": " + std::to_string(Bytes.size()) +
             " bytes, shorter than the 4-byte attribute prefix";
    return std::nullopt;
  }
  Bytes.erase(Bytes.begin(), Bytes.begin() + 4);
  return Bytes;
}

std::optional<BootListing> ListBootEntries(const std::string &Directory, std::string *Error) {
  std::error_code Code;
  std::filesystem::directory_iterator It(Directory, Code);
  if (Code) {
    *Error = "cannot read directory " + Directory + ": " + Code.message();
    return std::nullopt;
  }
  std::map<std::uint16_t, std::string> Files;
  const std::string Suffix = std::string("-") + GlobalGuid;
  for (const auto &Entry : It) {
    std::string Name = Entry.path().filename().string();
    if (Name.size() <= Suffix.size() ||
        Name.compare(Name.size() - Suffix.size(), Suffix.size(), Suffix) != 0)
      continue;
    if (auto Number = BootNumber(Name.substr(0, Name.size() - Suffix.size())))
      Files[*Number] = Entry.path().string();
  }

  BootListing Listing;
  Listing.BootCurrent = ReadUint16Variable(Directory, "BootCurrent");
  Listing.BootNext = ReadUint16Variable(Directory, "BootNext");
  std::string Ignored;
  if (auto Order = ReadEfivarfsFile(VariableFile(Directory, "BootOrder"), &Ignored))
    for (std::size_t I = 0; I + 1 < Order->size(); I += 2)
      Listing.BootOrder.push_back(static_cast<std::uint16_t>((*Order)[I] | ((*Order)[I + 1] << 8)));

  std::vector<std::uint16_t> Numbers;
  for (std::uint16_t N : Listing.BootOrder)
    if (Files.count(N) && std::find(Numbers.begin(), Numbers.end(), N) == Numbers.end())
      Numbers.push_back(N);
  for (const auto &[N, Path] : Files)
    if (std::find(Numbers.begin(), Numbers.end(), N) == Numbers.end())
      Numbers.push_back(N);

  for (std::uint16_t N : Numbers) {
    BootEntry Entry;
    Entry.Number = N;
    Entry.InBootOrder =
        std::find(Listing.BootOrder.begin(), Listing.BootOrder.end(), N) != Listing.BootOrder.end();
    Entry.Current = Listing.BootCurrent == N;
    Entry.Next = Listing.BootNext == N;
    std::string Why;
    if (auto Data = ReadEfivarfsFile(Files[N], &Why)) {
      Entry.Option = DecodeLoadOption(*Data, &Why);
    }
    if (!Entry.Option)
      Entry.Error = Why;
    Listing.Entries.push_back(std::move(Entry));
  }
  return Listing;
}

} // namespace devpath
