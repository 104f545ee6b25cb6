// SPDX-License-Identifier: MIT
// The simulator's status names: named values at both ends of each range, the
// unnamed gaps between and beyond them, and the OEM ranges.
#include "sim/StatusNames.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  EFI_STATUS Status;
  const char *Name;
};

TEST(StatusNames, NamesTheListedValuesOnly) {
  const NameCase Cases[] = {
      {0, "EFI_SUCCESS"},
      {1, "EFI_WARN_UNKNOWN_GLYPH"},
      {5, "EFI_WARN_STALE_DATA"},
      {7, "EFI_WARN_RESET_REQUIRED"},
      {8, "unknown warning"},
      {0x3FFFFFFFFFFFFFFFULL, "unknown warning"},
      // Warning 1 and error 1 share their low bits but not their names.
      {EfiErrorCode(1), "EFI_LOAD_ERROR"},
      {EfiErrorCode(14), "EFI_NOT_FOUND"},
      {EfiErrorCode(28), "EFI_END_OF_MEDIA"},
      {EfiErrorCode(29), "unknown error"},
      {EfiErrorCode(30), "unknown error"},
      {EfiErrorCode(31), "EFI_END_OF_FILE"},
      {EfiErrorCode(35), "EFI_HTTP_ERROR"},
      {EfiErrorCode(36), "unknown error"},
      {EfiErrorCode(0), "unknown error"},
      // Bit 62 marks the OEM warning and error ranges.
      {0x4000000000000000ULL, "unknown status"},
      {0x4000000000000001ULL, "unknown status"},
      {0xC000000000000001ULL, "unknown status"},
  };
  for (const NameCase &C : Cases)
    EXPECT_EQ(sim::StatusName(C.Status), C.Name) << sim::StatusHex(C.Status);
}

} // namespace
