// SPDX-License-Identifier: MIT
#include "tools/devpath/LoadOption.h"

#include <nsg/devpath.h>

#include <cstdio>
#include <memory>

namespace devpath {

// Names come in a fixed order: the flags that are set, then the category, then any leftover bits
// as one hex number. With the UEFI values, 0x00000109 gives ACTIVE, HIDDEN, CATEGORY_APP.
std::vector<std::string> LoadOptionAttributeNames(std::uint32_t Attributes) {
  std::vector<std::string> Names;
  if (Attributes & NSGDP_LOAD_OPTION_ACTIVE)
    Names.push_back("ACTIVE");
  if (Attributes & NSGDP_LOAD_OPTION_FORCE_RECONNECT)
    Names.push_back("FORCE_RECONNECT");
  if (Attributes & NSGDP_LOAD_OPTION_HIDDEN)
    Names.push_back("HIDDEN");
  // The category is a field of several bits, so it is compared as a whole, not tested bit by bit.
  // Exactly one category name results, even when no flag is set; a value without a name, such as
  // 0x0200, shows as CATEGORY_0x0200.
  std::uint32_t Category = Attributes & NSGDP_LOAD_OPTION_CATEGORY;
  if (Category == NSGDP_LOAD_OPTION_CATEGORY_BOOT)
    Names.push_back("CATEGORY_BOOT");
  else if (Category == NSGDP_LOAD_OPTION_CATEGORY_APP)
    Names.push_back("CATEGORY_APP");
  else {
    char Text[32];
    std::snprintf(Text, sizeof(Text), "CATEGORY_0x%04X", static_cast<unsigned>(Category));
    Names.push_back(Text);
  }
  // Clearing every known bit leaves the ones without a name. They are shown so that no set bit
  // goes unmentioned: a lone 0x4 becomes 0x00000004.
  std::uint32_t Unknown =
      Attributes & ~(NSGDP_LOAD_OPTION_ACTIVE | NSGDP_LOAD_OPTION_FORCE_RECONNECT |
                     NSGDP_LOAD_OPTION_HIDDEN | NSGDP_LOAD_OPTION_CATEGORY);
  if (Unknown != 0) {
    char Text[32];
    std::snprintf(Text, sizeof(Text), "0x%08X", static_cast<unsigned>(Unknown));
    Names.push_back(Text);
  }
  return Names;
}

// Lets the library parse the variable, then copies every part into a LoadOption, so the result
// does not depend on the library's memory.
std::optional<LoadOption> DecodeLoadOption(const std::vector<std::uint8_t> &Data,
                                           std::string *Error) {
  nsgdp_load_option *Decoded = nullptr;
  nsgdp_error E{};
  if (nsgdp_load_option_decode(Data.data(), Data.size(), &Decoded, &E) != NSGDP_OK) {
    *Error = E.reason;
    return std::nullopt;
  }
  // Frees the decoded structure on every way out from here, including an exception from one of the
  // copies below.
  const std::unique_ptr<nsgdp_load_option, void (*)(nsgdp_load_option *)> Keep(
      Decoded, nsgdp_load_option_free);
  LoadOption Option;
  Option.Attributes = Decoded->attributes;
  Option.AttributeNames = LoadOptionAttributeNames(Option.Attributes);
  Option.Description = Decoded->description;
  // Taken by length and not up to a terminator, so the units are kept as stored beside the text
  // form.
  Option.DescriptionUnits.assign(Decoded->description_units,
                                 Decoded->description_units + Decoded->description_length);
  for (std::size_t I = 0; I < Decoded->path_count; ++I) {
    const nsgdp_path &P = Decoded->paths[I];
    Option.Paths.push_back({P.text, std::vector<std::uint8_t>(P.bytes, P.bytes + P.size)});
    // Joins the paths' bytes in their stored order: paths of 30 and 20 bytes give a list of 50.
    Option.FilePathList.insert(Option.FilePathList.end(), P.bytes, P.bytes + P.size);
  }
  Option.OptionalData.assign(Decoded->optional_data,
                             Decoded->optional_data + Decoded->optional_data_size);
  return Option;
}

namespace {

// Calls Encode (one of the library's two encoders, its description bound)
// with the paths and optional data, and takes the bytes it made.
template <typename Call>
std::optional<std::vector<std::uint8_t>> Encoded(const DevicePaths &Paths,
                                                 const std::vector<std::uint8_t> &Optional,
                                                 std::string *Error, Call Encode) {
  // The list only points into Paths, with no text attached, so it holds good for the call to
  // Encode and not beyond it.
  std::vector<nsgdp_path> List;
  for (const auto &P : Paths)
    List.push_back({P.data(), P.size(), nullptr});
  void *Data = nullptr;
  std::size_t Size = 0;
  nsgdp_error E{};
  if (Encode(List.data(), List.size(), Optional.data(), Optional.size(), &Data, &Size, &E) !=
      NSGDP_OK) {
    *Error = E.reason;
    return std::nullopt;
  }
  // The library allocated this buffer, so it goes back through nsgdp_free once its bytes are
  // copied into the returned vector.
  const std::unique_ptr<void, void (*)(void *)> Keep(Data, nsgdp_free);
  const auto *B = static_cast<const std::uint8_t *>(Data);
  return std::vector<std::uint8_t>(B, B + Size);
}

} // namespace

// Takes the description as text. Without the NUL check, "ab", a NUL and "cd" would reach the
// library as just "ab"; instead it is refused, naming byte 2.
std::optional<std::vector<std::uint8_t>>
EncodeLoadOption(std::uint32_t Attributes, const std::string &Description, const DevicePaths &Paths,
                 const std::vector<std::uint8_t> &Optional, std::string *Error) {
  // The library reads NUL-terminated text: a NUL inside is refused here.
  if (const std::size_t Nul = Description.find('\0'); Nul != std::string::npos) {
    *Error = "description: NUL character at byte " + std::to_string(Nul);
    return std::nullopt;
  }
  // The lambda binds the attributes and description, and Encoded supplies the seven arguments both
  // encoders share. Their order there must match the library's parameters.
  return Encoded(Paths, Optional, Error, [&](auto... Rest) {
    return nsgdp_load_option_encode(Attributes, Description.c_str(), Rest...);
  });
}

// Takes the description as UTF-16 units with an explicit length, so a NUL unit does not cut it
// short and no check is made here.
std::optional<std::vector<std::uint8_t>> EncodeLoadOption(std::uint32_t Attributes,
                                                          const std::u16string &Description,
                                                          const DevicePaths &Paths,
                                                          const std::vector<std::uint8_t> &Optional,
                                                          std::string *Error) {
  return Encoded(Paths, Optional, Error, [&](auto... Rest) {
    return nsgdp_load_option_encode_units(
        Attributes, reinterpret_cast<const std::uint16_t *>(Description.data()), Description.size(),
        Rest...);
  });
}

} // namespace devpath
