#include "tools/devpath/BootEntries.h"

#include "base/ByteOrder.h"
#include "tools/common/Efivarfs.h"

#include <algorithm>
#include <map>

namespace devpath {

namespace {

// "Boot" followed by exactly four upper-case hex digits.
std::optional<std::uint16_t> BootNumber(const std::string &Name) {
  if (Name.size() != 8 || Name.compare(0, 4, "Boot") != 0)
    return std::nullopt;
  unsigned Value = 0;
  for (std::size_t I = 4; I < 8; ++I) {
    const char C = Name[I];
    const int V = C >= '0' && C <= '9' ? C - '0' : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
    if (V < 0)
      return std::nullopt;
    Value = Value * 16 + static_cast<unsigned>(V);
  }
  return static_cast<std::uint16_t>(Value);
}

// The data of a global variable that is present, or nothing: absent, or
// unreadable (then the reason goes to Errors).
std::optional<std::vector<std::uint8_t>>
ReadGlobal(const std::map<std::string, std::string> &Globals, const std::string &Name,
           std::vector<std::string> &Errors) {
  const auto It = Globals.find(Name);
  if (It == Globals.end())
    return std::nullopt;
  tool::EfivarfsRead R = tool::ReadEfivarfsFile(It->second);
  if (!R.Variable) {
    Errors.push_back(Name + ": " + R.Error);
    return std::nullopt;
  }
  return std::move(R.Variable->Data);
}

std::optional<std::uint16_t> ReadUint16(const std::map<std::string, std::string> &Globals,
                                        const std::string &Name, std::vector<std::string> &Errors) {
  const auto Data = ReadGlobal(Globals, Name, Errors);
  if (!Data)
    return std::nullopt;
  if (Data->size() != 2) {
    Errors.push_back(Name + ": " + std::to_string(Data->size()) + " bytes, expected 2");
    return std::nullopt;
  }
  return ReadUnaligned16(Data->data());
}

} // namespace

std::optional<BootListing> ListBootEntries(const std::string &Directory, std::string *Error) {
  const auto Variables = tool::ListEfivarfs(Directory, Error);
  if (!Variables)
    return std::nullopt;
  // Global variables by name, and the boot options among them by number.
  std::map<std::string, std::string> Globals;
  std::map<std::uint16_t, std::string> Files;
  for (const tool::EfivarfsEntry &V : *Variables) {
    if (!GuidEquals(V.Name.Guid, EfiGlobalVariableGuid))
      continue;
    Globals.emplace(V.Name.Utf8Name, V.Path);
    if (const auto Number = BootNumber(V.Name.Utf8Name))
      Files.emplace(*Number, V.Path);
  }

  BootListing Listing;
  Listing.BootCurrent = ReadUint16(Globals, "BootCurrent", Listing.Errors);
  Listing.BootNext = ReadUint16(Globals, "BootNext", Listing.Errors);
  if (const auto Order = ReadGlobal(Globals, "BootOrder", Listing.Errors)) {
    if (Order->size() % 2 != 0)
      Listing.Errors.push_back("BootOrder: " + std::to_string(Order->size()) +
                               " bytes, not a whole number of 2-byte entries");
    for (std::size_t I = 0; I + 1 < Order->size(); I += 2)
      Listing.BootOrder.push_back(ReadUnaligned16(Order->data() + I));
  }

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
    tool::EfivarfsRead R = tool::ReadEfivarfsFile(Files[N]);
    if (R.Variable)
      Entry.Option = DecodeLoadOption(R.Variable->Data, &Entry.Error);
    else
      Entry.Error = R.Error;
    Listing.Entries.push_back(std::move(Entry));
  }
  return Listing;
}

} // namespace devpath
