// SPDX-License-Identifier: MIT
// The printf-like format engine: one pass over a CHAR16 or ASCII format,
// writing CHAR16 or ASCII output or only counting it, with the GUID ("%g"),
// time ("%t") and status ("%r") conversions.
#pragma once

#include "platform/EfiTypes.h"
#include "print/StatusText.h"

// Flag bits. The caller passes FMT_WIDE_OUTPUT, FMT_WIDE_FORMAT and
// FMT_MEASURE_ONLY (FMT_CALLER_MASK); the others are the engine's own state
// for the directive in hand and have no effect when a caller sets them.
inline constexpr UINTN FMT_ALIGN_LEFT = 0x0001;
inline constexpr UINTN FMT_SIGN_PLUS = 0x0002;
inline constexpr UINTN FMT_SIGN_SPACE = 0x0004;
inline constexpr UINTN FMT_GROUP_THOUSANDS = 0x0008;
inline constexpr UINTN FMT_ARG_64BIT = 0x0010;
inline constexpr UINTN FMT_PAD_ZEROS = 0x0020;
inline constexpr UINTN FMT_WIDE_OUTPUT = 0x0040;
inline constexpr UINTN FMT_HEX_RADIX = 0x0080;
inline constexpr UINTN FMT_WIDE_FORMAT = 0x0100;
inline constexpr UINTN FMT_WIDTH_SET = 0x0200;
inline constexpr UINTN FMT_WIDE_ITEM = 0x0400;
inline constexpr UINTN FMT_PRECISION_SET = 0x0800;
inline constexpr UINTN FMT_NUMERIC_ITEM = 0x1000;
inline constexpr UINTN FMT_MEASURE_ONLY = 0x2000;
inline constexpr UINTN FMT_UNSIGNED_ARG = 0x4000;
inline constexpr UINTN FMT_CALLER_MASK = FMT_WIDE_OUTPUT | FMT_WIDE_FORMAT | FMT_MEASURE_ONLY;
static_assert(FMT_CALLER_MASK == 0x2140, "the caller's three flag bits");

// The arguments of one call: one 64-bit slot per argument, in order. A
// directive that finds no slot left takes 0; nothing past Count is read, and
// the engine never writes the slots, so one list serves a count pass and a
// write pass alike. Slots may be NULL when Count is 0.
struct FormatArgList {
  const UINT64 *Slots;
  UINTN Count;
};

// Formats Format with the arguments in ArgList (may be NULL: no arguments).
// Write mode: at most BufferSize - 1 characters and a terminator go to
// Buffer; the result is the number written before the terminator. With
// FMT_MEASURE_ONLY nothing is written and the result is the length of the
// whole output (all ones if it would not fit in a UINTN). A NULL format, a
// NULL buffer or a size of 0 in write mode, a size above StringLengthLimit or
// a format longer than StringLengthLimit give 0 and write nothing.
UINTN FormatToBuffer(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                     const FormatArgList *ArgList);

// FormatToBuffer in write mode for a caller that has settled the entry
// checks itself: Format is not NULL and no longer than StringLengthLimit
// characters (a count-only FormatToBuffer of it returned a non-zero length,
// or it is a short constant), Buffer is not NULL and BufferSize is from 1 to
// StringLengthLimit. Writes and returns what FormatToBuffer would; Flags
// selects the widths only (FMT_MEASURE_ONLY is ignored).
UINTN FormatToCheckedBuffer(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                            const FormatArgList *ArgList);

// Writes FillValue RepeatCount times at Cursor in units of UnitSize bytes (1:
// the low byte; 2: low byte, then high byte), stopping before any unit that
// would reach Limit. Returns the position after the last unit written.
VOID *FillChars(VOID *Cursor, const VOID *Limit, INTN RepeatCount, UINT16 FillValue,
                UINTN UnitSize);

namespace format_detail {

// The one digit table: every hexadecimal digit the engine prints is upper
// case, "x" included.
inline constexpr CHAR8 DigitTable[] = "0123456789ABCDEF";

template <typename T>
struct PointerTest {
  static constexpr bool Value = false;
};
template <typename T>
struct PointerTest<T *> {
  static constexpr bool Value = true;
};

template <typename T>
struct IntegerTest {
  static constexpr bool Value = false;
};
#define NSG_FORMAT_INTEGER(T)                                                                      \
  template <>                                                                                      \
  struct IntegerTest<T> {                                                                          \
    static constexpr bool Value = true;                                                            \
  };
NSG_FORMAT_INTEGER(bool)
NSG_FORMAT_INTEGER(char)
NSG_FORMAT_INTEGER(signed char)
NSG_FORMAT_INTEGER(unsigned char)
NSG_FORMAT_INTEGER(char8_t)
NSG_FORMAT_INTEGER(char16_t)
NSG_FORMAT_INTEGER(char32_t)
NSG_FORMAT_INTEGER(wchar_t)
NSG_FORMAT_INTEGER(short)
NSG_FORMAT_INTEGER(unsigned short)
NSG_FORMAT_INTEGER(int)
NSG_FORMAT_INTEGER(unsigned int)
NSG_FORMAT_INTEGER(long)
NSG_FORMAT_INTEGER(unsigned long)
NSG_FORMAT_INTEGER(long long)
NSG_FORMAT_INTEGER(unsigned long long)
#undef NSG_FORMAT_INTEGER

} // namespace format_detail

// One typed argument as its slot: integers (and enums) sign- or zero-extended
// by their own type, pointers as their address, nullptr as 0.
template <typename T>
constexpr UINT64 FormatSlot(T Value) {
  if constexpr (format_detail::PointerTest<T>::Value) {
    return reinterpret_cast<UINT64>(Value);
  } else if constexpr (__is_same(T, decltype(nullptr))) {
    return 0;
  } else if constexpr (__is_enum(T)) {
    return FormatSlot(static_cast<__underlying_type(T)>(Value));
  } else {
    static_assert(format_detail::IntegerTest<T>::Value,
                  "format arguments are integers, enums or pointers");
    if constexpr (static_cast<T>(-1) < static_cast<T>(0)) {
      return static_cast<UINT64>(static_cast<INT64>(Value));
    } else {
      return static_cast<UINT64>(Value);
    }
  }
}

// FormatToBuffer on the arguments given here.
template <typename... Args>
UINTN FormatVariadic(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                     Args... args) {
  const UINT64 Slots[sizeof...(Args) > 0 ? sizeof...(Args) : 1] = {FormatSlot(args)...};
  const FormatArgList List = {Slots, sizeof...(Args)};
  return FormatToBuffer(Buffer, BufferSize, Flags, Format, &List);
}

// CHAR16 format into a CHAR16 buffer of BufferSizeInBytes bytes (an odd last
// byte is not used).
template <typename... Args>
UINTN FormatToWideBuffer(CHAR16 *Buffer, UINTN BufferSizeInBytes, const CHAR16 *Format,
                         Args... args) {
  return FormatVariadic(Buffer, BufferSizeInBytes / 2, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, Format,
                        args...);
}
