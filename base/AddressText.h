// SPDX-License-Identifier: MIT
// CHAR16 text to IPv6/IPv4 addresses, GUIDs and byte strings. Each converter
// validates everything it consumes before writing, leaves its output untouched
// on failure and never reads past the terminator. Characters after what a
// converter consumes are ignored; a "/prefix" is checked and discarded.
#pragma once

#include "platform/EfiTypes.h"

// Up to eight hex groups separated by ":", at most one "::", optional
// "/prefix" (0..128). EFI_INVALID_PARAMETER for NULL, else EFI_UNSUPPORTED
// for malformed text.
EFI_STATUS TextToIpv6Address(const CHAR16 *String, EFI_IPv6_ADDRESS *Address);

// The same conversion, also telling where the text it accepted ends: on
// EFI_SUCCESS *End is the first character not consumed (a strict reader
// checks that it is the terminator); on failure *End is not written.
EFI_STATUS TextToIpv6Address(const CHAR16 *String, EFI_IPv6_ADDRESS *Address, const CHAR16 **End);

// Four decimal octets separated by ".", optional "/prefix" (0..32).
// EFI_INVALID_PARAMETER for NULL, else EFI_UNSUPPORTED for malformed text.
EFI_STATUS TextToIpv4Address(const CHAR16 *String, EFI_IPv4_ADDRESS *Address);
EFI_STATUS TextToIpv4Address(const CHAR16 *String, EFI_IPv4_ADDRESS *Address, const CHAR16 **End);

namespace base_detail {
// The two conversions with End for a text the caller knows to be within
// StringLengthLimit (a device path walker bounds every node text): the
// same results, without measuring the text first.
EFI_STATUS ScanIpv6Address(const CHAR16 *String, EFI_IPv6_ADDRESS *Address, const CHAR16 **End);
EFI_STATUS ScanIpv4Address(const CHAR16 *String, EFI_IPv4_ADDRESS *Address, const CHAR16 **End);
} // namespace base_detail

// 8-4-4-4-12 hex digits without braces. EFI_INVALID_PARAMETER for NULL, else
// EFI_UNSUPPORTED for malformed text.
EFI_STATUS TextToGuid(const CHAR16 *String, EFI_GUID *Guid);

// Converts the first Length hex digits of String into Length / 2 bytes at
// Buffer, high nibble first. EFI_INVALID_PARAMETER for NULL, an odd Length or
// one above StringLengthLimit; EFI_BUFFER_TOO_SMALL when MaxBufferSize is
// below Length / 2; EFI_UNSUPPORTED when any of the characters (a NUL
// included) is not a hex digit. Nothing is written unless EFI_SUCCESS.
EFI_STATUS HexTextToBytes(const CHAR16 *String, UINTN Length, UINT8 *Buffer, UINTN MaxBufferSize);
