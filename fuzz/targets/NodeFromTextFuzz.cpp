// SPDX-License-Identifier: MIT
// Every keyword parser on any parameter text. Byte 0 picks the keyword, byte 1
// an optional allocation fault (high bit set: the allocation numbered by the
// low bits fails), the rest is the text between the parentheses.
#include "devicepath/fromtext/NodeParsers.h"
#include "fuzz/targets/FuzzSupport.h"
#include "platform/ServiceTables.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 2)
    return 0;
  const NodeFromTextEntry &Entry = NodeFromTextTable[Data[0] % NodeFromTextEntryCount];
  const bool InjectFault = (Data[1] & 0x80) != 0;
  fuzz::WideText Text = fuzz::MakeWideText(Data + 2, Size - 2);

  sim::Firmware &Fw = fuzz::Firmware();
  fuzz::PoolBalance Balance;
  if (InjectFault)
    Fw.FailAllocationNumber(1 + (Data[1] & 0x0F));
  EFI_DEVICE_PATH_PROTOCOL *Node = Entry.Parser(Text.Chars.get());
  if (Node == nullptr)
    return 0;

  const std::uint8_t *Bytes = reinterpret_cast<const std::uint8_t *>(Node);
  const std::size_t Length = Bytes[2] | (Bytes[3] << 8);
  fuzz::Require(Length >= 4, "node Length below 4");
  fuzz::Require(Fw.BlockSize(Node) == Length, "node Length differs from its allocation");
  gBS->FreePool(Node);
  return 0;
}
