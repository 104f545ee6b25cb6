// SPDX-License-Identifier: MIT
// What every fuzz target shares: one firmware simulator for the whole run
// (its pool is malloc-backed, so AddressSanitizer sees every pool block),
// a pool balance check per input, and fuzz bytes turned into exactly sized
// texts so that a read past the terminator is an ASan report.
#pragma once

#include "fuzz/targets/FuzzChecks.h"
#include "platform/EfiTypes.h"
#include "sim/FirmwareSimulator.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

// The simulator holds freed blocks back in a quarantine of a few thousand
// before returning them to malloc. Filling it once up front makes every later
// FreePool release one block to malloc, so an input's mallocs and frees
// balance and libFuzzer's leak check stays quiet unless memory really leaks.
inline sim::Firmware &Firmware() {
  static sim::Firmware *Instance = [] {
    auto *Fw = new sim::Firmware;
    constexpr int QuarantineFill = 5000;
    for (int I = 0; I < QuarantineFill; ++I) {
      VOID *Block = nullptr;
      if (Fw->SystemTable()->BootServices->AllocatePool(EfiBootServicesData, 1, &Block) == 0)
        Fw->SystemTable()->BootServices->FreePool(Block);
    }
    return Fw;
  }();
  return *Instance;
}

// Takes the pool balance when constructed and checks at destruction that the
// input left no block live and freed nothing that was not a pool block. Any
// allocation fault plan is cleared as well.
class PoolBalance {
public:
  PoolBalance() : Before(Firmware().Pool()) {}
  ~PoolBalance() {
    Firmware().ClearAllocationFaults();
    const sim::PoolStats After = Firmware().Pool();
    if (After.LiveBlocks != Before.LiveBlocks)
      Fail("pool block left live");
    if (After.BadFrees != Before.BadFrees)
      Fail("FreePool of a pointer that is not a live pool block");
  }

private:
  sim::PoolStats Before;
};

// A CHAR16 text of exactly its characters and a NUL, on the heap. Each byte
// is one character; the byte 0xFE followed by two bytes is one character
// given low byte first, so any code unit can be reached while dictionary
// words stay plain ASCII. A NUL ends the text, so the terminator is always
// the last element of the buffer.
struct WideText {
  std::unique_ptr<CHAR16[]> Chars;
  std::size_t Length = 0; // characters before the added NUL
};

inline WideText MakeWideText(const std::uint8_t *Data, std::size_t Size) {
  std::unique_ptr<CHAR16[]> Scratch(new CHAR16[Size + 1]);
  std::size_t N = 0;
  for (std::size_t I = 0; I < Size; ++I) {
    CHAR16 C = Data[I];
    if (C == 0xFE && I + 2 < Size) {
      C = static_cast<CHAR16>(Data[I + 1] | (Data[I + 2] << 8));
      I += 2;
    }
    if (C == 0)
      break;
    Scratch[N++] = C;
  }
  WideText Text;
  Text.Chars.reset(new CHAR16[N + 1]);
  for (std::size_t I = 0; I < N; ++I)
    Text.Chars[I] = Scratch[I];
  Text.Chars[N] = 0;
  Text.Length = N;
  return Text;
}

// Characters before the first NUL of a text known to be terminated.
inline std::size_t WideLength(const CHAR16 *Text) {
  std::size_t N = 0;
  while (Text[N] != 0)
    ++N;
  return N;
}

// An exactly sized heap copy of the bytes.
inline std::unique_ptr<std::uint8_t[]> ExactCopy(const std::uint8_t *Data, std::size_t Size) {
  std::unique_ptr<std::uint8_t[]> Copy(new std::uint8_t[Size == 0 ? 1 : Size]);
  for (std::size_t I = 0; I < Size; ++I)
    Copy[I] = Data[I];
  return Copy;
}

} // namespace fuzz
