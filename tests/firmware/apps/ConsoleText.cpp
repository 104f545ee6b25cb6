// SPDX-License-Identifier: MIT
#include "tests/firmware/apps/ConsoleText.h"

#include "platform/ServiceTables.h"
#include "tests/firmware/apps/GeneralRegistersOnly.h"

// Formats numbers in stack buffers and sends everything through PutText, which uses gST, so an
// application must set gST before its first output.
NSG_GENERAL_REGISTERS_BEGIN

namespace {

constexpr CHAR16 HexDigits[] = u"0123456789ABCDEF";

void PutHexDigits(UINT64 Value, int Digits) {
  // Room for the prefix, at most sixteen digits and the terminator.
  CHAR16 Text[2 + 16 + 1];
  Text[0] = u'0';
  Text[1] = u'x';
  for (int I = 0; I < Digits; ++I)
    Text[2 + I] = HexDigits[(Value >> (4 * (Digits - 1 - I))) & 0xF];
  Text[2 + Digits] = 0;
  PutText(Text);
}

} // namespace

void PutText(const CHAR16 *Text) {
  gST->ConOut->OutputString(gST->ConOut, Text);
}

void PutHex64(UINT64 Value) {
  PutHexDigits(Value, 16);
}

void PutHex8(UINT8 Value) {
  PutHexDigits(Value, 2);
}

void PutDecimal(UINT64 Value) {
  // 2^64 - 1 has twenty decimal digits.
  CHAR16 Text[21];
  int Start = 20;
  Text[Start] = 0;
  // Fills the buffer from its end, lowest digit first; testing afterwards makes 0 print as "0".
  do {
    Text[--Start] = static_cast<CHAR16>(u'0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  PutText(Text + Start);
}

void PutLineEnd() {
  PutText(u"\r\n");
}

NSG_GENERAL_REGISTERS_END
