// SPDX-License-Identifier: MIT
// Texts whose binary path would silently lose nodes: an end-of-path node
// written as a node text ends the binary path early, so the walker refuses
// it inside a whole path. Other end-type node texts are kept and read back.
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"
#include "tests/support/FirmwareFixture.h"

#include <string>

namespace {

struct EndNodeText {
  const char *Name;
  const char16_t *Text;
  PathFromTextFault Fault;
  UINTN FaultPosition;
};

const EndNodeText Cases[] = {
    {"EndNodeBetweenNodes", u"Pci(0x0,0x0)/Path(0x7F,0xFF,)/Pci(0x1,0x1)", PathFromTextEndNode, 13},
    {"EndNodeAlone", u"Path(0x7F,0xFF,)", PathFromTextEndNode, 0},
    {"EndNodeWithDataAfterInstance", u"Pci(0x0,0x0),Path(0x7F,0xFF,00)", PathFromTextEndNode, 13},
    {"EndNodeAtTheEnd", u"Pci(0x0,0x0)/Path(0x7F,0xFF,)", PathFromTextEndNode, 13},
    {"EndInstanceNodeKept", u"Pci(0x0,0x0)/Path(0x7F,0x1,)/Pci(0x1,0x1)", PathFromTextOk, 0},
    {"EndInstanceWithDataKept", u"Pci(0x0,0x0)/Path(0x7F,0x1,AB)/Pci(0x1,0x1)", PathFromTextOk, 0},
};

class PathTextEndNode : public FirmwareTestWithParam<EndNodeText> {};

TEST_P(PathTextEndNode, RefusedOrReadBackWhole) {
  const EndNodeText &C = GetParam();
  PathFromTextResult R = TextToDevicePath(C.Text);
  EXPECT_EQ(R.Fault, C.Fault) << PathFromTextFaultText(R.Fault);
  if (C.Fault != PathFromTextOk) {
    EXPECT_EQ(R.Path, nullptr);
    EXPECT_EQ(R.FaultPosition, C.FaultPosition);
    return;
  }
  ASSERT_NE(R.Path, nullptr);
  // Every byte of the path is reached by the binary-to-text walker.
  PathToTextResult Back = DevicePathToText(R.Path, R.Size, false, false);
  EXPECT_EQ(Back.Fault, PathToTextOk);
  EXPECT_EQ(Back.Consumed, R.Size);
  if (Back.Text != nullptr)
    gBS->FreePool(Back.Text);
  gBS->FreePool(R.Path);
}

INSTANTIATE_TEST_SUITE_P(Regression, PathTextEndNode, ::testing::ValuesIn(Cases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// As a single node the end-of-path node is what the text asks for.
TEST_F(FirmwareTest, EndNodeTextAsSingleNode) {
  PathFromTextResult R = TextToDeviceNode(u"Path(0x7F,0xFF,)");
  ASSERT_NE(R.Path, nullptr) << PathFromTextFaultText(R.Fault);
  ASSERT_EQ(R.Size, 4u);
  EXPECT_EQ(R.Path[0], 0x7F);
  EXPECT_EQ(R.Path[1], 0xFF);
  EXPECT_EQ(R.Path[2], 0x04);
  EXPECT_EQ(R.Path[3], 0x00);
  gBS->FreePool(R.Path);
}

} // namespace
