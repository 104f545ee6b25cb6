// SPDX-License-Identifier: MIT
// The format engine on any format string, in all four width combinations.
// Byte 0: bit 0 CHAR16 format, bit 1 CHAR16 output, bits 4 to 7 the number
// of argument slots. Byte 1: the output size in characters. The rest is the
// format. Every slot holds the address of one terminated argument buffer,
// so that reading a slot as a number, a string, a GUID or a time is safe.
#include "fuzz/targets/FuzzSupport.h"
#include "print/FormatEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t ArgumentBytes = 64;
constexpr std::uint8_t OutputSentinel = 0x5A;

// "Arg" as CHAR16 (so "A" as ASCII), then zeros to the end: terminated in
// both widths, and longer than any GUID or time the engine reads.
std::uint8_t *ArgumentBuffer() {
  static std::uint8_t *Buffer = [] {
    auto *B = new std::uint8_t[ArgumentBytes]();
    B[0] = 'A';
    B[2] = 'r';
    B[4] = 'g';
    return B;
  }();
  return Buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 2)
    return 0;
  const bool WideFormat = (Data[0] & 1) != 0;
  const bool WideOutput = (Data[0] & 2) != 0;
  const std::size_t SlotCount = Data[0] >> 4;
  const std::size_t BufferSize = Data[1];
  const std::size_t Unit = WideOutput ? 2 : 1;

  fuzz::WideText WideFmt;
  std::unique_ptr<char[]> NarrowFmt;
  const VOID *Format;
  if (WideFormat) {
    WideFmt = fuzz::MakeWideText(Data + 2, Size - 2);
    Format = WideFmt.Chars.get();
  } else {
    NarrowFmt.reset(new char[Size - 1]);
    std::memcpy(NarrowFmt.get(), Data + 2, Size - 2);
    NarrowFmt[Size - 2] = 0;
    Format = NarrowFmt.get();
  }

  UINT64 Slots[16];
  for (UINT64 &Slot : Slots)
    Slot = reinterpret_cast<UINT64>(ArgumentBuffer());
  const FormatArgList Args = {Slots, SlotCount};
  const UINTN Flags = (WideFormat ? FMT_WIDE_FORMAT : 0) | (WideOutput ? FMT_WIDE_OUTPUT : 0);

  const UINTN Measured = FormatToBuffer(nullptr, 0, Flags | FMT_MEASURE_ONLY, Format, &Args);

  // One spare unit past the size given, to see that the engine stops short.
  const std::size_t Bytes = (BufferSize + 1) * Unit;
  std::unique_ptr<std::uint8_t[]> Output(new std::uint8_t[Bytes]);
  std::memset(Output.get(), OutputSentinel, Bytes);
  const UINTN Written = FormatToBuffer(Output.get(), BufferSize, Flags, Format, &Args);

  for (std::size_t I = BufferSize * Unit; I < Bytes; ++I)
    fuzz::Require(Output[I] == OutputSentinel, "wrote past the buffer size");
  if (BufferSize == 0) {
    fuzz::Require(Written == 0, "wrote into a buffer of size 0");
    return 0;
  }
  fuzz::Require(Written < BufferSize, "result not below the buffer size");
  const std::uint8_t *End = Output.get() + Written * Unit;
  fuzz::Require(End[0] == 0 && (Unit == 1 || End[1] == 0), "output not terminated");
  if (Measured != static_cast<UINTN>(-1))
    fuzz::Require(Written == (Measured < BufferSize ? Measured : BufferSize - 1),
                  "written length differs from the measured one");
  return 0;
}
