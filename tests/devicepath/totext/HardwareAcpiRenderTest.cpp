// SPDX-License-Identifier: MIT
// Hardware and ACPI nodes to text.
#include "tests/support/FirmwareFixture.h"
#include "tests/devicepath/totext/RenderCase.h"

namespace {

using namespace nodetest;

// Both type constants are UINT8 so that they pass straight to Node as the first header byte, with
// the subtype after it.
constexpr UINT8 Hw = HARDWARE_DEVICE_PATH;
constexpr UINT8 Acpi = ACPI_DEVICE_PATH;

// Adds nothing to FirmwareTest but a suite name. Each test fills a table of RenderCase rows (name,
// node bytes, two flags, expected text) and hands it to CheckRenderCases. As the case names show,
// the first flag asks for the display-only form.
class HardwareAcpiRenderTest : public FirmwareTest {};

// Numbers print as hex without leading zeros, so 0x0123456789ABCDEF becomes 0x123456789ABCDEF. The
// Pci payload holds the function before the device while the text swaps them: bytes 0x2, 0x1F give
// Pci(0x1F,0x2). In the BMC node the 64-bit address follows the 4-byte header and one byte, so it
// starts at offset 5 and the renderer must cope with an unaligned field.
TEST_F(HardwareAcpiRenderTest, FixedHardwareNodes) {
  const RenderCase Cases[] = {
      {"pci names the device first", Node(Hw, HW_PCI_DP, {U8(0x2), U8(0x1F)}), false, false,
       "Pci(0x1F,0x2)"},
      {"pci ignores both flags", Node(Hw, HW_PCI_DP, {U8(0x0), U8(0x3)}), true, true,
       "Pci(0x3,0x0)"},
      {"pc card", Node(Hw, HW_PCCARD_DP, {U8(0xAB)}), false, false, "PcCard(0xAB)"},
      {"memory mapped, addresses above 4 GiB",
       Node(Hw, HW_MEMMAP_DP, {U32(0xB), U64(0x100000000), U64(0x1FFFFFFFF)}), true, false,
       "MemoryMapped(0xB,0x100000000,0x1FFFFFFFF)"},
      {"controller, all bits", Node(Hw, HW_CONTROLLER_DP, {U32(0xFFFFFFFF)}), false, false,
       "Ctrl(0xFFFFFFFF)"},
      {"bmc base address at odd offset", Node(Hw, HW_BMC_DP, {U8(0x1), U64(0x0123456789ABCDEF)}),
       false, false, "BMC(0x1,0x123456789ABCDEF)"},
  };
  CheckRenderCases(Cases);
}

// The low half of a HID is the vendor and the high half the product: 0x0B0041D0 is vendor 0x41D0,
// product 0x0B00, hence PNP0B00. The short names need both halves to match, so 0x0A0341D1 prints
// as a plain number, filled to eight digits, although its product is that of a PCI root.
TEST_F(HardwareAcpiRenderTest, AcpiShortFormsAndHexHid) {
  auto AcpiNode = [](UINT32 Hid, UINT32 Uid) { return Node(Acpi, ACPI_DP, {U32(Hid), U32(Uid)}); };
  const RenderCase Cases[] = {
      {"pci root", AcpiNode(0x0A0341D0, 0), false, false, "PciRoot(0x0)"},
      {"pci root ignores flags", AcpiNode(0x0A0341D0, 0x1F), true, true, "PciRoot(0x1F)"},
      {"pcie root", AcpiNode(0x0A0841D0, 1), false, false, "PcieRoot(0x1)"},
      {"floppy", AcpiNode(0x060441D0, 0), false, false, "Floppy(0x0)"},
      {"keyboard", AcpiNode(0x030141D0, 2), false, false, "Keyboard(0x2)"},
      {"serial", AcpiNode(0x050141D0, 3), false, false, "Serial(0x3)"},
      {"parallel port", AcpiNode(0x040141D0, 4), false, false, "ParallelPort(0x4)"},
      {"other pnp product", AcpiNode(0x0B0041D0, 0), false, false, "Acpi(PNP0B00,0x0)"},
      {"pnp product zero", AcpiNode(0x000041D0, 9), false, false, "Acpi(PNP0000,0x9)"},
      {"not pnp", AcpiNode(0x12345678, 5), false, false, "Acpi(0x12345678,0x5)"},
      {"not pnp, zero-filled", AcpiNode(0x00000001, 0), false, false, "Acpi(0x00000001,0x0)"},
      {"pci root product under another vendor", AcpiNode(0x0A0341D1, 0), false, false,
       "Acpi(0x0A0341D1,0x0)"},
  };
  CheckRenderCases(Cases);
}

// Takes the numbers and the texts both in the order HID, UID, CID, which is the order they have in
// the node. The rendered text puts CID before UID, so do not copy the argument order into an
// expected string.
Bytes AcpiExNode(UINT32 Hid, UINT32 Uid, UINT32 Cid, std::string_view HidStr,
                 std::string_view UidStr, std::string_view CidStr) {
  return Node(Acpi, ACPI_EXTENDED_DP,
              {U32(Hid), U32(Uid), U32(Cid), Ascii(HidStr), Ascii(UidStr), Ascii(CidStr)});
}

// The vendor half 0x41D0 packs three five-bit letters, 16, 14 and 16, counted from A as 1, which
// spell PNP. The product sits in the high half.
constexpr UINT32 PnpPciRoot = 0x0A0341D0;
constexpr UINT32 PnpPcieRoot = 0x0A0841D0;
// Product 0x0A05 is neither root, so a row using it as HID reaches a root shortcut only through
// its CID.
constexpr UINT32 PnpOther = 0x0A0541D0;
// Vendor letters A, B, C: (1 << 10) | (2 << 5) | 3.
constexpr UINT32 AbcProduct1234 = 0x12340443;

// The short AcpiExp form appears when the HID and CID texts are empty and the UID text is not. It
// shows the UID text and drops the numeric UID, as the 0x55 row proves, and a zero CID prints as a
// bare 0. Display-only keeps this form unless the HID or CID names a root.
TEST_F(HardwareAcpiRenderTest, AcpiExExpandedForm) {
  const RenderCase Cases[] = {
      {"no cid", AcpiExNode(PnpPciRoot, 0, 0, "", "A1", ""), false, false, "AcpiExp(PNP0A03,0,A1)"},
      {"with cid", AcpiExNode(PnpPcieRoot, 0, PnpPciRoot, "", "A1", ""), false, false,
       "AcpiExp(PNP0A08,PNP0A03,A1)"},
      {"letters from the three bit groups", AcpiExNode(AbcProduct1234, 7, 0, "", "x", ""), false,
       false, "AcpiExp(ABC1234,0,x)"},
      {"numeric uid is not shown", AcpiExNode(PnpOther, 0x55, 0, "", "U", ""), false, true,
       "AcpiExp(PNP0A05,0,U)"},
      {"display only, other hid", AcpiExNode(PnpOther, 0, 0, "", "U", ""), true, false,
       "AcpiExp(PNP0A05,0,U)"},
  };
  CheckRenderCases(Cases);
}

// Only the product half of the HID or CID is compared, so 0x0A030000 still counts as a PCI root. A
// PCIe HID wins over a PCI CID. A non-zero numeric UID is printed in preference to the text one;
// with UID 0 the text is used, even when it is empty, which gives PciRoot().
TEST_F(HardwareAcpiRenderTest, AcpiExDisplayOnlyRootShortcuts) {
  const RenderCase Cases[] = {
      {"pci root by hid, text uid", AcpiExNode(PnpPciRoot, 0, 0, "", "A1", ""), true, false,
       "PciRoot(A1)"},
      {"pci root by hid, numeric uid", AcpiExNode(PnpPciRoot, 0x2, 0, "H", "A1", "C"), true, false,
       "PciRoot(0x2)"},
      {"pci root by cid", AcpiExNode(PnpOther, 0x3, PnpPciRoot, "", "", ""), true, false,
       "PciRoot(0x3)"},
      {"pcie hid outranks pci root cid", AcpiExNode(PnpPcieRoot, 0x7, PnpPciRoot, "", "", ""), true,
       false, "PcieRoot(0x7)"},
      {"pcie root by cid", AcpiExNode(PnpOther, 0, PnpPcieRoot, "", "R", ""), true, false,
       "PcieRoot(R)"},
      {"vendor half ignored", AcpiExNode(0x0A030000, 0x1, 0, "", "", ""), true, false,
       "PciRoot(0x1)"},
      {"pci root empty text uid", AcpiExNode(PnpPciRoot, 0, 0, "", "", ""), true, false,
       "PciRoot()"},
      {"no shortcut without display only", AcpiExNode(PnpPciRoot, 0x2, 0, "", "", ""), false, false,
       "AcpiEx(PNP0A03,@@@0000,0x2,,,)"},
  };
  CheckRenderCases(Cases);
}

// The full form lists three numbers, then three texts. A zero id decodes to @@@0000 because each
// letter is its five-bit value added to '@'. Display-only prints one item per id instead, the
// number if non-zero and otherwise the text: HID PnpOther, CID 0 and UID 0 give PNP0A05, CIDY, U.
TEST_F(HardwareAcpiRenderTest, AcpiExExtendedForm) {
  const RenderCase Cases[] = {
      {"cid text before uid text", AcpiExNode(PnpOther, 0x10, 0, "HIDX", "U", "CIDY"), false, false,
       "AcpiEx(PNP0A05,@@@0000,0x10,HIDX,CIDY,U)"},
      {"empty uid text forces extended", AcpiExNode(PnpOther, 0x1, 0, "", "", ""), false, false,
       "AcpiEx(PNP0A05,@@@0000,0x1,,,)"},
      {"cid text alone forces extended", AcpiExNode(PnpOther, 0, AbcProduct1234, "", "U", "C"),
       false, false, "AcpiEx(PNP0A05,ABC1234,0x0,,C,U)"},
      {"display only, numbers where non-zero",
       AcpiExNode(PnpOther, 0x10, AbcProduct1234, "HIDX", "U", "CIDY"), true, false,
       "AcpiEx(PNP0A05,ABC1234,0x10)"},
      {"display only, hid number with uid text", AcpiExNode(PnpOther, 0, 0, "HIDX", "U", "CIDY"),
       true, false, "AcpiEx(PNP0A05,CIDY,U)"},
      {"display only, texts where zero", AcpiExNode(0, 0, 0, "HIDX", "U", "CIDY"), true, false,
       "AcpiEx(HIDX,CIDY,U)"},
      {"display only, zero ids and empty texts", AcpiExNode(0, 0, 0, "", "", ""), true, false,
       "AcpiEx(,,)"},
      {"smallest node", AcpiExNode(0, 0, 0, "", "", ""), false, false,
       "AcpiEx(@@@0000,@@@0000,0x0,,,)"},
  };
  // Index 7 is the "smallest node" row, so keep it in step when adding rows above. The size is a
  // 4-byte header, three 4-byte ids and three lone terminators: 4 + 12 + 3 = 19.
  ASSERT_EQ(Cases[7].Node.size(), 19u);
  CheckRenderCases(Cases);
}

// The number of values comes from the node's length, rounded down. The partial row is 4 + 8 + 3 =
// 15 bytes, whose 11 payload bytes hold two whole values; the trailing 0xFF bytes would show up in
// the text if a third were read.
TEST_F(HardwareAcpiRenderTest, AcpiAdrValuesFromLength) {
  const RenderCase Cases[] = {
      {"one value", Node(Acpi, ACPI_ADR_DP, {U32(0x80010100)}), false, false,
       "AcpiAdr(0x80010100)"},
      {"three values in node order", Node(Acpi, ACPI_ADR_DP, {U32(0x1), U32(0x2), U32(0xABC)}),
       true, true, "AcpiAdr(0x1,0x2,0xABC)"},
      {"partial value not read", Node(Acpi, ACPI_ADR_DP, {U32(0x1), U32(0x2), Repeat(0xFF, 3)}),
       false, false, "AcpiAdr(0x1,0x2)"},
      // The Length field says less than one value; the first value is still
      // read, and the count of further values must not wrap around.
      {"length below one value", WithLength(Node(Acpi, ACPI_ADR_DP, {U32(0x1)}), 6), false, false,
       "AcpiAdr(0x1)"},
      {"length of a bare header", WithLength(Node(Acpi, ACPI_ADR_DP, {U32(0x1)}), 4), false, false,
       "AcpiAdr(0x1)"},
  };
  // Index 1 is the row with three values: 4 + 3 * 4 = 16 bytes.
  ASSERT_EQ(Cases[1].Node.size(), 16u);
  CheckRenderCases(Cases);
}

} // namespace
