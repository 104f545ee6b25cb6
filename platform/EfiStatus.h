// SPDX-License-Identifier: MIT
// EFI_STATUS and the one list of status values: each value's UEFI name and
// the text "%r" prints for it. The named constants, the format engine's
// status texts and the simulator's status names all come from this list.
#pragma once

#include "platform/EfiBaseTypes.h"

typedef UINTN EFI_STATUS;

inline constexpr EFI_STATUS EFI_ERROR_BIT = 0x8000000000000000ULL;

constexpr EFI_STATUS EfiErrorCode(UINTN Code) {
  return EFI_ERROR_BIT | Code;
}
constexpr bool EFI_ERROR(EFI_STATUS Status) {
  return (Status & EFI_ERROR_BIT) != 0;
}

// Name is null for the reserved codes the UEFI standard leaves unnamed; Text
// is null for the values "%r" prints in hexadecimal. The rows with a text are,
// in order, the %r table: success and the warnings from 1, then the errors
// from code 1.
struct EfiStatusRecord {
  EFI_STATUS Status;
  const CHAR8 *Name;
  const CHAR8 *Text;
};

inline constexpr EfiStatusRecord EfiStatusList[] = {
    {0, "EFI_SUCCESS", "Success"},
    {1, "EFI_WARN_UNKNOWN_GLYPH", "Warning Unknown Glyph"},
    {2, "EFI_WARN_DELETE_FAILURE", "Warning Delete Failure"},
    {3, "EFI_WARN_WRITE_FAILURE", "Warning Write Failure"},
    {4, "EFI_WARN_BUFFER_TOO_SMALL", "Warning Buffer Too Small"},
    {5, "EFI_WARN_STALE_DATA", "Warning Stale Data"},
    {6, "EFI_WARN_FILE_SYSTEM", nullptr},
    {7, "EFI_WARN_RESET_REQUIRED", nullptr},
    {EfiErrorCode(1), "EFI_LOAD_ERROR", "Load Error"},
    {EfiErrorCode(2), "EFI_INVALID_PARAMETER", "Invalid Parameter"},
    {EfiErrorCode(3), "EFI_UNSUPPORTED", "Unsupported"},
    {EfiErrorCode(4), "EFI_BAD_BUFFER_SIZE", "Bad Buffer Size"},
    {EfiErrorCode(5), "EFI_BUFFER_TOO_SMALL", "Buffer Too Small"},
    {EfiErrorCode(6), "EFI_NOT_READY", "Not Ready"},
    {EfiErrorCode(7), "EFI_DEVICE_ERROR", "Device Error"},
    {EfiErrorCode(8), "EFI_WRITE_PROTECTED", "Write Protected"},
    {EfiErrorCode(9), "EFI_OUT_OF_RESOURCES", "Out of Resources"},
    {EfiErrorCode(10), "EFI_VOLUME_CORRUPTED", "Volume Corrupt"},
    {EfiErrorCode(11), "EFI_VOLUME_FULL", "Volume Full"},
    {EfiErrorCode(12), "EFI_NO_MEDIA", "No Media"},
    {EfiErrorCode(13), "EFI_MEDIA_CHANGED", "Media changed"},
    {EfiErrorCode(14), "EFI_NOT_FOUND", "Not Found"},
    {EfiErrorCode(15), "EFI_ACCESS_DENIED", "Access Denied"},
    {EfiErrorCode(16), "EFI_NO_RESPONSE", "No Response"},
    {EfiErrorCode(17), "EFI_NO_MAPPING", "No mapping"},
    {EfiErrorCode(18), "EFI_TIMEOUT", "Time out"},
    {EfiErrorCode(19), "EFI_NOT_STARTED", "Not started"},
    {EfiErrorCode(20), "EFI_ALREADY_STARTED", "Already started"},
    {EfiErrorCode(21), "EFI_ABORTED", "Aborted"},
    {EfiErrorCode(22), "EFI_ICMP_ERROR", "ICMP Error"},
    {EfiErrorCode(23), "EFI_TFTP_ERROR", "TFTP Error"},
    {EfiErrorCode(24), "EFI_PROTOCOL_ERROR", "Protocol Error"},
    {EfiErrorCode(25), "EFI_INCOMPATIBLE_VERSION", "Incompatible Version"},
    {EfiErrorCode(26), "EFI_SECURITY_VIOLATION", "Security Violation"},
    {EfiErrorCode(27), "EFI_CRC_ERROR", "CRC Error"},
    {EfiErrorCode(28), "EFI_END_OF_MEDIA", "End of Media"},
    {EfiErrorCode(29), nullptr, "Reserved (29)"},
    {EfiErrorCode(30), nullptr, "Reserved (30)"},
    {EfiErrorCode(31), "EFI_END_OF_FILE", "End of File"},
    {EfiErrorCode(32), "EFI_INVALID_LANGUAGE", "Invalid Language"},
    {EfiErrorCode(33), "EFI_COMPROMISED_DATA", "Compromised Data"},
    {EfiErrorCode(34), "EFI_IP_ADDRESS_CONFLICT", nullptr},
    {EfiErrorCode(35), "EFI_HTTP_ERROR", nullptr},
};

namespace efi_status_detail {

constexpr bool SameName(const CHAR8 *A, const CHAR8 *B) {
  if (A == nullptr || B == nullptr)
    return false;
  while (*A != 0 && *A == *B) {
    ++A;
    ++B;
  }
  return *A == *B;
}

// Never defined: reaching it while a constant is evaluated is a compile error.
EFI_STATUS NameMissingFromStatusList(const CHAR8 *Name);

consteval bool EveryStatusAndNameOnce() {
  for (const EfiStatusRecord &A : EfiStatusList)
    for (const EfiStatusRecord &B : EfiStatusList)
      if (&A != &B && (A.Status == B.Status || SameName(A.Name, B.Name)))
        return false;
  return true;
}
static_assert(EveryStatusAndNameOnce(), "a status value or name is listed twice");

} // namespace efi_status_detail

// The value of the listed status called Name; a name not in the list does
// not compile.
consteval EFI_STATUS EfiStatusNamed(const CHAR8 *Name) {
  for (const EfiStatusRecord &Record : EfiStatusList)
    if (efi_status_detail::SameName(Record.Name, Name))
      return Record.Status;
  return efi_status_detail::NameMissingFromStatusList(Name);
}

// The record of Status, or null when the list does not hold it.
constexpr const EfiStatusRecord *FindEfiStatus(EFI_STATUS Status) {
  for (const EfiStatusRecord &Record : EfiStatusList)
    if (Record.Status == Status)
      return &Record;
  return nullptr;
}

inline constexpr EFI_STATUS EFI_SUCCESS = EfiStatusNamed("EFI_SUCCESS");
inline constexpr EFI_STATUS EFI_LOAD_ERROR = EfiStatusNamed("EFI_LOAD_ERROR");
inline constexpr EFI_STATUS EFI_INVALID_PARAMETER = EfiStatusNamed("EFI_INVALID_PARAMETER");
inline constexpr EFI_STATUS EFI_UNSUPPORTED = EfiStatusNamed("EFI_UNSUPPORTED");
inline constexpr EFI_STATUS EFI_BAD_BUFFER_SIZE = EfiStatusNamed("EFI_BAD_BUFFER_SIZE");
inline constexpr EFI_STATUS EFI_BUFFER_TOO_SMALL = EfiStatusNamed("EFI_BUFFER_TOO_SMALL");
inline constexpr EFI_STATUS EFI_NOT_READY = EfiStatusNamed("EFI_NOT_READY");
inline constexpr EFI_STATUS EFI_DEVICE_ERROR = EfiStatusNamed("EFI_DEVICE_ERROR");
inline constexpr EFI_STATUS EFI_WRITE_PROTECTED = EfiStatusNamed("EFI_WRITE_PROTECTED");
inline constexpr EFI_STATUS EFI_OUT_OF_RESOURCES = EfiStatusNamed("EFI_OUT_OF_RESOURCES");
inline constexpr EFI_STATUS EFI_NOT_FOUND = EfiStatusNamed("EFI_NOT_FOUND");
inline constexpr EFI_STATUS EFI_ACCESS_DENIED = EfiStatusNamed("EFI_ACCESS_DENIED");
inline constexpr EFI_STATUS EFI_ALREADY_STARTED = EfiStatusNamed("EFI_ALREADY_STARTED");
inline constexpr EFI_STATUS EFI_SECURITY_VIOLATION = EfiStatusNamed("EFI_SECURITY_VIOLATION");
