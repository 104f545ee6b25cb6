// Text forms gate-run accepts and prints: variable keys, hex bytes, GUIDs and
// variable names.
#include "gate/GateGuids.h"
#include "tools/gate-run/VariableStore.h"

#include <cstdio>

namespace gaterun {
namespace {

// Returns -1 for a character that is no hex digit, so callers must test the sign before they shift
// or combine the result.
int HexValue(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  return -1;
}

// Reads Digits characters from At without a bounds check, so the caller must have checked the
// length first, as ParseGuid() does. Whole is used only for the error text.
std::uint64_t HexField(const std::string &Text, std::size_t At, std::size_t Digits,
                       const std::string &Whole) {
  std::uint64_t V = 0;
  for (std::size_t I = 0; I < Digits; ++I) {
    const int D = HexValue(Text[At + I]);
    if (D < 0)
      throw InputError("bad GUID \"" + Whole + "\": expected 8-4-4-4-12 hex digits");
    // Each digit shifts the earlier ones up by four bits: "1F" goes from 1 to 1 << 4 | 15 = 31.
    // The longest field read here is 8 digits, well inside 64 bits.
    V = V << 4 | static_cast<unsigned>(D);
  }
  return V;
}

} // namespace

// Empty text gives an empty vector, not an error. A space is refused like any other non-digit.
std::vector<std::uint8_t> ParseHex(const std::string &Text) {
  // The even length is also what keeps Text[I + 1] in range in the loop.
  if (Text.size() % 2 != 0)
    throw InputError("bad hex \"" + Text + "\": an odd number of digits");
  std::vector<std::uint8_t> Bytes;
  for (std::size_t I = 0; I < Text.size(); I += 2) {
    const int High = HexValue(Text[I]);
    const int Low = HexValue(Text[I + 1]);
    if (High < 0 || Low < 0)
      throw InputError("bad hex \"" + Text + "\": \"" + Text.substr(I, 2) + "\" is not a byte");
    Bytes.push_back(static_cast<std::uint8_t>(High << 4 | Low));
  }
  return Bytes;
}

EFI_GUID ParseGuid(const std::string &Text) {
  // With the length and the four dashes fixed, the digit groups start at 0, 9, 14, 19 and 24, the
  // offsets used below.
  if (Text.size() != 36 || Text[8] != '-' || Text[13] != '-' || Text[18] != '-' || Text[23] != '-')
    throw InputError("bad GUID \"" + Text + "\": expected 8-4-4-4-12 hex digits");
  EFI_GUID G{};
  G.Data1 = static_cast<UINT32>(HexField(Text, 0, 8, Text));
  G.Data2 = static_cast<UINT16>(HexField(Text, 9, 4, Text));
  G.Data3 = static_cast<UINT16>(HexField(Text, 14, 4, Text));
  G.Data4[0] = static_cast<UINT8>(HexField(Text, 19, 2, Text));
  G.Data4[1] = static_cast<UINT8>(HexField(Text, 21, 2, Text));
  // The last 12 digits are six bytes at offsets 24, 26 and so on to 34, stored after the two bytes
  // of the fourth group.
  for (int I = 0; I < 6; ++I)
    G.Data4[2 + I] = static_cast<UINT8>(HexField(Text, 24 + 2 * I, 2, Text));
  return G;
}

std::string GuidText(const EFI_GUID &G) {
  // The text takes 36 characters and a terminator. It has the form ParseGuid() accepts.
  char Text[40];
  std::snprintf(Text, sizeof(Text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", G.Data1,
                G.Data2, G.Data3, G.Data4[0], G.Data4[1], G.Data4[2], G.Data4[3], G.Data4[4],
                G.Data4[5], G.Data4[6], G.Data4[7]);
  return Text;
}

std::u16string Utf8ToUcs2(const std::string &Text) {
  std::u16string Out;
  for (std::size_t I = 0; I < Text.size();) {
    const auto B = static_cast<unsigned char>(Text[I]);
    // A lead byte of four-byte UTF-8, or a stray continuation byte, gets length 0 and is refused:
    // its character would not fit one 16-bit unit.
    unsigned Length = B < 0x80 ? 1 : (B & 0xE0) == 0xC0 ? 2 : (B & 0xF0) == 0xE0 ? 3 : 0;
    // The length test must come before the inner loop, which reads up to Text[I + Length - 1].
    if (Length == 0 || I + Length > Text.size())
      throw InputError("variable name \"" + Text + "\" is not UTF-8 within UCS-2");
    // The mask drops the length bits of the lead byte. For C3 A9, C starts as 3 and becomes 3 << 6
    // | 0x29 = 0xE9.
    char32_t C = Length == 1 ? B : Length == 2 ? (B & 0x1F) : (B & 0x0F);
    for (unsigned K = 1; K < Length; ++K) {
      const auto N = static_cast<unsigned char>(Text[I + K]);
      if ((N & 0xC0) != 0x80)
        throw InputError("variable name \"" + Text + "\" is not UTF-8 within UCS-2");
      C = C << 6 | (N & 0x3F);
    }
    // Three bytes carry at most 16 bits, so the cast below loses nothing. Zero and the surrogate
    // range are the values refused here.
    if (C == 0 || (C >= 0xD800 && C <= 0xDFFF))
      throw InputError("variable name \"" + Text + "\" holds a character UCS-2 cannot carry");
    Out.push_back(static_cast<char16_t>(C));
    I += Length;
  }
  return Out;
}

// Encodes each 16-bit unit by itself in one to three bytes: 0xE9 gives C3 A9, and 0x20AC gives E2
// 82 AC.
std::string Ucs2ToUtf8(const std::u16string &Text) {
  std::string Out;
  for (char16_t C : Text) {
    if (C < 0x80) {
      Out.push_back(static_cast<char>(C));
    } else if (C < 0x800) {
      Out.push_back(static_cast<char>(0xC0 | C >> 6));
      Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
    } else {
      Out.push_back(static_cast<char>(0xE0 | C >> 12));
      Out.push_back(static_cast<char>(0x80 | (C >> 6 & 0x3F)));
      Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
    }
  }
  return Out;
}

VariableKey ParseKey(const std::string &Text) {
  VariableKey Key;
  // The last colon splits the text, so a name may itself hold colons if a GUID follows: "A:B:GUID"
  // names "A:B".
  const std::size_t Colon = Text.rfind(':');
  const std::string Name = Colon == std::string::npos ? Text : Text.substr(0, Colon);
  if (Name.empty())
    throw InputError("empty variable name in \"" + Text + "\"");
  Key.Name = Utf8ToUcs2(Name);
  // A GUID that is given wins, even for the three names known below. A colon with nothing after it
  // fails in ParseGuid().
  if (Colon != std::string::npos) {
    Key.Guid = ParseGuid(Text.substr(Colon + 1));
  } else if (Name == "SecureBoot") {
    Key.Guid = EfiGlobalVariableGuid;
  } else if (Name == "Setup") {
    Key.Guid = SetupVariableGuid;
  } else if (Name == "NetworkStackVar") {
    Key.Guid = NetworkStackVarGuid;
  } else {
    throw InputError("variable \"" + Name + "\" has no known vendor GUID: write it as NAME:GUID");
  }
  return Key;
}

} // namespace gaterun
