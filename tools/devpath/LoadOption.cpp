// SPDX-License-Identifier: MIT
#include "tools/devpath/LoadOption.h"

#include "tools/devpath/LoadOptionAttributes.h"

#include <nsg/devpath.h>

#include <cstdio>
#include <memory>

namespace devpath {

std::vector<std::string> LoadOptionAttributeNames(std::uint32_t Attributes) {
  std::vector<std::string> Names;
  if (Attributes & LOAD_OPTION_ACTIVE)
    Names.push_back("ACTIVE");
  if (Attributes & LOAD_OPTION_FORCE_RECONNECT)
    Names.push_back("FORCE_RECONNECT");
  if (Attributes & LOAD_OPTION_HIDDEN)
    Names.push_back("HIDDEN");
  std::uint32_t Category = Attributes & LOAD_OPTION_CATEGORY;
  if (Category == 0)
    Names.push_back("CATEGORY_BOOT");
  else if (Category == LOAD_OPTION_CATEGORY_APP)
    Names.push_back("CATEGORY_APP");
  else {
    char Text[32];
    std::snprintf(Text, sizeof(Text), "CATEGORY_0x%04X", static_cast<unsigned>(Category));
    Names.push_back(Text);
  }
  std::uint32_t Unknown = Attributes & ~(LOAD_OPTION_ACTIVE | LOAD_OPTION_FORCE_RECONNECT |
                                         LOAD_OPTION_HIDDEN | LOAD_OPTION_CATEGORY);
  if (Unknown != 0) {
    char Text[32];
    std::snprintf(Text, sizeof(Text), "0x%08X", static_cast<unsigned>(Unknown));
    Names.push_back(Text);
  }
  return Names;
}

std::optional<LoadOption> DecodeLoadOption(const std::vector<std::uint8_t> &Data,
                                           std::string *Error) {
  nsgdp_load_option *Decoded = nullptr;
  nsgdp_error E{};
  if (nsgdp_load_option_decode(Data.data(), Data.size(), &Decoded, &E) != NSGDP_OK) {
    *Error = E.reason;
    return std::nullopt;
  }
  const std::unique_ptr<nsgdp_load_option, void (*)(nsgdp_load_option *)> Keep(
      Decoded, nsgdp_load_option_free);
  LoadOption Option;
  Option.Attributes = Decoded->attributes;
  Option.AttributeNames = LoadOptionAttributeNames(Option.Attributes);
  Option.Description = Decoded->description;
  for (std::size_t I = 0; I < Decoded->path_count; ++I) {
    const nsgdp_path &P = Decoded->paths[I];
    Option.Paths.push_back({P.text, std::vector<std::uint8_t>(P.bytes, P.bytes + P.size)});
    Option.FilePathList.insert(Option.FilePathList.end(), P.bytes, P.bytes + P.size);
  }
  Option.OptionalData.assign(Decoded->optional_data,
                             Decoded->optional_data + Decoded->optional_data_size);
  return Option;
}

} // namespace devpath
