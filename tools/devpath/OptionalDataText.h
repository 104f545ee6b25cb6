// SPDX-License-Identifier: MIT
// A load option's optional data as a listing shows it: text when it is a
// UCS-2 string or printable ASCII, else hex together with the strings found
// in it (Windows Boot Manager's "WINDOWS" header and UCS-2 BCDOBJECT={...}).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devpath {

struct OptionalDataView {
  enum class Encoding { None, Ucs2, Ascii, Binary } Is = Encoding::None;
  std::string Text;                 // UTF-8, Ucs2 and Ascii only (one terminating NUL left out)
  std::vector<std::string> Strings; // Binary only: runs of 4 or more printable ASCII characters,
                                    // stored as bytes or as UCS-2
};

OptionalDataView ViewOptionalData(const std::vector<std::uint8_t> &Data);

const char *EncodingName(OptionalDataView::Encoding Is); // "none", "ucs2", "ascii", "binary"

} // namespace devpath
