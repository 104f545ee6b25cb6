// SPDX-License-Identifier: MIT
// Entry point of an EFI application built only to prove that the format
// engine links into a PE32+ image with no C runtime: it calls every entry
// point in each width combination, so the linker must resolve all they need
// from the image itself.
#include "platform/ServiceTables.h"
#include "print/FormatEngine.h"

extern "C" EFI_STATUS EFIAPI PrintImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *SystemTable) {
  gST = SystemTable;
  const EFI_GUID Guid = {
      0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
  EFI_TIME Time = {};
  CHAR16 Wide[64];
  CHAR8 Narrow[64];
  UINTN Total = FormatToWideBuffer(Wide, sizeof(Wide), u"%g %t %r %-5s|%,d", &Guid, &Time,
                                   EFI_UNSUPPORTED, u"ab", -1234567);
  Total += FormatVariadic(Narrow, sizeof(Narrow), 0, "%08X %a %c %lu", 0xBEEFU, "x", u'y', ~0ULL);
  Total += FormatVariadic(Narrow, sizeof(Narrow), FMT_WIDE_OUTPUT, "%p", &Guid);
  Total += FormatVariadic(Wide, 64, FMT_WIDE_FORMAT, u"%5.2s\n", u"abc");
  Total += FormatVariadic(nullptr, 0, FMT_MEASURE_ONLY | FMT_WIDE_FORMAT, u"%*d", 4, 1);
  Total += FormatVariadic(nullptr, 0, FMT_MEASURE_ONLY, "%x", 1);
  FillChars(Narrow, Narrow + 4, 2, ' ', 1);
  return Total == 0 ? EFI_UNSUPPORTED : EFI_SUCCESS;
}
