// SPDX-License-Identifier: MIT
// The numeric, address and GUID converters on any text. Byte 0 picks the
// converter, byte 1 the length and output size for the byte-string one; the
// rest is the text. A converter that fails must leave its output untouched,
// and an end pointer must stay inside the text.
#include "base/AddressText.h"
#include "base/NumericText.h"
#include "devicepath/fromtext/ParserFramework.h"
#include "fuzz/targets/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Not zero, so that a converter which clears its output before failing is caught as well.
constexpr std::uint8_t Sentinel = 0xC3;

// Byte-wise, so it serves integers, address structures and raw buffers alike. A write that happens
// to store the sentinel value itself goes unnoticed.
bool Untouched(const void *Output, std::size_t Size) {
  const auto *Bytes = static_cast<const std::uint8_t *>(Output);
  for (std::size_t I = 0; I < Size; ++I)
    if (Bytes[I] != Sentinel)
      return false;
  return true;
}

// T is filled and compared as raw bytes, so it must be a plain structure. The NULL call comes last
// because Out has been examined by then and may be overwritten.
template <typename T>
void CheckAddressConverter(EFI_STATUS (*Convert)(const CHAR16 *, T *), const CHAR16 *Text) {
  T Out;
  std::memset(&Out, Sentinel, sizeof Out);
  const EFI_STATUS Status = Convert(Text, &Out);
  if (EFI_ERROR(Status))
    fuzz::Require(Untouched(&Out, sizeof Out), "failed conversion wrote its output");
  fuzz::Require(Convert(nullptr, &Out) == EFI_INVALID_PARAMETER, "NULL text accepted");
}

// Sorts the result three ways: a refusal must leave Value alone, an overflow must store all ones,
// and both overflow and success must give an end pointer inside the text.
void CheckIntegerConverter(EFI_STATUS (*Convert)(const CHAR16 *, CHAR16 **, UINTN *),
                           const fuzz::WideText &Text) {
  const CHAR16 *Begin = Text.Chars.get();
  UINTN Value;
  std::memset(&Value, Sentinel, sizeof Value);
  CHAR16 *End = nullptr;
  const EFI_STATUS Status = Convert(Begin, &End, &Value);
  if (Status == EFI_INVALID_PARAMETER) {
    fuzz::Require(Untouched(&Value, sizeof Value), "refused conversion wrote its output");
    return;
  }
  // End may equal Begin + Text.Length, the address of the NUL, when the whole text was consumed.
  fuzz::Require(End >= Begin && End <= Begin + Text.Length, "end pointer outside the text");
  if (Status == EFI_UNSUPPORTED)
    fuzz::Require(Value == static_cast<UINTN>(-1), "overflow without all ones");
  // Again needs no initial value: the && reads it only once the second status has matched the
  // first, which is not a refusal here.
  UINTN Again;
  fuzz::Require(Convert(Begin, nullptr, &Again) == Status && Again == Value,
                "end pointer changes the result");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 2)
    return 0;
  fuzz::WideText Text = fuzz::MakeWideText(Data + 2, Size - 2);
  const CHAR16 *Chars = Text.Chars.get();

  switch (Data[0] % 8) {
  case 0:
    CheckIntegerConverter(DecimalTextToUintn, Text);
    break;
  case 1:
    CheckIntegerConverter(HexTextToUintn, Text);
    break;
  case 2: {
    UINT64 Via64 = 0;
    TextToUint64(Chars, &Via64);
    fuzz::Require(TextToUintn(Chars) == Via64, "TextToUintn and TextToUint64 differ");
    UINTN Hex = 0;
    const EFI_STATUS Status = HexTextToUintn(Chars, nullptr, &Hex);
    // EFI_UNSUPPORTED is an error status too, so it is singled out: an overflow expects the value
    // stored in Hex, any other error expects 0.
    fuzz::Require(HexTextToUint64(Chars) ==
                      (EFI_ERROR(Status) && Status != EFI_UNSUPPORTED ? 0 : Hex),
                  "HexTextToUint64 differs from HexTextToUintn");
    break;
  }
  case 3:
    CheckAddressConverter(TextToIpv4Address, Chars);
    break;
  case 4:
    CheckAddressConverter(TextToIpv6Address, Chars);
    break;
  case 5:
    CheckAddressConverter(TextToGuid, Chars);
    break;
  case 6: {
    // The length may run past the text: the converter must stop at the NUL.
    const UINTN Length = Data[1] & 0x7F;
    // The high bit picks an exact fit or a buffer half as large: 0x88 gives Length 8 and 4 bytes,
    // 0x08 gives Length 8 and only 2, which must fail.
    const UINTN MaxBufferSize = (Data[1] >> 7) != 0 ? Length / 2 : Length / 4;
    // The spare byte shows a write one past the end and keeps the array from being empty when
    // MaxBufferSize is 0.
    std::unique_ptr<std::uint8_t[]> Out(new std::uint8_t[MaxBufferSize + 1]);
    std::memset(Out.get(), Sentinel, MaxBufferSize + 1);
    const EFI_STATUS Status = HexTextToBytes(Chars, Length, Out.get(), MaxBufferSize);
    if (EFI_ERROR(Status))
      fuzz::Require(Untouched(Out.get(), MaxBufferSize + 1), "failed conversion wrote bytes");
    else
      fuzz::Require(Length % 2 == 0 && Length / 2 <= MaxBufferSize && Length <= Text.Length &&
                        Untouched(Out.get() + Length / 2, MaxBufferSize + 1 - Length / 2),
                    "converted bytes beyond Length / 2");
    break;
  }
  default: {
    // Ranges from 1 to 256. A text of 5 characters must measure 3 with MaxSize 3, and 5 with
    // MaxSize 9.
    const UINTN MaxSize = 1 + Data[1];
    const UINTN Length = WideStrLenBounded(Chars, MaxSize);
    fuzz::Require(Length == (Text.Length < MaxSize ? Text.Length : MaxSize),
                  "bounded length wrong");
    break;
  }
  }
  return 0;
}
