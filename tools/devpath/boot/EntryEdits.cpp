// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/EntryEdits.h"

#include "tools/devpath/LoadOption.h"

namespace devpath {

namespace {

// Option decoded by the library, Change applied to its fields, encoded
// again with the description unit for unit: the attributes, the paths (each
// up to its end node) and the other field come back as stored. An option the
// decoder refuses is refused with its reason.
template <typename Edit>
std::optional<OptionBytes> Edited(const OptionBytes &Option, std::string *Error, Edit Change) {
  auto Fields = DecodeLoadOption(Option, Error);
  if (!Fields)
    return std::nullopt;
  Change(&*Fields);
  DevicePaths Paths;
  for (const DecodedPath &P : Fields->Paths)
    Paths.push_back(P.Bytes);
  return EncodeLoadOption(Fields->Attributes, Fields->DescriptionUnits, Paths, Fields->OptionalData,
                          Error);
}

} // namespace

std::optional<OptionBytes> WithDescription(const OptionBytes &Option,
                                           const std::u16string &Description, std::string *Error) {
  return Edited(Option, Error, [&](LoadOption *Fields) { Fields->DescriptionUnits = Description; });
}

std::optional<OptionBytes> WithOptionalData(const OptionBytes &Option, const OptionBytes &Data,
                                            std::string *Error) {
  return Edited(Option, Error, [&](LoadOption *Fields) { Fields->OptionalData = Data; });
}

std::vector<Duplicate>
FindDuplicates(const std::vector<std::pair<std::uint16_t, OptionBytes>> &Entries) {
  std::vector<Duplicate> Found;
  for (std::size_t I = 0; I < Entries.size(); ++I)
    for (std::size_t J = 0; J < I; ++J) {
      bool Removed = false;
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
