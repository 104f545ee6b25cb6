#include "tools/devpath/PathConversion.h"

#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "devicepath/TextFindings.h"
#include "platform/ServiceTables.h"
#include "tools/common/TextCodec.h"

namespace devpath {

ToTextResult BytesToText(const std::uint8_t *Bytes, std::size_t Size, Scope What, bool DisplayOnly,
                         bool Shortcuts) {
  const PathToTextResult R = What == Scope::Path
                                 ? DevicePathToText(Bytes, Size, DisplayOnly, Shortcuts)
                                 : DeviceNodeToText(Bytes, Size, DisplayOnly, Shortcuts);
  ToTextResult Out;
  Out.Consumed = R.Consumed;
  Out.MissingEnd = R.Fault == PathToTextMissingEnd;
  if (R.Text == nullptr) {
    Out.Fault = PathToTextFaultText(R.Fault);
    Out.FaultOffset = R.FaultOffset;
    return Out;
  }
  Out.Text = tool::Ucs2ToUtf8(R.Text, R.Length);
  gBS->FreePool(R.Text);
  return Out;
}

FromTextResult TextToBytes(const std::u16string &Text, Scope What, Reading How) {
  // The first finding is the one reported; the rest are counted only.
  TextFinding First = {};
  TextFindingList Findings = {&First, 1, 0};
  TextFindingList *List = How == Reading::Strict ? &Findings : nullptr;
  const PathFromTextResult R = What == Scope::Path ? TextToDevicePathChecked(Text.c_str(), List)
                                                   : TextToDeviceNodeChecked(Text.c_str(), List);
  FromTextResult Out;
  if (R.Path == nullptr) {
    Out.Error = std::string(PathFromTextFaultText(R.Fault)) + " at character " +
                std::to_string(R.FaultPosition + 1);
    return Out;
  }
  if (Findings.Count == 0) {
    Out.Bytes = std::vector<std::uint8_t>(R.Path, R.Path + R.Size);
    gBS->FreePool(R.Path);
    return Out;
  }
  gBS->FreePool(R.Path);
  CHAR16 Reason[160];
  const UINTN Length = TextFindingReason(&First, Text.c_str(), Reason, sizeof(Reason) / 2);
  Out.Error =
      tool::Ucs2ToUtf8(Reason, Length) + " at character " + std::to_string(First.Position + 1);
  if (Findings.Count > 1)
    Out.Error += " (and " + std::to_string(Findings.Count - 1) + " more)";
  Out.Error += "; --lenient reads it as the libraries do";
  return Out;
}

} // namespace devpath
