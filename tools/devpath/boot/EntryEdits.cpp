// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/EntryEdits.h"

#include "base/ByteOrder.h"

namespace devpath {

namespace {

// EFI_LOAD_OPTION: Attributes (4), FilePathListLength (2), the description
// (UCS-2 ending in a NUL unit), the FilePathList, the optional data.
constexpr std::size_t FixedPart = 6;

// Offsets from the start of the option. The FilePathList lies between the two, and the optional
// data runs from PathsEnd to the end of the bytes.
struct Parts {
  std::size_t DescriptionEnd; // after the NUL unit
  std::size_t PathsEnd;
};

// Checks the layout before either edit copies by offset, so the iterators built from the result
// stay inside Option.
std::optional<Parts> Split(const OptionBytes &Option, std::string *Error) {
  if (Option.size() < FixedPart) {
    *Error = "not a load option: " + std::to_string(Option.size()) + " bytes";
    return std::nullopt;
  }
  std::size_t At = FixedPart;
  // Goes by whole units, since the high byte of an ASCII character is zero too. For the
  // description "A" the NUL unit is found at 8 and DescriptionEnd is 10.
  while (At + 1 < Option.size() && ReadUnaligned16(&Option[At]) != 0)
    At += 2;
  if (At + 1 >= Option.size()) {
    *Error = "not a load option: the description has no NUL";
    return std::nullopt;
  }
  const std::size_t DescriptionEnd = At + 2;
  const std::size_t Paths = ReadUnaligned16(&Option[4]);
  // The subtraction cannot wrap: the check above leaves room for both bytes of the NUL, so
  // DescriptionEnd is at most the size.
  if (Paths > Option.size() - DescriptionEnd) {
    *Error = "not a load option: FilePathListLength runs past its end";
    return std::nullopt;
  }
  return Parts{DescriptionEnd, DescriptionEnd + Paths};
}

} // namespace

std::optional<OptionBytes> WithDescription(const OptionBytes &Option,
                                           const std::u16string &Description, std::string *Error) {
  const auto P = Split(Option, Error);
  if (!P)
    return std::nullopt;
  // FilePathListLength is copied with the fixed part and stays right, because the list itself is
  // carried over unchanged.
  OptionBytes Out(Option.begin(), Option.begin() + FixedPart);
  for (char16_t C : Description) {
    Out.push_back(static_cast<std::uint8_t>(C));
    Out.push_back(static_cast<std::uint8_t>(C >> 8));
  }
  Out.push_back(0);
  Out.push_back(0);
  Out.insert(Out.end(), Option.begin() + static_cast<std::ptrdiff_t>(P->DescriptionEnd),
             Option.end());
  return Out;
}

std::optional<OptionBytes> WithOptionalData(const OptionBytes &Option, const OptionBytes &Data,
                                            std::string *Error) {
  const auto P = Split(Option, Error);
  if (!P)
    return std::nullopt;
  // No length needs updating: the optional data is whatever follows the FilePathList.
  OptionBytes Out(Option.begin(), Option.begin() + static_cast<std::ptrdiff_t>(P->PathsEnd));
  Out.insert(Out.end(), Data.begin(), Data.end());
  return Out;
}

std::vector<Duplicate>
FindDuplicates(const std::vector<std::pair<std::uint16_t, OptionBytes>> &Entries) {
  std::vector<Duplicate> Found;
  for (std::size_t I = 0; I < Entries.size(); ++I)
    for (std::size_t J = 0; J < I; ++J) {
      bool Removed = false;
      // Matters when a number is listed twice. With equal bytes under 1, 2, 1, entry 2 repeats 1;
      // without this check the second 1 would then repeat 2, and both would be reported as
      // duplicates.
      for (const Duplicate &D : Found)
        Removed = Removed || D.Number == Entries[J].first;
      if (!Removed && Entries[J].second == Entries[I].second &&
          Entries[J].first != Entries[I].first) {
        Found.push_back({Entries[I].first, Entries[J].first});
        break;
      }
    }
  return Found;
}

} // namespace devpath
