// The messaging rows of the node-to-text dispatch table: their place in the
// table and their renderers. Texts are checked by the other tests, which
// reach every renderer through this table.
#include "tests/totext-messaging/MessagingCases.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace msgtest;

// Pins the messaging rows of NodeToTextTable, indexes 9 to 37, and checks the table as a whole.
// Each expected row carries its own index, so the first test reads the real table at that place
// and compares the type, subtype and renderer found there. The second test walks every counted
// entry looking for a repeated pair, then looks at the entry behind the last one. The tests share
// nothing but the table.
struct Row {
  UINTN Index;
  UINT8 Type;
  UINT8 SubType;
  NodeRenderer Renderer;
};

TEST(MessagingDispatchTest, RowsInTableOrder) {
  const Row Rows[] = {
      {9, Msg, MSG_ATAPI_DP, RenderAta},
      {10, Msg, MSG_SCSI_DP, RenderScsi},
      {11, Msg, MSG_FIBRECHANNEL_DP, RenderFibre},
      {12, Msg, MSG_FIBRECHANNELEX_DP, RenderFibreEx},
      {13, Msg, MSG_SASEX_DP, RenderSasEx},
      {14, Msg, MSG_NVME_NAMESPACE_DP, RenderNvme},
      {15, Msg, MSG_UFS_DP, RenderUfs},
      {16, Msg, MSG_SD_DP, RenderSd},
      {17, Msg, MSG_EMMC_DP, RenderEmmc},
      {18, Msg, MSG_1394_DP, Render1394},
      {19, Msg, MSG_USB_DP, RenderUsb},
      {20, Msg, MSG_USB_WWID_DP, RenderUsbWwid},
      {21, Msg, MSG_DEVICE_LOGICAL_UNIT_DP, RenderUnit},
      {22, Msg, MSG_USB_CLASS_DP, RenderUsbClass},
      {23, Msg, MSG_SATA_DP, RenderSata},
      {24, Msg, MSG_I2O_DP, RenderI2O},
      {25, Msg, MSG_MAC_ADDR_DP, RenderMac},
      {26, Msg, MSG_IPv4_DP, RenderIpv4},
      {27, Msg, MSG_IPv6_DP, RenderIpv6},
      {28, Msg, MSG_INFINIBAND_DP, RenderInfiniband},
      {29, Msg, MSG_UART_DP, RenderUart},
      {30, Msg, MSG_VENDOR_DP, RenderVendorNode},
      {31, Msg, MSG_ISCSI_DP, RenderIscsi},
      {32, Msg, MSG_VLAN_DP, RenderVlan},
      {33, Msg, MSG_DNS_DP, RenderDns},
      {34, Msg, MSG_URI_DP, RenderUri},
      {35, Msg, MSG_BLUETOOTH_DP, RenderBluetooth},
      {36, Msg, MSG_WIFI_DP, RenderWiFi},
      {37, Msg, MSG_BLUETOOTH_LE_DP, RenderBluetoothLe},
  };
  for (const Row &R : Rows) {
    // The trace puts the index into each failure. The checks do not stop the loop, so one run
    // reports all the rows that moved.
    SCOPED_TRACE(R.Index);
    const NodeToTextEntry &Entry = NodeToTextTable[R.Index];
    EXPECT_EQ(Entry.Type, R.Type);
    EXPECT_EQ(Entry.SubType, R.SubType);
    EXPECT_EQ(Entry.Renderer, R.Renderer);
  }
}

TEST(MessagingDispatchTest, EveryPairOnce) {
  std::set<std::pair<UINT8, UINT8>> Seen;
  for (UINTN I = 0; I < NodeToTextEntryCount; ++I) {
    const NodeToTextEntry &Entry = NodeToTextTable[I];
    // Fatal, because a null renderer marks the end of the table and must not turn up among the
    // counted entries.
    ASSERT_NE(Entry.Renderer, nullptr) << "entry " << I;
    // The insert reports false when the pair is already in the set.
    EXPECT_TRUE(Seen.insert({Entry.Type, Entry.SubType}).second)
        << "entry " << I << " repeats " << int(Entry.Type) << "/" << int(Entry.SubType);
  }
  // The array holds one element more than the count says: the terminator.
  EXPECT_EQ(NodeToTextTable[NodeToTextEntryCount].Renderer, nullptr);
}

} // namespace
