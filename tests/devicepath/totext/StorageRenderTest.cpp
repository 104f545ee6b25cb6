// SPDX-License-Identifier: MIT
// Storage and bus messaging nodes to text: ATA, SCSI, Fibre Channel, SAS,
// NVMe, UFS, SD, eMMC, 1394, I2O, InfiniBand, logical units and SATA.
#include "tests/support/FirmwareFixture.h"
#include "tests/devicepath/totext/MessagingCases.h"

namespace {

using namespace msgtest;

// Compares storage and bus nodes, built byte by byte, with the exact text each must render to. A
// test fills a table of node, flags and expected text and hands it to the shared checker, so
// adding a case means adding a row. The expected texts fix details that a reader of device paths
// depends on: field order, hexadecimal digits in upper case, zero filling and byte order. Small
// builders cover the layouts that several rows share.
class StorageRenderTest : public FirmwareTest {};

// Only the value 1 selects Secondary or Slave. The row with 2 and 0xFF expects Primary and Master,
// so the bytes are not treated as plain true or false.
Bytes AtaNode(UINT8 PrimarySecondary, UINT8 SlaveMaster, UINT16 Lun) {
  return Node(Msg, MSG_ATAPI_DP, {U8(PrimarySecondary), U8(SlaveMaster), U16(Lun)});
}

// The form follows DisplayOnly alone: two rows also set AllowShortcuts, and their texts are the
// same as without it.
TEST_F(StorageRenderTest, AtaFullAndDisplayOnlyForms) {
  const RenderCase Cases[] = {
      {"secondary slave", AtaNode(1, 1, 5), false, false, "Ata(Secondary,Slave,0x5)"},
      {"primary master", AtaNode(0, 0, 0), false, false, "Ata(Primary,Master,0x0)"},
      {"primary slave", AtaNode(0, 1, 0xFFFF), false, true, "Ata(Primary,Slave,0xFFFF)"},
      {"only 1 is the second channel or drive", AtaNode(2, 0xFF, 3), false, false,
       "Ata(Primary,Master,0x3)"},
      {"display only keeps the lun alone", AtaNode(1, 1, 5), true, false, "Ata(0x5)"},
      {"display only, lun all ones", AtaNode(0, 0, 0xFFFF), true, true, "Ata(0xFFFF)"},
  };
  CheckMessagingCases(Cases);
}

// Neighbouring fields mostly hold different values, so a swap shows in the text. The leading
// 32-bit field of the Fibre nodes is filled with ones in one row to show that it is not printed.
// The 1394 GUID has no 0x prefix and keeps its leading zeros: 0x1000 gives 0000000000001000.
TEST_F(StorageRenderTest, FixedLayoutNodes) {
  const RenderCase Cases[] = {
      {"scsi", Node(Msg, MSG_SCSI_DP, {U16(0x1234), U16(0xFFFF)}), false, false,
       "Scsi(0x1234,0xFFFF)"},
      {"fibre, 64-bit fields",
       Node(Msg, MSG_FIBRECHANNEL_DP, {U32(0), U64(0x1122334455667788), U64(0xA)}), false, false,
       "Fibre(0x1122334455667788,0xA)"},
      {"fibre ignores reserved",
       Node(Msg, MSG_FIBRECHANNEL_DP, {U32(0xFFFFFFFF), U64(0), U64(0xFFFFFFFFFFFFFFFF)}), false,
       false, "Fibre(0x0,0xFFFFFFFFFFFFFFFF)"},
      {"1394 guid zero-filled to 16 digits", Node(Msg, MSG_1394_DP, {U32(0), U64(0x1000)}), false,
       false, "I1394(0000000000001000)"},
      {"1394 guid full width", Node(Msg, MSG_1394_DP, {U32(0), U64(0xFEDCBA9876543210)}), false,
       false, "I1394(FEDCBA9876543210)"},
      {"i2o", Node(Msg, MSG_I2O_DP, {U32(0xDEADBEEF)}), false, false, "I2O(0xDEADBEEF)"},
      {"unit", Node(Msg, MSG_DEVICE_LOGICAL_UNIT_DP, {U8(0x7)}), false, false, "Unit(0x7)"},
      {"sata", Node(Msg, MSG_SATA_DP, {U16(1), U16(0xFFFF), U16(0)}), false, false,
       "Sata(0x1,0xFFFF,0x0)"},
      {"ufs", Node(Msg, MSG_UFS_DP, {U8(3), U8(0xFF)}), false, false, "UFS(0x3,0xFF)"},
      {"sd", Node(Msg, MSG_SD_DP, {U8(2)}), false, false, "SD(0x2)"},
      {"emmc", Node(Msg, MSG_EMMC_DP, {U8(0)}), false, false, "eMMC(0x0)"},
      {"infiniband",
       Node(Msg, MSG_INFINIBAND_DP,
            {U32(1), GuidBytes(EfiGlobalVariableGuid), U64(2), U64(0x123456789),
             U64(0xFFFFFFFFFFFFFFFF)}),
       false, false,
       "Infiniband(0x1,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x2,0x123456789,"
       "0xFFFFFFFFFFFFFFFF)"},
  };
  CheckMessagingCases(Cases);
}

// Stores the most significant byte first, so that a text printed in stored byte order reads like
// Value: 0x1122334455667788 is stored as 11 22 up to 88.
Bytes Be64(UINT64 Value) {
  Bytes Out(8);
  WriteBigEndian64(Out.data(), Value);
  return Out;
}

// Fibre Channel Ex prints its arrays from the first stored byte on, NVMe from the last one back.
// Bytes 1 to 8 in an NVMe node therefore read 08-07 down to 01.
TEST_F(StorageRenderTest, ByteArraysInStoredOrder) {
  const RenderCase Cases[] = {
      {"fibre ex", Node(Msg, MSG_FIBRECHANNELEX_DP, {U32(0), Be64(0x1122334455667788), Be64(1)}),
       false, false, "FibreEx(0x1122334455667788,0x0000000000000001)"},
      {"fibre ex keeps every leading zero",
       Node(Msg, MSG_FIBRECHANNELEX_DP, {U32(0), Be64(0), Be64(0x0A00000000000000)}), false, false,
       "FibreEx(0x0000000000000000,0x0A00000000000000)"},
      {"nvme prints the last stored byte first",
       Node(Msg, MSG_NVME_NAMESPACE_DP, {U32(1), Bytes{1, 2, 3, 4, 5, 6, 7, 8}}), false, false,
       "NVMe(0x1,08-07-06-05-04-03-02-01)"},
      {"nvme two digits a byte",
       Node(Msg, MSG_NVME_NAMESPACE_DP, {U32(0xFFFFFFFF), Bytes{0xAB, 0, 0, 0, 0, 0, 0, 0x0C}}),
       false, false, "NVMe(0xFFFFFFFF,0C-00-00-00-00-00-00-AB)"},
  };
  CheckMessagingCases(Cases);
}

// The port value 0x5 is stored after the topology but printed before it, which is why it belongs
// to the common start of the expected texts.
Bytes SasExNode(UINT16 Topology) {
  return Node(Msg, MSG_SASEX_DP, {Be64(0x0102030405060708), Be64(0x10), U16(Topology), U16(0x5)});
}

// The SasEx topology text ends the node: no comma after it and no reserved
// value, unlike the SAS vendor node.
TEST_F(StorageRenderTest, SasExTopology) {
  const std::string Head = "SasEx(0x0102030405060708,0x0000000000000010,0x5,";
  // The low four bits decide the form. 0 gives NoTopology even with bits 4 to 6 set; 1 gives bay 0
  // whatever the high byte holds; 2 gives the high byte plus one. Bit 4 selects SATA, bit 5
  // External and bit 6 Expanded: 0x0262 is SAS, External, Expanded, bay 2 + 1 = 3. Other codes, or
  // bit 7 set, print the raw number. A high byte of 0xFF gives bay 0x100, so the sum must not be
  // kept in eight bits.
  const RenderCase Cases[] = {
      {"no topology", SasExNode(0x0000), false, false, Head + "NoTopology,0,0,0)"},
      {"bits 4 to 6 without topology information", SasExNode(0x0070), false, false,
       Head + "NoTopology,0,0,0)"},
      {"undefined bit 7 alone", SasExNode(0x0080), false, false, Head + "0x80,0,0,0)"},
      {"undefined bit 7 with a drive bay", SasExNode(0x0281), false, false, Head + "0x281,0,0,0)"},
      {"unknown information code", SasExNode(0x0003), false, false, Head + "0x3,0,0,0)"},
      {"information code 15 with other bits", SasExNode(0xFF7F), false, false,
       Head + "0xFF7F,0,0,0)"},
      {"sata internal direct bay 0", SasExNode(0x0011), false, false,
       Head + "SATA,Internal,Direct,0)"},
      {"bay 0 ignores the high byte", SasExNode(0x3401), false, false,
       Head + "SAS,Internal,Direct,0)"},
      {"sas external expanded bay 3", SasExNode(0x0262), false, false,
       Head + "SAS,External,Expanded,0x3)"},
      {"sata internal direct bay 2", SasExNode(0x0112), false, false,
       Head + "SATA,Internal,Direct,0x2)"},
      {"bay number from a full high byte", SasExNode(0xFF72), false, false,
       Head + "SATA,External,Expanded,0x100)"},
  };
  CheckMessagingCases(Cases);
}

} // namespace
