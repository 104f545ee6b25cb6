// SPDX-License-Identifier: MIT
#include "tools/devpath/BootEntries.h"

#include "base/ByteOrder.h"
#include "tools/common/Efivarfs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace devpath {

namespace {

using Globals = std::map<std::string, std::string>; // variable name to file path

// The data of a global variable that is present, or nothing: absent, or
// unreadable (then the reason goes to Errors).
std::optional<std::vector<std::uint8_t>> ReadGlobal(const Globals &Files, const std::string &Name,
                                                    std::vector<std::string> &Errors) {
  const auto It = Files.find(Name);
  if (It == Files.end())
    return std::nullopt;
  tool::EfivarfsRead R = tool::ReadEfivarfsFile(It->second);
  if (!R.Variable) {
    Errors.push_back(Name + ": " + R.Error);
    return std::nullopt;
  }
  return std::move(R.Variable->Data);
}

std::optional<std::uint16_t> ReadUint16(const Globals &Files, const std::string &Name,
                                        std::vector<std::string> &Errors) {
  const auto Data = ReadGlobal(Files, Name, Errors);
  if (!Data)
    return std::nullopt;
  if (Data->size() != 2) {
    Errors.push_back(Name + ": " + std::to_string(Data->size()) + " bytes, expected 2");
    return std::nullopt;
  }
  return ReadUnaligned16(Data->data());
}

bool Known(const std::string &Name) {
  for (const char *Variable : OptionPrefixedVariables)
    if (Name == Variable)
      return true;
  return false;
}

bool Contains(const std::vector<std::uint16_t> &List, std::uint16_t N) {
  return std::find(List.begin(), List.end(), N) != List.end();
}

} // namespace

std::optional<BootListing> ListBootEntries(const std::string &Directory, std::string *Error,
                                           const OptionKind &Kind) {
  const auto Variables = tool::ListEfivarfs(Directory, Error);
  if (!Variables)
    return std::nullopt;
  BootListing Listing;
  Listing.Kind = &Kind;
  // Global variables by name, and the options of this kind among them by number.
  Globals Files;
  std::map<std::uint16_t, std::string> Options;
  const std::size_t PrefixLength = std::strlen(Kind.Prefix);
  for (const tool::EfivarfsEntry &V : *Variables) {
    if (!GuidEquals(V.Name.Guid, EfiGlobalVariableGuid))
      continue;
    const std::string &Name = V.Name.Utf8Name;
    // What the boot commands read and change: the file under the name
    // efivarfs gives the variable. Another spelling of the name, or a link
    // to nothing, is said, and not listed.
    const std::string File = V.Path.substr(V.Path.rfind('/') + 1);
    struct stat Info;
    if (File != tool::EfivarfsFileName(Name, EfiGlobalVariableGuid)) {
      Listing.Warnings.push_back(File + ": not the file name efivarfs gives " + Name +
                                 " (its GUID in lower case), so it is not read as " + Name +
                                 " and devpath boot does not change it");
      continue;
    }
    if (::lstat(V.Path.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode) &&
        ::stat(V.Path.c_str(), &Info) != 0 && errno == ENOENT) {
      Listing.Warnings.push_back(File +
                                 ": a symbolic link to nothing, not a variable file, so "
                                 "it is not read as " +
                                 Name + " and devpath boot does not change it");
      continue;
    }
    Files.emplace(Name, V.Path);
    if (const auto Number = OptionNumber(Kind.Prefix, Name))
      Options.emplace(*Number, V.Path);
    else if (Name.compare(0, PrefixLength, Kind.Prefix) == 0 && !Known(Name))
      Listing.Warnings.push_back(Name + ": not a load option name (" + Kind.Prefix +
                                 " and four upper-case hex digits), so firmware ignores it");
  }

  if (std::strcmp(Kind.Prefix, "Boot") == 0) {
    Listing.BootCurrent = ReadUint16(Files, "BootCurrent", Listing.Errors);
    Listing.BootNext = ReadUint16(Files, "BootNext", Listing.Errors);
    Listing.Timeout = ReadUint16(Files, "Timeout", Listing.Errors);
  }
  if (Kind.Order != nullptr) {
    if (const auto Order = ReadGlobal(Files, Kind.Order, Listing.Errors)) {
      Listing.HasOrder = true;
      Listing.Order = DecodeNumbers(Order->data(), Order->size());
      if (Order->size() % 2 != 0) {
        Listing.OddOrder = true;
        std::string Fault = std::string(Kind.Order) + ": " + std::to_string(Order->size()) +
                            " bytes, not a whole number of 2-byte entries (the last byte is "
                            "ignored)";
        if (Kind.Order == std::string("BootOrder") && !Listing.Order.empty())
          Fault += "; devpath boot order " + NumbersText(Listing.Order) + " writes it whole";
        Listing.Errors.push_back(Fault);
      }
    }
  }

  std::vector<std::uint16_t> Numbers;
  for (std::size_t I = 0; I < Listing.Order.size(); ++I) {
    const std::uint16_t N = Listing.Order[I];
    const std::string Name = OptionVariable(Kind.Prefix, N);
    if (std::find(Listing.Order.begin(), Listing.Order.begin() + I, N) != Listing.Order.begin() + I)
      Listing.Warnings.push_back(std::string(Kind.Order) + " lists " + NumberText(N) +
                                 " more than once");
    else if (!Options.count(N))
      Listing.Warnings.push_back(std::string(Kind.Order) + " lists " + NumberText(N) +
                                 ", which has no " + Name + " variable");
    else
      Numbers.push_back(N);
  }
  for (const auto &[N, Path] : Options)
    if (!Contains(Numbers, N))
      Numbers.push_back(N);
  if (Listing.BootNext && !Options.count(*Listing.BootNext))
    Listing.Warnings.push_back("BootNext names " + NumberText(*Listing.BootNext) +
                               ", which has no Boot" + NumberText(*Listing.BootNext) +
                               " variable, so firmware boots by BootOrder");

  for (std::uint16_t N : Numbers) {
    BootEntry Entry;
    Entry.Number = N;
    Entry.InOrder = Contains(Listing.Order, N);
    Entry.Current = Listing.BootCurrent == N;
    Entry.Next = Listing.BootNext == N;
    tool::EfivarfsRead R = tool::ReadEfivarfsFile(Options[N]);
    if (R.Variable)
      Entry.Option = DecodeLoadOption(R.Variable->Data, &Entry.Error);
    else
      Entry.Error = R.Error;
    Listing.Entries.push_back(std::move(Entry));
  }
  return Listing;
}

} // namespace devpath
