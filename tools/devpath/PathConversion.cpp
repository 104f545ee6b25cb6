#include "tools/devpath/PathConversion.h"

#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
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

FromTextResult TextToBytes(const std::u16string &Text, Scope What) {
  const PathFromTextResult R =
      What == Scope::Path ? TextToDevicePath(Text.c_str()) : TextToDeviceNode(Text.c_str());
  FromTextResult Out;
  if (R.Path == nullptr) {
    Out.Error = std::string(PathFromTextFaultText(R.Fault)) + " at character " +
                std::to_string(R.FaultPosition + 1);
    return Out;
  }
  Out.Bytes = std::vector<std::uint8_t>(R.Path, R.Path + R.Size);
  gBS->FreePool(R.Path);
  return Out;
}

} // namespace devpath
