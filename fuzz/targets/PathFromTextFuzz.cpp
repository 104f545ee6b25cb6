// SPDX-License-Identifier: MIT
// The text-to-binary walker on any text. Byte 0 picks the whole-path or the
// single-node entry point and an optional allocation fault; the rest is the
// text. A path it returns must be well formed: the binary-to-text walker
// walks it to its end-of-path node without a fault. Without a fault planned,
// the checked entry point must give the same result and bytes, and a text
// it has no finding for must render to a text that parses back to the same
// bytes (RoundTripOracle.h).
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/RoundTripOracle.h"
#include "platform/ServiceTables.h"

#include <cstring>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 1)
    return 0;
  const bool SingleNode = (Data[0] & 1) != 0;
  const bool InjectFault = (Data[0] & 0x80) != 0;
  fuzz::WideText Text = fuzz::MakeWideText(Data + 1, Size - 1);

  sim::Firmware &Fw = fuzz::Firmware();
  fuzz::PoolBalance Balance;
  if (InjectFault)
    Fw.FailAllocationNumber(1 + ((Data[0] >> 1) & 0x1F));
  PathFromTextResult R =
      SingleNode ? TextToDeviceNode(Text.Chars.get()) : TextToDevicePath(Text.Chars.get());
  TextFindingList Findings = {nullptr, 0, 0};
  if (!InjectFault) {
    PathFromTextResult C = SingleNode ? TextToDeviceNodeChecked(Text.Chars.get(), &Findings)
                                      : TextToDevicePathChecked(Text.Chars.get(), &Findings);
    fuzz::Require(C.Fault == R.Fault && C.FaultPosition == R.FaultPosition && C.Size == R.Size,
                  "checked and lenient results differ");
    fuzz::Require(C.Path == nullptr || std::memcmp(C.Path, R.Path, R.Size) == 0,
                  "checked and lenient bytes differ");
    if (C.Path != nullptr)
      gBS->FreePool(C.Path);
  }
  if (R.Path == nullptr) {
    fuzz::Require(R.Fault != PathFromTextOk, "no path and no fault");
    fuzz::Require(R.FaultPosition <= Text.Length, "fault position past the text");
    return 0;
  }
  fuzz::Require(R.Fault == PathFromTextOk, "a path together with a fault");
  fuzz::Require(Fw.BlockSize(R.Path) >= R.Size, "Size larger than the allocation");
  Fw.ClearAllocationFaults();

  PathToTextResult Back = SingleNode ? DeviceNodeToText(R.Path, R.Size, false, false)
                                     : DevicePathToText(R.Path, R.Size, false, false);
  fuzz::Require(Back.Fault == PathToTextOk, "walker output is not a well-formed path");
  fuzz::Require(Back.Consumed == R.Size, "walker output has bytes after its end");
  if (!InjectFault && Findings.Count == 0)
    fuzz::CheckRoundTrip(R.Path, R.Size, Back.Text, SingleNode);
  gBS->FreePool(Back.Text);
  gBS->FreePool(R.Path);
  return 0;
}
