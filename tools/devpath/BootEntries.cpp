// SPDX-License-Identifier: MIT
#include "tools/devpath/BootEntries.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace devpath {

namespace {

// The global variables present, by name.
using Globals = std::map<std::string, varstore::VariableName>;

// The data of a global variable that is present, or nothing: absent, or
// unreadable (then the reason goes to Errors).
std::optional<std::vector<std::uint8_t>> ReadGlobal(varstore::Store &Store, const Globals &Files,
                                                    const std::string &Name,
                                                    std::vector<std::string> &Errors) {
  const auto It = Files.find(Name);
  // Absence is no error: Errors stays as it was, which is how a missing variable differs from one
  // that is there but failed to read.
  if (It == Files.end())
    return std::nullopt;
  varstore::Variable V;
  varstore::StoreError Why;
  if (!Store.Read(It->second, &V, &Why)) {
    Errors.push_back(Name + ": " + Why.Text);
    return std::nullopt;
  }
  return std::move(V.Data);
}

// Takes exactly two bytes. Any other size, zero included, is reported with that size and gives
// nothing, so ReadUnaligned16 is reached only with both bytes present.
std::optional<std::uint16_t> ReadUint16(varstore::Store &Store, const Globals &Files,
                                        const std::string &Name, std::vector<std::string> &Errors) {
  const auto Data = ReadGlobal(Store, Files, Name, Errors);
  if (!Data)
    return std::nullopt;
  if (Data->size() != 2) {
    Errors.push_back(Name + ": " + std::to_string(Data->size()) + " bytes, expected 2");
    return std::nullopt;
  }
  return ReadUnaligned16(Data->data());
}

// Exact match against the table. ListBootEntries uses it to hold back the "not a load option name"
// warning for variables that only share the kind's prefix.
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

// Works in passes: sort the names, read the variables around the options, settle the order in
// Numbers, then read each option. Only a failed List ends it early; later problems go to Errors,
// Warnings or the entry itself.
std::optional<BootListing> ListBootEntries(varstore::Store &Store, std::string *Error,
                                           const OptionKind &Kind) {
  std::vector<varstore::VariableName> Variables;
  varstore::StoreError Why;
  if (!Store.List(&Variables, &Why)) {
    *Error = Why.Text;
    return std::nullopt;
  }
  BootListing Listing;
  // Only the address is kept, so the OptionKind must outlive the listing.
  Listing.Kind = &Kind;
  // Global variables by name, and the options of this kind among them by number.
  Globals Files;
  // Sorted by number, which the loop over options outside the Order relies on.
  std::map<std::uint16_t, varstore::VariableName> Options;
  const std::size_t PrefixLength = std::strlen(Kind.Prefix);
  for (const varstore::VariableName &V : Variables) {
    // The same name under another GUID is a different variable and must not pass for a global one.
    if (!GuidEquals(V.Guid, EfiGlobalVariableGuid))
      continue;
    const std::string &Name = V.Utf8Name;
    Files.emplace(Name, V);
    if (const auto Number = OptionNumber(Kind.Prefix, Name))
      Options.emplace(*Number, V);
    else if (Name.compare(0, PrefixLength, Kind.Prefix) == 0 && !Known(Name))
      Listing.Warnings.push_back(Name + ": not a load option name (" + Kind.Prefix +
                                 " and four upper-case hex digits), so firmware ignores it");
  }

  // Other kinds leave these three empty, so their entries are never marked current or next.
  if (std::strcmp(Kind.Prefix, "Boot") == 0) {
    Listing.BootCurrent = ReadUint16(Store, Files, "BootCurrent", Listing.Errors);
    Listing.BootNext = ReadUint16(Store, Files, "BootNext", Listing.Errors);
    Listing.Timeout = ReadUint16(Store, Files, "Timeout", Listing.Errors);
  }
  // A kind may have no Order variable. Listing.Order then stays empty, so the loop below that puts
  // Kind.Order into its warnings never runs with a null pointer.
  if (Kind.Order != nullptr) {
    if (const auto Order = ReadGlobal(Store, Files, Kind.Order, Listing.Errors)) {
      // Set after a successful read, whatever the size: a present Order without a single number
      // still differs from none. An unreadable one leaves this false and shows in Errors.
      Listing.HasOrder = true;
      Listing.Order = DecodeNumbers(Order->data(), Order->size());
      // With 5 bytes, the two whole entries are kept and the fifth byte is reported.
      if (Order->size() % 2 != 0) {
        Listing.OddOrder = true;
        std::string Fault = std::string(Kind.Order) + ": " + std::to_string(Order->size()) +
                            " bytes, not a whole number of 2-byte entries (the last byte is "
                            "ignored)";
        // The hint fits BootOrder alone, and needs at least one number to write back.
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
    // Searches only the entries before I, so a first mention passes and a repeat is caught. For
    // 0001, 0002, 0001 the search at I = 2 stops at index 0, not at 2, and warns. A repeated
    // number therefore enters Numbers once.
    if (std::find(Listing.Order.begin(), Listing.Order.begin() + I, N) != Listing.Order.begin() + I)
      Listing.Warnings.push_back(std::string(Kind.Order) + " lists " + NumberText(N) +
                                 " more than once");
    else if (!Options.count(N))
      Listing.Warnings.push_back(std::string(Kind.Order) + " lists " + NumberText(N) +
                                 ", which has no " + Name + " variable");
    else
      Numbers.push_back(N);
  }
  // Options the Order leaves out follow in ascending number. An Order of 0003, 0001 with options
  // 0000, 0001 and 0003 gives 0003, 0001, 0000.
  for (const auto &[N, Name] : Options)
    if (!Contains(Numbers, N))
      Numbers.push_back(N);
  if (Listing.BootNext && !Options.count(*Listing.BootNext))
    Listing.Warnings.push_back("BootNext names " + NumberText(*Listing.BootNext) +
                               ", which has no Boot" + NumberText(*Listing.BootNext) +
                               " variable, so firmware boots by BootOrder");

  for (std::uint16_t N : Numbers) {
    BootEntry Entry;
    Entry.Number = N;
    // Asks the Order itself, since Numbers also holds the options that were appended.
    Entry.InOrder = Contains(Listing.Order, N);
    // An empty optional equals no number, so without BootCurrent or BootNext the marks stay false.
    Entry.Current = Listing.BootCurrent == N;
    Entry.Next = Listing.BootNext == N;
    varstore::Variable V;
    // Each number in Numbers was checked against Options or came from it, so at() finds it.
    if (Store.Read(Options.at(N), &V, &Why)) {
      // A decoding failure leaves Option empty and fills Entry.Error; the entry is still listed.
      Entry.Option = DecodeLoadOption(V.Data, &Entry.Error);
    } else if (Why.Errno == ENOENT) {
      // Listed, with nothing behind the name (a symbolic link to nothing):
      // no entry, and none the boot commands would change.
      Listing.Warnings.push_back(Options.at(N).Utf8Name +
                                 ": listed, with nothing to read behind the name (a symbolic link "
                                 "to nothing?), so it is no entry and devpath boot does not "
                                 "change it");
      continue;
    } else {
      Entry.Error = Why.Text;
    }
    Listing.Entries.push_back(std::move(Entry));
  }
  return Listing;
}

} // namespace devpath
