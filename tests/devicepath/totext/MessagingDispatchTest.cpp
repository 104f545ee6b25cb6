// SPDX-License-Identifier: MIT
// The messaging rows of the node-to-text dispatch table: each kind found and
// wired to its renderer. Texts are checked by the other tests, which
// reach every renderer through this table.
#include "tests/devicepath/totext/MessagingCases.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace msgtest;

struct Row {
  UINT8 SubType;
  NodeRenderer Renderer; // NULL: the renderer made from the kind's layout
};

// Each messaging kind dispatches to its renderer; the plain fixed-layout
// kinds to the one their layout gives, which is no named renderer and
// shared with no other kind.
TEST(MessagingDispatchTest, EveryMessagingKindReachesItsRenderer) {
  const Row Rows[] = {
      {MSG_ATAPI_DP, RenderAta},
      {MSG_SCSI_DP, nullptr},
      {MSG_FIBRECHANNEL_DP, nullptr},
      {MSG_FIBRECHANNELEX_DP, nullptr},
      {MSG_SASEX_DP, RenderSasEx},
      {MSG_NVME_NAMESPACE_DP, RenderNvme},
      {MSG_UFS_DP, nullptr},
      {MSG_SD_DP, nullptr},
      {MSG_EMMC_DP, nullptr},
      {MSG_1394_DP, nullptr},
      {MSG_USB_DP, nullptr},
      {MSG_USB_WWID_DP, RenderUsbWwid},
      {MSG_DEVICE_LOGICAL_UNIT_DP, nullptr},
      {MSG_USB_CLASS_DP, RenderUsbClass},
      {MSG_SATA_DP, nullptr},
      {MSG_I2O_DP, nullptr},
      {MSG_MAC_ADDR_DP, RenderMac},
      {MSG_IPv4_DP, RenderIpv4},
      {MSG_IPv6_DP, RenderIpv6},
      {MSG_INFINIBAND_DP, nullptr},
      {MSG_UART_DP, RenderUart},
      {MSG_VENDOR_DP, RenderVendorNode},
      {MSG_ISCSI_DP, RenderIscsi},
      {MSG_VLAN_DP, nullptr},
      {MSG_DNS_DP, RenderDns},
      {MSG_URI_DP, RenderUri},
      {MSG_BLUETOOTH_DP, nullptr},
      {MSG_WIFI_DP, RenderWiFi},
      {MSG_BLUETOOTH_LE_DP, nullptr},
  };
  std::set<NodeRenderer> Named;
  for (const Row &R : Rows)
    if (R.Renderer != nullptr)
      Named.insert(R.Renderer);
  std::set<NodeRenderer> FromLayouts;
  for (const Row &R : Rows) {
    SCOPED_TRACE(int(R.SubType));
    const NodeToTextEntry *Entry = FindNodeKind(Msg, R.SubType);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Type, Msg);
    EXPECT_EQ(Entry->SubType, R.SubType);
    ASSERT_NE(Entry->Renderer, nullptr);
    if (R.Renderer != nullptr) {
      EXPECT_EQ(Entry->Renderer, R.Renderer);
    } else {
      EXPECT_EQ(Named.count(Entry->Renderer), 0u);
      EXPECT_TRUE(FromLayouts.insert(Entry->Renderer).second);
    }
  }
}

TEST(MessagingDispatchTest, EveryPairOnce) {
  std::set<std::pair<UINT8, UINT8>> Seen;
  for (UINTN I = 0; I < NodeToTextEntryCount; ++I) {
    const NodeToTextEntry &Entry = NodeToTextTable[I];
    ASSERT_NE(Entry.Renderer, nullptr) << "entry " << I;
    EXPECT_TRUE(Seen.insert({Entry.Type, Entry.SubType}).second)
        << "entry " << I << " repeats " << int(Entry.Type) << "/" << int(Entry.SubType);
  }
  EXPECT_EQ(NodeToTextTable[NodeToTextEntryCount].Renderer, nullptr);
}

} // namespace
