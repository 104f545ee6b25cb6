// SPDX-License-Identifier: MIT
// "%g", "%t" and "%r": texts, placeholders, padding and every status text.
#include "FormatHarness.h"

#include <gtest/gtest.h>

using namespace format_test;

namespace {

// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C as its 16 bytes, stored one byte off
// alignment, as a GUID inside a packed device path node is.
struct alignas(8) MisalignedGuid {
  // Shifts Bytes to offset 1 of a struct aligned to 8, so the GUID's 32-bit first field sits at an
  // odd address.
  UINT8 Pad;
  UINT8 Bytes[16];
};
// The first three GUID fields are little-endian in memory, so 61 DF E4 8B prints as 8BE4DF61,
// while the last eight bytes print in stored order.
const MisalignedGuid GlobalVariable = {0,
                                       {0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11, 0xAA, 0x0D,
                                        0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
const UINT8 *const GuidBytes = GlobalVariable.Bytes;

// All 16 bytes differ, so a swapped or repeated byte shows in the text, and the leading zeros show
// that each field keeps its full digit count.
constexpr EFI_GUID Sequential = {
    0x00010203, 0x0405, 0x0607, {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}};
constexpr EFI_GUID AllOnesGuid = {
    0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// Seconds, nanoseconds, time zone and daylight get nonzero values although the "%t" texts expected
// below show just date, hour and minute, so a field that leaked into the output would fail a row.
EFI_TIME MakeTime(UINT16 Year, UINT8 Month, UINT8 Day, UINT8 Hour, UINT8 Minute) {
  EFI_TIME Time{};
  Time.Year = Year;
  Time.Month = Month;
  Time.Day = Day;
  Time.Hour = Hour;
  Time.Minute = Minute;
  Time.Second = 30;
  Time.Nanosecond = 999999999;
  Time.TimeZone = -60;
  Time.Daylight = 1;
  return Time;
}

struct ItemCase {
  const char16_t *Format;
  std::vector<UINT64> Arguments;
  const char16_t *Expected;
};

// The trace lives for one pass of the loop, so a failure inside ExpectEveryCombo is reported with
// the format of its own row.
void RunTable(const std::vector<ItemCase> &Table) {
  for (const ItemCase &Case : Table) {
    SCOPED_TRACE(Show(Case.Format));
    ExpectEveryCombo(Case.Format, Case.Arguments, Case.Expected);
  }
}

TEST(FormatUefiItem, Guid) {
  // The full text is 36 characters, so "%40g" adds four blanks on the left. "%.40g" gives the
  // same, because a precision beyond the text pads it, while "%.3g" cuts the placeholder, which is
  // treated as text like the GUID itself.
  RunTable({
      {u"%g", Slots(GuidBytes), u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {u"%.8g", Slots(GuidBytes), u"8BE4DF61"},
      {u"%40g", Slots(GuidBytes), u"    8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {u"%-38g|", Slots(GuidBytes), u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C  |"},
      {u"%.40g", Slots(GuidBytes), u"    8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {u"%lg", Slots(&Sequential), u"00010203-0405-0607-0809-0A0B0C0D0E0F"},
      {u"%+g", Slots(&AllOnesGuid), u"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
      {u"%g", Slots(nullptr), u"<null guid>"},
      {u"%12g", Slots(nullptr), u" <null guid>"},
      {u"%.3g", Slots(nullptr), u"<nu"},
      {u"Vendor(%g,%d)", Slots(&Sequential, 7), u"Vendor(00010203-0405-0607-0809-0A0B0C0D0E0F,7)"},
  });
}

TEST(FormatUefiItem, Time) {
  const EFI_TIME Noon = MakeTime(2024, 12, 19, 10, 58);
  const EFI_TIME Early = MakeTime(7, 1, 2, 3, 4);
  // Fields outside the calendar range print in full instead of being rejected or cut: the
  // two-digit month and day grow to 123 and 255.
  const EFI_TIME Wide = MakeTime(65535, 123, 255, 200, 99);
  RunTable({
      {u"%t", Slots(&Noon), u"12/19/2024  10:58"},
      {u"%t", Slots(&Early), u"01/02/0007  03:04"},
      {u"%t", Slots(&Wide), u"123/255/65535  200:99"},
      {u"%20t|", Slots(&Noon), u"   12/19/2024  10:58|"},
      {u"%.5t", Slots(&Noon), u"12/19"},
      {u"%t", Slots(nullptr), u"<null time>"},
      {u"%-12t|", Slots(nullptr), u"<null time> |"},
  });
}

TEST(FormatUefiItem, StatusPaddingAndFallback) {
  // A name needs the whole 64-bit value to match: EfiErrorCode(0x100000001) has the same low half
  // as Load Error, yet prints as 00000001. The error bit with code 0 is not Success either.
  // Fallback digits are hexadecimal, so 34 shows as 00000022 and 171 as 000000AB. A width only
  // pads, which is why "%15r" leaves the 17 characters of Invalid Parameter whole.
  RunTable({
      {u"%r", Slots(EFI_SUCCESS), u"Success"},
      {u"%r", Slots(UINT64(5)), u"Warning Stale Data"},
      {u"%r", Slots(UINT64(6)), u"00000006"},
      {u"%r", Slots(EfiErrorCode(1)), u"Load Error"},
      {u"%r", Slots(EfiErrorCode(29)), u"Reserved (29)"},
      {u"%r", Slots(EfiErrorCode(33)), u"Compromised Data"},
      {u"%r", Slots(EfiErrorCode(34)), u"00000022"},
      {u"%r", Slots(EfiErrorCode(0)), u"00000000"},
      {u"%r", Slots(EfiErrorCode(171)), u"000000AB"},
      // Only the low 32 bits of an unnamed value are shown.
      {u"%r", Slots(UINT64(0x100000005ULL)), u"00000005"},
      {u"%r", Slots(EfiErrorCode(0x123456789ULL)), u"23456789"},
      {u"%r", Slots(UINT64(0x7FFFFFFFFFFFFFFFULL)), u"FFFFFFFF"},
      {u"%r", Slots(EfiErrorCode(0x100000001ULL)), u"00000001"},
      {u"%-20r|", Slots(EFI_INVALID_PARAMETER), u"Invalid Parameter   |"},
      {u"%.3r", Slots(EFI_INVALID_PARAMETER), u"Inv"},
      {u"%15r", Slots(EFI_INVALID_PARAMETER), u"Invalid Parameter"},
      {u"%10r", Slots(UINT64(6)), u"  00000006"},
      {u"%lr", Slots(EFI_UNSUPPORTED), u"Unsupported"},
  });
}

TEST(FormatUefiItem, EveryStatusText) {
  const struct {
    EFI_STATUS Status;
    const char16_t *Text;
  } Table[] = {
      {0, u"Success"},
      {1, u"Warning Unknown Glyph"},
      {2, u"Warning Delete Failure"},
      {3, u"Warning Write Failure"},
      {4, u"Warning Buffer Too Small"},
      {5, u"Warning Stale Data"},
      {EfiErrorCode(1), u"Load Error"},
      {EfiErrorCode(2), u"Invalid Parameter"},
      {EfiErrorCode(3), u"Unsupported"},
      {EfiErrorCode(4), u"Bad Buffer Size"},
      {EfiErrorCode(5), u"Buffer Too Small"},
      {EfiErrorCode(6), u"Not Ready"},
      {EfiErrorCode(7), u"Device Error"},
      {EfiErrorCode(8), u"Write Protected"},
      {EfiErrorCode(9), u"Out of Resources"},
      {EfiErrorCode(10), u"Volume Corrupt"},
      {EfiErrorCode(11), u"Volume Full"},
      {EfiErrorCode(12), u"No Media"},
      {EfiErrorCode(13), u"Media changed"},
      {EfiErrorCode(14), u"Not Found"},
      {EfiErrorCode(15), u"Access Denied"},
      {EfiErrorCode(16), u"No Response"},
      {EfiErrorCode(17), u"No mapping"},
      {EfiErrorCode(18), u"Time out"},
      {EfiErrorCode(19), u"Not started"},
      {EfiErrorCode(20), u"Already started"},
      {EfiErrorCode(21), u"Aborted"},
      {EfiErrorCode(22), u"ICMP Error"},
      {EfiErrorCode(23), u"TFTP Error"},
      {EfiErrorCode(24), u"Protocol Error"},
      {EfiErrorCode(25), u"Incompatible Version"},
      {EfiErrorCode(26), u"Security Violation"},
      {EfiErrorCode(27), u"CRC Error"},
      {EfiErrorCode(28), u"End of Media"},
      {EfiErrorCode(29), u"Reserved (29)"},
      {EfiErrorCode(30), u"Reserved (30)"},
      {EfiErrorCode(31), u"End of File"},
      {EfiErrorCode(32), u"Invalid Language"},
      {EfiErrorCode(33), u"Compromised Data"},
  };
  // Six success and warning rows plus 33 error rows make 39. A change to StatusTextCount stops the
  // build until the table has a matching number of rows.
  static_assert(sizeof(Table) / sizeof(Table[0]) == StatusTextCount);
  for (const auto &Row : Table) {
    // The format is "%r" in every row, so the trace carries the expected text to tell rows apart.
    SCOPED_TRACE(Show(Row.Text));
    ExpectEveryCombo(u"%r", Slots(Row.Status), Row.Text);
  }
}

} // namespace
