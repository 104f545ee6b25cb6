// SPDX-License-Identifier: MIT
// The binary-to-text walker, and through it every renderer, on any bytes.
// Byte 0: bit 0 DisplayOnly, bit 1 AllowShortcuts, bit 2 the single-node
// entry point, high bit an allocation fault numbered by bits 3 to 6. The rest
// is the path, in an exactly sized buffer. With both flags clear and no
// fault, the text must parse back to the path (RoundTripOracle.h).
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/RoundTripOracle.h"
#include "platform/ServiceTables.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 1)
    return 0;
  const BOOLEAN DisplayOnly = (Data[0] & 1) != 0;
  const BOOLEAN AllowShortcuts = (Data[0] & 2) != 0;
  const bool SingleNode = (Data[0] & 4) != 0;
  const bool InjectFault = (Data[0] & 0x80) != 0;
  const std::size_t PathSize = Size - 1;
  auto Path = fuzz::ExactCopy(Data + 1, PathSize);

  sim::Firmware &Fw = fuzz::Firmware();
  fuzz::PoolBalance Balance;
  if (InjectFault)
    Fw.FailAllocationNumber(1 + ((Data[0] >> 3) & 0x0F));
  PathToTextResult R = SingleNode
                           ? DeviceNodeToText(Path.get(), PathSize, DisplayOnly, AllowShortcuts)
                           : DevicePathToText(Path.get(), PathSize, DisplayOnly, AllowShortcuts);
  fuzz::Require(R.Consumed <= PathSize, "walked past the buffer");
  if (R.Text == nullptr) {
    fuzz::Require(R.Fault != PathToTextOk && R.Fault != PathToTextMissingEnd,
                  "no text and no fault");
    fuzz::Require(R.FaultOffset <= PathSize, "fault offset past the buffer");
    return 0;
  }
  fuzz::Require(R.Fault == PathToTextOk || R.Fault == PathToTextMissingEnd,
                "a text together with a structural fault");
  fuzz::Require(fuzz::WideLength(R.Text) == R.Length, "Length differs from the text");
  fuzz::Require(Fw.BlockSize(R.Text) >= 2 * (R.Length + 1), "text larger than its buffer");
  Fw.ClearAllocationFaults();

  if (!DisplayOnly && !AllowShortcuts && !InjectFault) {
    fuzz::CheckRoundTrip(Path.get(), R.Consumed, R.Text, SingleNode);
  } else {
    // Whatever the renderers wrote, reading it back must stay safe.
    PathFromTextResult Again = TextToDevicePath(R.Text);
    if (Again.Path != nullptr)
      gBS->FreePool(Again.Path);
  }
  gBS->FreePool(R.Text);
  return 0;
}
