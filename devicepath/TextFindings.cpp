// SPDX-License-Identifier: MIT
// The reason text of a strict-reading finding.
#include "devicepath/TextFindings.h"

#include "base/NumericText.h"
#include "print/FormatEngine.h"

namespace {

// A bounded writer: characters that do not fit are dropped, and the text
// stays terminated.
struct ReasonWriter {
  CHAR16 *Buffer;
  UINTN Size;
  UINTN Count;

  void Put(CHAR16 C) {
    if (Count + 1 < Size)
      Buffer[Count++] = C;
  }
  void Put(const CHAR16 *Text) {
    while (*Text != 0)
      Put(*Text++);
  }
  void PutDecimal(UINTN Value) {
    CHAR16 Digits[MaxDecimalDigits];
    UINTN N = ReversedDecimalDigits(Value, Digits);
    while (N != 0)
      Put(Digits[--N]);
  }
};

// Longer parameters are quoted by their first characters and "...".
constexpr UINTN MaxQuoted = 32;

const CHAR16 *ReasonOf(TextFindingKind Kind) {
  switch (Kind) {
  case TextFindingNotNumber:
    return u" is not a number";
  case TextFindingNumberTooLarge:
    return u" is a number beyond 64 bits";
  case TextFindingNotGuid:
    return u" is not a GUID";
  case TextFindingNotIpv4Address:
    return u" is not an IPv4 address";
  case TextFindingNotIpv6Address:
    return u" is not an IPv6 address";
  case TextFindingNotHexBytes:
    return u" is not the hexadecimal bytes expected";
  case TextFindingNotMacAddress:
    return u" is not a MAC address of the interface type";
  case TextFindingNotEisaId:
    return u" is not an EISA identifier such as PNP0A03";
  case TextFindingUnknownWord:
    return u" is not a word ";
  case TextFindingExtraParameters:
    return u" is more than ";
  case TextFindingOutOfRange:
    return u" does not fit in ";
  case TextFindingEmptyNumber:
    return u"an empty parameter where a number is needed";
  case TextFindingNotRead:
    return u" is not read after the parameters before it (leave it empty or 0)";
  }
  return u" is not read";
}

} // namespace

UINTN TextFindingReason(const TextFinding *Finding, const CHAR16 *Text, CHAR16 *Buffer,
                        UINTN BufferSize) {
  if (Buffer == nullptr || BufferSize == 0)
    return 0;
  ReasonWriter W = {Buffer, BufferSize, 0};
  const CHAR16 *Keyword = Finding->Keyword != nullptr ? Finding->Keyword : u"?";
  W.Put(u"parameter ");
  W.PutDecimal(Finding->Parameter);
  W.Put(u" of ");
  W.Put(Keyword);
  W.Put(u": ");
  // The parameter as written: quoted, but for a number that does not fit,
  // and none at all for an empty one.
  const bool Quoted = Finding->Kind != TextFindingOutOfRange;
  if (Finding->Kind != TextFindingEmptyNumber) {
    if (Quoted)
      W.Put(u'\'');
    if (Text != nullptr) {
      const CHAR16 *Param = Text + Finding->Position;
      UINTN Shown = Finding->Length < MaxQuoted ? Finding->Length : MaxQuoted;
      for (UINTN I = 0; I < Shown && Param[I] != 0; ++I)
        W.Put(Param[I]);
      if (Shown < Finding->Length)
        W.Put(u"...");
    }
    if (Quoted)
      W.Put(u'\'');
  }
  W.Put(ReasonOf(Finding->Kind));
  if (Finding->Kind == TextFindingUnknownWord) {
    W.Put(Keyword);
    W.Put(u" knows");
  } else if (Finding->Kind == TextFindingExtraParameters) {
    W.Put(Keyword);
    W.Put(u" reads (");
    W.PutDecimal(Finding->Parameter - 1);
    W.Put(u")");
  } else if (Finding->Kind == TextFindingOutOfRange) {
    // The range in the renderer's hexadecimal form, by the format engine.
    CHAR16 Range[80];
    FormatToWideBuffer(Range, sizeof(Range), u"%s (0 to 0x%lx)",
                       Finding->Field != nullptr ? Finding->Field : u"?", Finding->FieldMax);
    W.Put(Range);
  }
  Buffer[W.Count] = 0;
  return W.Count;
}
