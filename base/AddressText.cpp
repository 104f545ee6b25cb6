// SPDX-License-Identifier: MIT
// Text to IPv6/IPv4 addresses, GUIDs and byte strings. Each result is built in
// a local buffer and copied out only once the whole text has been accepted.
#include "base/AddressText.h"

#include "base/ByteOrder.h"
#include "base/CharClass.h"
#include "base/NumericText.h"

using namespace base_detail;

EFI_STATUS HexTextToBytes(const CHAR16 *String, UINTN Length, UINT8 *Buffer, UINTN MaxBufferSize) {
  if (String == nullptr || Buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  if (Length > StringLengthLimit || (Length & 1) != 0)
    return EFI_INVALID_PARAMETER;
  if (MaxBufferSize < Length / 2)
    return EFI_BUFFER_TOO_SMALL;
  // Stops at the first non-digit, so a NUL ends the scan at the terminator.
  for (UINTN Index = 0; Index < Length; ++Index)
    if (!IsHexDigit(String[Index]))
      return EFI_UNSUPPORTED;
  for (UINTN Index = 0; Index < Length / 2; ++Index)
    Buffer[Index] = static_cast<UINT8>(HexDigitValue(String[2 * Index]) * 16 +
                                       HexDigitValue(String[2 * Index + 1]));
  return EFI_SUCCESS;
}

namespace {

// Digits per group of the 8-4-4-4-12 GUID text; a "-" follows all but the last.
struct GuidGroup {
  UINT8 FirstChar;
  UINT8 Digits;
};
inline constexpr GuidGroup GuidGroups[] = {{0, 8}, {9, 4}, {14, 4}, {19, 4}, {24, 12}};

} // namespace

EFI_STATUS TextToGuid(const CHAR16 *String, EFI_GUID *Guid) {
  if (String == nullptr || Guid == nullptr)
    return EFI_INVALID_PARAMETER;
  UINT8 Bytes[16];
  UINTN Offset = 0;
  for (const GuidGroup &Group : GuidGroups) {
    // The group is validated in full before its separator is looked at, so
    // nothing past a terminator inside the group is read.
    if (HexTextToBytes(String + Group.FirstChar, Group.Digits, Bytes + Offset,
                       sizeof(Bytes) - Offset) != EFI_SUCCESS)
      return EFI_UNSUPPORTED;
    Offset += Group.Digits / 2;
    if (Offset < sizeof(Bytes) && String[Group.FirstChar + Group.Digits] != u'-')
      return EFI_UNSUPPORTED;
  }
  EFI_GUID Result;
  // The text writes Data1, Data2 and Data3 most significant digit first.
  const UINT64 Leading = ReadBigEndian64(Bytes);
  Result.Data1 = static_cast<UINT32>(Leading >> 32);
  Result.Data2 = static_cast<UINT16>(Leading >> 16);
  Result.Data3 = static_cast<UINT16>(Leading);
  for (UINTN Index = 0; Index < 8; ++Index)
    Result.Data4[Index] = Bytes[8 + Index];
  *Guid = Result;
  return EFI_SUCCESS;
}

namespace {

// Reads the decimal number at *Cursor, which is not a blank, and advances
// past it. False when the number exceeds Max (at most 255): that is all an
// overflow could mean too, so the digits after the first excess are not read.
// Leading zeros add nothing and need no loop of their own.
bool ScanBoundedDecimal(const CHAR16 **Cursor, UINT64 Max, UINT64 *Value) {
  const CHAR16 *C = *Cursor;
  UINT64 Accumulated = 0;
  for (;; ++C) {
    UINT32 Digit = static_cast<UINT32>(*C) - u'0';
    if (Digit > 9)
      break;
    Accumulated = Accumulated * 10 + Digit;
    if (Accumulated > Max)
      return false;
  }
  *Cursor = C;
  *Value = Accumulated;
  return true;
}

// Reads the IPv6 group at *Cursor, a hexadecimal digit, as the hexadecimal
// conversion would (zeros, then an "x" after a zero, then digits) and
// advances past it. False when it spans more than four characters. Leading
// zeros are read as digits: they add nothing, and an "x" counts as the prefix
// when everything before it was zero.
bool ScanGroup(const CHAR16 **Cursor, UINT64 *Value) {
  const CHAR16 *Start = *Cursor;
  UINTN Used = 0;
  UINT64 Accumulated = 0;
  bool PrefixAllowed = true;
  for (;; ++Used) {
    UINT8 Digit = HexDigitValue(Start[Used]);
    if (Digit == NotHexDigit) {
      if (PrefixAllowed && Accumulated == 0 && Used != 0 &&
          (Start[Used] == u'x' || Start[Used] == u'X')) {
        PrefixAllowed = false;
        continue;
      }
      break;
    }
    if (Used >= 4)
      return false; // a fifth character
    Accumulated = Accumulated * 16 + Digit;
  }
  if (Used > 4)
    return false; // the prefix was the fifth character
  *Cursor = Start + Used;
  *Value = Accumulated;
  return true;
}

} // namespace

EFI_STATUS TextToIpv4Address(const CHAR16 *String, EFI_IPv4_ADDRESS *Address) {
  return TextToIpv4Address(String, Address, nullptr);
}

EFI_STATUS TextToIpv4Address(const CHAR16 *String, EFI_IPv4_ADDRESS *Address, const CHAR16 **End) {
  if (String == nullptr || Address == nullptr)
    return EFI_INVALID_PARAMETER;
  // The first number starts at the first character, so a text over the limit
  // is refused there; within the limit every number is read without
  // measuring the rest of the text again.
  if (WideStrLenBounded(String, StringLengthLimit + 1) > StringLengthLimit)
    return EFI_UNSUPPORTED;
  return base_detail::ScanIpv4Address(String, Address, End);
}

EFI_STATUS base_detail::ScanIpv4Address(const CHAR16 *String, EFI_IPv4_ADDRESS *Address,
                                        const CHAR16 **End) {
  UINT8 Octets[4];
  UINTN Count = 0;
  const CHAR16 *Cursor = String;
  while (IsDecimalDigit(*Cursor)) {
    // After four octets the number is a prefix length: checked, then
    // discarded.
    UINT64 Value = 0;
    if (!ScanBoundedDecimal(&Cursor, Count == 4 ? 32 : 255, &Value))
      return EFI_UNSUPPORTED;
    if (Count < 4) {
      Octets[Count++] = static_cast<UINT8>(Value);
      if (Count < 4) {
        if (*Cursor != u'.')
          return EFI_UNSUPPORTED;
        ++Cursor;
        continue;
      }
    }
    if (*Cursor != u'/')
      break;
    ++Cursor;
  }
  if (Count < 4)
    return EFI_UNSUPPORTED;
  for (UINTN Index = 0; Index < 4; ++Index)
    Address->Addr[Index] = Octets[Index];
  if (End != nullptr)
    *End = Cursor;
  return EFI_SUCCESS;
}

namespace {

// Number readers for the IPv6 text. A text within the limit is measured once
// up front; a longer one goes through the public converters, which measure
// (and may refuse) what remains of it at each number.
struct Ipv6Numbers {
  bool Measured;

  // A group of at most four characters at *Cursor, a hexadecimal digit.
  bool Group(const CHAR16 **Cursor, UINT64 *Value) const {
    if (Measured)
      return ScanGroup(Cursor, Value);
    CHAR16 *End = nullptr;
    UINTN Data = 0;
    if (EFI_ERROR(HexTextToUintn(*Cursor, &End, &Data)) || End - *Cursor > 4)
      return false;
    *Cursor = End;
    *Value = Data;
    return true;
  }

  // A prefix length of at least one digit and at most 128 at *Cursor, a
  // hexadecimal digit; *Cursor moves past its digits.
  bool Prefix(const CHAR16 **Cursor) const {
    if (!IsDecimalDigit(**Cursor))
      return false;
    UINT64 Value = 0;
    if (Measured)
      return ScanBoundedDecimal(Cursor, 128, &Value);
    CHAR16 *End = nullptr;
    UINTN Data = 0;
    if (EFI_ERROR(DecimalTextToUintn(*Cursor, &End, &Data)) || Data > 128)
      return false;
    *Cursor = End;
    return true;
  }
};

} // namespace

EFI_STATUS TextToIpv6Address(const CHAR16 *String, EFI_IPv6_ADDRESS *Address) {
  return TextToIpv6Address(String, Address, nullptr);
}

namespace {

// The common text of eight groups of one to four hexadecimal digits, all
// separated by one ":", read without ConvertIpv6's cases: true, with
// *Address and *End set as ConvertIpv6 sets them, when the text is exactly
// that up to a character that ends the address. False for anything else
// (a "::", an "x" after a group's digits, a fifth digit, a "/" after the
// last group, fewer groups), which ConvertIpv6 then reads from the start.
bool ScanEightGroups(const CHAR16 *String, EFI_IPv6_ADDRESS *Address, const CHAR16 **End) {
  EFI_IPv6_ADDRESS Groups;
  const CHAR16 *Cursor = String;
  for (UINTN Group = 0; Group < 8; ++Group) {
    UINT32 Value = 0;
    UINTN Used = 0;
    // At most four digits, a loop the compiler can unroll; a fifth is no
    // group of this form.
    for (; Used < 4; ++Used) {
      const UINT8 Digit = HexDigitValue(Cursor[Used]);
      if (Digit == NotHexDigit)
        break;
      Value = Value * 16 + Digit;
    }
    const CHAR16 After = Cursor[Used];
    if (Used == 0 || IsHexDigit(After) || After == u'x' || After == u'X')
      return false;
    Groups.Addr[2 * Group] = static_cast<UINT8>(Value >> 8);
    Groups.Addr[2 * Group + 1] = static_cast<UINT8>(Value);
    Cursor += Used;
    if (Group < 7) {
      if (After != u':')
        return false;
      ++Cursor;
    } else if (After == u'/') {
      return false;
    }
  }
  *Address = Groups;
  if (End != nullptr)
    *End = Cursor;
  return true;
}

EFI_STATUS ConvertIpv6(const CHAR16 *String, EFI_IPv6_ADDRESS *Address, const CHAR16 **End,
                       const Ipv6Numbers Numbers) {
  if (Numbers.Measured && ScanEightGroups(String, Address, End))
    return EFI_SUCCESS;
  EFI_IPv6_ADDRESS Groups;
  UINTN Filled = 0;      // bytes of Groups written, two per group
  UINTN Compressed = 16; // Filled at the "::", or 16 when there is none
  bool PrefixExpected = false;
  const CHAR16 *Cursor = String;
  for (;;) {
    bool AtSeparator = false;
    if (!IsHexDigit(*Cursor)) {
      // Only a "::" may stand where a group is expected.
      if (*Cursor != u':' || PrefixExpected || Compressed < 16 || Filled == 16)
        return EFI_UNSUPPORTED;
      ++Cursor;
      Compressed = Filled;
      if (Filled == 0) {
        if (*Cursor != u':')
          return EFI_UNSUPPORTED;
        ++Cursor;
      }
      if (!IsHexDigit(*Cursor)) {
        if (*Cursor != u'/')
          break;
        AtSeparator = true; // "::/prefix", the "::" right before the "/"
      }
    }
    if (!AtSeparator) {
      if (PrefixExpected) {
        if (!Numbers.Prefix(&Cursor))
          return EFI_UNSUPPORTED;
        break; // whatever follows the prefix is ignored
      }
      UINT64 Value = 0;
      if (!Numbers.Group(&Cursor, &Value))
        return EFI_UNSUPPORTED;
      WriteBigEndian16(Groups.Addr + Filled, static_cast<UINT16>(Value));
      Filled += 2;
    }
    if (*Cursor == u'/') {
      PrefixExpected = true;
      ++Cursor;
    } else if (*Cursor == u':' && Filled < 16) {
      ++Cursor;
    } else {
      break;
    }
  }
  if (Filled == 16 ? Compressed < 16 : Compressed == 16)
    return EFI_UNSUPPORTED;
  if (End != nullptr)
    *End = Cursor;
  if (Filled == 16) {
    *Address = Groups;
    return EFI_SUCCESS;
  }
  // Groups before the "::", the zero run it stands for, then the groups after
  // it, which end at byte 15.
  EFI_IPv6_ADDRESS Result = {};
  UINTN Zeros = 16 - Filled;
  for (UINTN Index = 0; Index < Compressed; ++Index)
    Result.Addr[Index] = Groups.Addr[Index];
  for (UINTN Index = Compressed; Index < Filled; ++Index)
    Result.Addr[Zeros + Index] = Groups.Addr[Index];
  *Address = Result;
  return EFI_SUCCESS;
}

} // namespace

EFI_STATUS TextToIpv6Address(const CHAR16 *String, EFI_IPv6_ADDRESS *Address, const CHAR16 **End) {
  if (String == nullptr || Address == nullptr)
    return EFI_INVALID_PARAMETER;
  return ConvertIpv6(String, Address, End,
                     {WideStrLenBounded(String, StringLengthLimit + 1) <= StringLengthLimit});
}

EFI_STATUS base_detail::ScanIpv6Address(const CHAR16 *String, EFI_IPv6_ADDRESS *Address,
                                        const CHAR16 **End) {
  return ConvertIpv6(String, Address, End, {true});
}
