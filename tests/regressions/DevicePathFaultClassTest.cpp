// SPDX-License-Identifier: MIT
// Malformed binary paths of the kinds that make device path code elsewhere
// loop, recurse without bound or read outside its buffer. Each is handed to
// the binary-to-text walker in a buffer of exactly its size (so an over-read
// is an AddressSanitizer report); each must give a structural fault, or a
// text whose generic parts parse back to the very same bytes.
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"
#include "tests/support/FirmwareFixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Entry { Path, Node };

struct FaultClassCase {
  const char *Name;
  Entry Via;
  Bytes Input;
  BOOLEAN AllowShortcuts;
  PathToTextFault Fault;
  UINTN FaultOffset;    // checked when no text is expected
  const char16_t *Text; // nullptr: no text expected
  bool TextParsesBack;  // the text reads back to Input (plus an end node if it had none)
};

const Bytes EndNode = {0x7F, 0xFF, 0x04, 0x00};

Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes &P : Parts)
    All.insert(All.end(), P.begin(), P.end());
  return All;
}

const Bytes Pci = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F};

// An AcpiEx node with HID, UID and CID zero and the given string bytes after
// them, Length counting exactly those bytes.
Bytes AcpiEx(const Bytes &Strings) {
  Bytes Node = {0x02, 0x02, static_cast<std::uint8_t>(16 + Strings.size()), 0x00};
  Node.resize(16, 0);
  Node.insert(Node.end(), Strings.begin(), Strings.end());
  return Node;
}

const FaultClassCase Cases[] = {
    // A Length below the header size would make a naive walker stand still.
    {"Length0", Entry::Path, Concat({{0x01, 0x01, 0x00, 0x00}, EndNode}), false,
     PathToTextLengthTooSmall, 0, nullptr, false},
    {"Length1", Entry::Path, Concat({{0x01, 0x01, 0x01, 0x00}, EndNode}), false,
     PathToTextLengthTooSmall, 0, nullptr, false},
    {"Length2", Entry::Path, Concat({{0x03, 0x0A, 0x02, 0x00}, EndNode}), false,
     PathToTextLengthTooSmall, 0, nullptr, false},
    {"Length3", Entry::Path, Concat({{0x04, 0x04, 0x03, 0x00}, EndNode}), false,
     PathToTextLengthTooSmall, 0, nullptr, false},
    {"Length0AfterGoodNode", Entry::Path, Concat({Pci, {0x01, 0x01, 0x00, 0x00}, EndNode}), false,
     PathToTextLengthTooSmall, 6, nullptr, false},
    {"Length0SingleNode",
     Entry::Node,
     {0x01, 0x01, 0x00, 0x00},
     false,
     PathToTextLengthTooSmall,
     0,
     nullptr,
     false},
    {"Length0EndInstance", Entry::Path, Concat({Pci, {0x7F, 0x01, 0x00, 0x00}, EndNode}), false,
     PathToTextLengthTooSmall, 6, nullptr, false},

    // A Length reaching past the buffer.
    {"LengthPastEnd",
     Entry::Path,
     {0x01, 0x01, 0x0A, 0x00, 0x02, 0x1F, 0x7F, 0xFF},
     false,
     PathToTextLengthPastEnd,
     0,
     nullptr,
     false},
    {"LengthFFFF", Entry::Path, Concat({Pci, {0x04, 0x04, 0xFF, 0xFF, 0x41, 0x00}}), false,
     PathToTextLengthPastEnd, 6, nullptr, false},
    {"LengthPastEndSingleNode",
     Entry::Node,
     {0x01, 0x01, 0x06, 0x00, 0x02},
     false,
     PathToTextLengthPastEnd,
     0,
     nullptr,
     false},
    {"HeaderCutShort", Entry::Path, Concat({Pci, {0x7F, 0xFF}}), false, PathToTextShortHeader, 6,
     nullptr, false},

    // File path names must end in a NUL inside the node, in whole characters.
    {"FilePathWithoutNul", Entry::Path,
     Concat({{0x04, 0x04, 0x0A, 0x00, 'A', 0x00, 'B', 0x00, 'C', 0x00}, EndNode}), false,
     PathToTextOk, 0, u"MediaPath(0x4,410042004300)", true},
    {"FilePathOddLength", Entry::Path,
     Concat({{0x04, 0x04, 0x09, 0x00, 'A', 0x00, 0x00, 0x00, 0x00}, EndNode}), false, PathToTextOk,
     0, u"MediaPath(0x4,4100000000)", true},
    {"FilePathOddLengthLastByte",
     Entry::Node,
     {0x04, 0x04, 0x07, 0x00, 'A', 0x00, 'B'},
     false,
     PathToTextOk,
     0,
     u"MediaPath(0x4,410042)",
     true},

    // A file path name at an odd address is still read as whole characters.
    {"FilePathAtOddOffset", Entry::Path,
     Concat({{0x03, 0x1A, 0x05, 0x00, 0x01},
             {0x04, 0x04, 0x0E, 0x00, '\\', 0x00, 'E', 0x00, 'F', 0x00, 'I', 0x00, 0x00, 0x00},
             EndNode}),
     false, PathToTextOk, 0, u"SD(0x1)/\\EFI", true},

    // Vendor nodes too short for their GUID, in all three types.
    {"HardwareVendorLength5", Entry::Path, Concat({{0x01, 0x04, 0x05, 0x00, 0xAA}, EndNode}), false,
     PathToTextOk, 0, u"HardwarePath(0x4,AA)", true},
    {"MessagingVendorLength5", Entry::Path, Concat({{0x03, 0x0A, 0x05, 0x00, 0xAA}, EndNode}), true,
     PathToTextOk, 0, u"Msg(0xA,AA)", true},
    {"MediaVendorLength5",
     Entry::Node,
     {0x04, 0x03, 0x05, 0x00, 0xAA},
     false,
     PathToTextOk,
     0,
     u"MediaPath(0x3,AA)",
     true},

    // 0xFF is not the end type: the node is unknown, and the path has no end.
    {"EndWithTypeFF", Entry::Path, Concat({Pci, {0xFF, 0xFF, 0x04, 0x00}}), false,
     PathToTextMissingEnd, 0, u"Pci(0x1F,0x2)/Path(0xFF,0xFF,)", true},

    // AcpiEx strings that run to the end of the node without terminators.
    {"AcpiExNoTerminators", Entry::Path, Concat({AcpiEx({'A', 'B', 'C'}), EndNode}), false,
     PathToTextOk, 0, u"AcpiPath(0x2,000000000000000000000000414243)", true},
    {"AcpiExTwoTerminators", Entry::Path, Concat({AcpiEx({'A', 0x00, 'B', 0x00, 'C'}), EndNode}),
     false, PathToTextOk, 0, u"AcpiPath(0x2,0000000000000000000000004100420043)", true},
    {"AcpiExStringsOnly", Entry::Node, AcpiEx({}), false, PathToTextOk, 0,
     u"AcpiPath(0x2,000000000000000000000000)", true},
};

class DevicePathFaultClass : public FirmwareTestWithParam<FaultClassCase> {};

TEST_P(DevicePathFaultClass, FaultOrLosslessText) {
  const FaultClassCase &C = GetParam();
  std::unique_ptr<std::uint8_t[]> Exact(new std::uint8_t[C.Input.size()]);
  std::copy(C.Input.begin(), C.Input.end(), Exact.get());

  for (BOOLEAN DisplayOnly : {false, true}) {
    PathToTextResult R =
        C.Via == Entry::Path
            ? DevicePathToText(Exact.get(), C.Input.size(), DisplayOnly, C.AllowShortcuts)
            : DeviceNodeToText(Exact.get(), C.Input.size(), DisplayOnly, C.AllowShortcuts);
    EXPECT_EQ(R.Fault, C.Fault) << PathToTextFaultText(R.Fault);
    if (C.Text == nullptr) {
      EXPECT_EQ(R.Text, nullptr);
      EXPECT_EQ(R.FaultOffset, C.FaultOffset);
      continue;
    }
    ASSERT_NE(R.Text, nullptr);
    const std::u16string Text(R.Text, R.Length);
    gBS->FreePool(R.Text);
    EXPECT_EQ(Text, std::u16string(C.Text));
    if (!C.TextParsesBack)
      continue;
    PathFromTextResult Back =
        C.Via == Entry::Path ? TextToDevicePath(Text.c_str()) : TextToDeviceNode(Text.c_str());
    ASSERT_NE(Back.Path, nullptr) << PathFromTextFaultText(Back.Fault);
    const Bytes Parsed(Back.Path, Back.Path + Back.Size);
    gBS->FreePool(Back.Path);
    const Bytes Expected = C.Fault == PathToTextMissingEnd ? Concat({C.Input, EndNode}) : C.Input;
    EXPECT_EQ(Parsed, Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Regression, DevicePathFaultClass, ::testing::ValuesIn(Cases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
