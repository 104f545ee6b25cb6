/*
 * Turns an EFI status into text, either a symbolic name or fixed-width hex. The name comes from
 * one of two tables, picked by the error bit and indexed by the remaining bits, so an entry's
 * position is its code. Codes without a name get a fallback text.
 */
#include "host/StatusNames.h"

#include <cstdio>

namespace sim {
namespace {

// Indexed by the code without the error bit.
constexpr const char *ErrorNames[] = {
    nullptr,
    "EFI_LOAD_ERROR",
    "EFI_INVALID_PARAMETER",
    "EFI_UNSUPPORTED",
    "EFI_BAD_BUFFER_SIZE",
    "EFI_BUFFER_TOO_SMALL",
    "EFI_NOT_READY",
    "EFI_DEVICE_ERROR",
    "EFI_WRITE_PROTECTED",
    "EFI_OUT_OF_RESOURCES",
    "EFI_VOLUME_CORRUPTED",
    "EFI_VOLUME_FULL",
    "EFI_NO_MEDIA",
    "EFI_MEDIA_CHANGED",
    "EFI_NOT_FOUND",
    "EFI_ACCESS_DENIED",
    "EFI_NO_RESPONSE",
    "EFI_NO_MAPPING",
    "EFI_TIMEOUT",
    "EFI_NOT_STARTED",
    "EFI_ALREADY_STARTED",
    "EFI_ABORTED",
    "EFI_ICMP_ERROR",
    "EFI_TFTP_ERROR",
    "EFI_PROTOCOL_ERROR",
    "EFI_INCOMPATIBLE_VERSION",
    "EFI_SECURITY_VIOLATION",
    "EFI_CRC_ERROR",
    "EFI_END_OF_MEDIA",
    nullptr,
    nullptr,
    "EFI_END_OF_FILE",
    "EFI_INVALID_LANGUAGE",
    "EFI_COMPROMISED_DATA",
    "EFI_IP_ADDRESS_CONFLICT",
    "EFI_HTTP_ERROR",
};

constexpr const char *WarningNames[] = {
    "EFI_SUCCESS",
    "EFI_WARN_UNKNOWN_GLYPH",
    "EFI_WARN_DELETE_FAILURE",
    "EFI_WARN_WRITE_FAILURE",
    "EFI_WARN_BUFFER_TOO_SMALL",
    "EFI_WARN_STALE_DATA",
    "EFI_WARN_FILE_SYSTEM",
    "EFI_WARN_RESET_REQUIRED",
};

// N is deduced from the table, so the bound follows when entries are added. Null means past the
// end or a gap, such as error code 29.
template <std::size_t N>
const char *Lookup(const char *const (&Table)[N], UINTN Code) {
  return Code < N ? Table[Code] : nullptr;
}

} // namespace

std::string StatusName(EFI_STATUS Status) {
  // The top two bits select the range; 01 and 11 are reserved for OEMs.
  if ((Status & (EFI_ERROR_BIT >> 1)) != 0)
    return "unknown status";
  // For example, 0x800000000000000E leaves 14, which is EFI_NOT_FOUND in ErrorNames.
  const UINTN Code = Status & ~EFI_ERROR_BIT;
  if (EFI_ERROR(Status)) {
    const char *Name = Lookup(ErrorNames, Code);
    return Name != nullptr ? Name : "unknown error";
  }
  const char *Name = Lookup(WarningNames, Code);
  return Name != nullptr ? Name : "unknown warning";
}

std::string StatusHex(EFI_STATUS Status) {
  // "0x", 16 digits and the terminator need 19 bytes.
  char Text[24];
  std::snprintf(Text, sizeof(Text), "0x%016llX", static_cast<unsigned long long>(Status));
  return Text;
}

} // namespace sim
