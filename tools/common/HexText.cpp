// SPDX-License-Identifier: MIT
#include "tools/common/HexText.h"

namespace tool {

namespace {

// Converts between hex text and bytes: ParseHex pairs up the values DigitValue gives and skips
// what IsSpace accepts, and ToHex writes each byte as two digits.
int DigitValue(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  return -1;
}

bool IsSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v';
}

} // namespace

std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view Text, std::string *Error) {
  std::vector<std::uint8_t> Bytes;
  Bytes.reserve(Text.size() / 2);
  // The first digit of a byte, held until its second arrives; -1 when none is waiting. For "1 F"
  // it stays 1 across the space, then 1 << 4 | 15 gives 31.
  int High = -1;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (IsSpace(Text[I]))
      continue;
    const int V = DigitValue(Text[I]);
    if (V < 0) {
      *Error = "not a hex digit at character " + std::to_string(I + 1);
      return std::nullopt;
    }
    if (High < 0) {
      High = V;
    } else {
      Bytes.push_back(static_cast<std::uint8_t>(High << 4 | V));
      High = -1;
    }
  }
  // Empty or blank text never sets High, so it gives an empty vector and no error.
  if (High >= 0) {
    *Error = "odd number of hex digits";
    return std::nullopt;
  }
  return Bytes;
}

std::string ToHex(const std::uint8_t *Bytes, std::size_t Count) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Count * 2);
  for (std::size_t I = 0; I < Count; ++I) {
    Out += Digits[Bytes[I] >> 4];
    Out += Digits[Bytes[I] & 15];
  }
  return Out;
}

std::string ToHex(const std::vector<std::uint8_t> &Bytes) {
  return ToHex(Bytes.data(), Bytes.size());
}

} // namespace tool
