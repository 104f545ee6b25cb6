// SPDX-License-Identifier: MIT
// USB messaging nodes to text: by port, by serial number with its temporary
// terminated copy, and by class with the class keywords.
#include "tests/devicepath/totext/MessagingCases.h"
#include "tests/support/FirmwareFixture.h"

#include <algorithm>
#include <memory>

namespace {

using namespace msgtest;

// Checks the texts of USB nodes, and for the serial number node also its memory use. Tables of
// nodes and expected texts cover the plain rendering. The serial number tests go further: they
// place the node at even and odd addresses, count pool allocations and refuse chosen ones.
// Together they fix that a copy is made only for a serial at an odd address, that it is released
// again, and that a refusal adds no part of the text while marking the buffer.
class UsbRenderTest : public FirmwareTest {};

// CHAR16 units, little-endian, with no terminator.
Bytes Units(std::u16string_view Text) {
  Bytes Out = Wide(Text);
  // Wide ends its text with a NUL unit. Cutting off those two bytes leaves only the node length to
  // say where the serial ends, and an empty text gives no bytes at all.
  Out.resize(Out.size() - 2);
  return Out;
}

// The header and the three 16-bit fields take 10 bytes, so the serial starts at offset 10 and
// "ABC" makes the node 16 bytes long. The fields are stored as interface, vendor, product.
Bytes UsbWwidNode(std::u16string_view Serial) {
  return Node(Msg, MSG_USB_WWID_DP, {U16(0x1), U16(0x1234), U16(0x5678), Units(Serial)});
}

TEST_F(UsbRenderTest, UsbByPort) {
  const RenderCase Cases[] = {
      {"port and interface", Node(Msg, MSG_USB_DP, {U8(1), U8(2)}), false, false, "USB(0x1,0x2)"},
      {"all ones", Node(Msg, MSG_USB_DP, {U8(0xFF), U8(0xFF)}), false, false, "USB(0xFF,0xFF)"},
  };
  CheckMessagingCases(Cases);
}

TEST_F(UsbRenderTest, UsbWwidSerialFromLength) {
  const std::string Head = "UsbWwid(0x1234,0x5678,0x1,";
  // The serial's unit count is (length - 10) / 2, so length 15 gives two units and 11 gives none.
  // Lengths 9 and 0 would go below zero in that subtraction and must give an empty serial instead
  // of a huge count. Serials with a NUL inside are built with an explicit size, because a view
  // made from the bare literal would stop at the first NUL.
  const RenderCase Cases[] = {
      {"serial without terminator", UsbWwidNode(u"ABC"), false, false, Head + "\"ABC\")"},
      {"serial with its own terminator", UsbWwidNode(std::u16string_view(u"AB\0", 3)), false, false,
       Head + "\"AB\")"},
      {"serial stops at an inner NUL", UsbWwidNode(std::u16string_view(u"A\0C", 3)), false, false,
       Head + "\"A\")"},
      {"one character", UsbWwidNode(u"Z"), false, false, Head + "\"Z\")"},
      {"length 10, empty serial", UsbWwidNode(u""), false, false, Head + "\"\")"},
      {"odd length drops the half character", WithLength(UsbWwidNode(u"ABC"), 15), false, false,
       Head + "\"AB\")"},
      {"length 11, empty serial", WithLength(UsbWwidNode(u"A"), 11), false, false, Head + "\"\")"},
      {"length below the fixed fields, empty serial", WithLength(UsbWwidNode(u"ABC"), 9), false,
       false, Head + "\"\")"},
      {"length 0, empty serial", WithLength(UsbWwidNode(u"ABC"), 0), false, false, Head + "\"\")"},
      {"serial units above ASCII", UsbWwidNode(u"\u00E9\u263A"), false, false,
       Head + "\"\\u00E9\\u263A\")"},
      {"field order in the text: vendor, product, interface",
       Node(Msg, MSG_USB_WWID_DP, {U16(0xAAAA), U16(0xBBBB), U16(0xCCCC)}), false, false,
       "UsbWwid(0xBBBB,0xCCCC,0xAAAA,\"\")"},
  };
  CheckMessagingCases(Cases);
}

// The node in an exact-size block at its (aligned) start, so that a read
// past the node is still reported; the text is freed and returned.
std::string RenderAligned(NodeRenderer Renderer, const Bytes &NodeBytes) {
  // The block starts at an even address and the serial lies 10 bytes in, so it is aligned for
  // CHAR16. RenderWith would place this node at an odd address, and the serial with it.
  std::unique_ptr<UINT8[]> Block(new UINT8[NodeBytes.size()]);
  std::copy(NodeBytes.begin(), NodeBytes.end(), Block.get());
  TextBuffer Buffer = {nullptr, 0, 0, 0};
  Renderer(&Buffer, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Block.get()), false, false);
  if (Buffer.Str == nullptr)
    return std::string();
  std::string Text = Narrow(std::u16string_view(Buffer.Str, Buffer.Count));
  gBS->FreePool(Buffer.Str);
  return Text;
}

// OddAddress chooses between RenderWith, which shifts the node by one byte, and RenderAligned.
struct CopyCase {
  const char *Name;
  Bytes Node;
  bool OddAddress;
  std::size_t Allocations; // the copy, if any, and the text buffer
  std::string Expected;
};

// A serial number is copied only when it does not sit at CHAR16 alignment,
// and the copy is released before the renderer returns; in place or copied,
// it ends at the node's end or at a NUL inside it.
TEST_F(UsbRenderTest, UsbWwidCopiesOnlyWhenNeeded) {
  const std::string Head = "UsbWwid(0x1234,0x5678,0x1,";
  // The whole text goes into an empty buffer with one allocation, and a copy makes it two.
  // Alignment decides that, not a missing terminator: the unterminated serial at an even address
  // still costs one. An empty serial has nothing to copy, so it costs one even at an odd address.
  const CopyCase Cases[] = {
      {"unterminated", UsbWwidNode(u"ABC"), false, 1, Head + "\"ABC\")"},
      {"a NUL inside", UsbWwidNode(std::u16string_view(u"AB\0C", 4)), false, 1, Head + "\"AB\")"},
      {"a NUL inside at an odd address", UsbWwidNode(std::u16string_view(u"AB\0C", 4)), true, 2,
       Head + "\"AB\")"},
      {"unterminated at an odd address", UsbWwidNode(u"ABC"), true, 2, Head + "\"ABC\")"},
      {"terminated", UsbWwidNode(std::u16string_view(u"ABC\0", 4)), false, 1, Head + "\"ABC\")"},
      {"terminated at an odd address", UsbWwidNode(std::u16string_view(u"ABC\0", 4)), true, 2,
       Head + "\"ABC\")"},
      {"empty", UsbWwidNode(u""), false, 1, Head + "\"\")"},
      {"empty at an odd address", UsbWwidNode(u""), true, 1, Head + "\"\")"},
  };
  for (const CopyCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Taken for each case because the pool's total keeps running through the loop.
    const std::size_t Before = Fw.Pool().Allocations;
    const std::string Text = Case.OddAddress ? RenderWith(RenderUsbWwid, Case.Node, false, false)
                                             : RenderAligned(RenderUsbWwid, Case.Node);
    EXPECT_EQ(Text, Case.Expected);
    EXPECT_EQ(Fw.Pool().Allocations - Before, Case.Allocations);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 0u) << "the temporary copy was not released";
  }
}

// Text already in the buffer, then one renderer run with the N-th allocation
// refused; the text, and whether the buffer knows that it lacks a piece.
struct PrefixedRender {
  std::string Text;
  bool Lost;
  // Lets one EXPECT_EQ compare the text and the flag together.
  bool operator==(const PrefixedRender &) const = default;
};

// The prefix is written before the refusal is armed, so it always succeeds and FailingAllocation
// counts the renderer's own allocations. "Pre/" takes 2 * (0 + 8 + 2) = 20 bytes, too few for the
// USB text, so the renderer has to grow the buffer.
PrefixedRender RenderAfterPrefix(sim::Firmware &Fw, NodeRenderer Renderer, const Bytes &NodeBytes,
                                 std::size_t FailingAllocation) {
  PlacedNode Placed(NodeBytes);
  TextBuffer Buffer = {nullptr, 0, 0, 0};
  AppendFormatted(&Buffer, u"Pre/");
  EXPECT_NE(Buffer.Str, nullptr);
  Fw.FailAllocationNumber(FailingAllocation);
  Renderer(&Buffer, Placed.Get(), false, false);
  // A number above what the renderer allocates is still armed at this point and would otherwise
  // hit a later allocation.
  Fw.ClearAllocationFaults();
  EXPECT_EQ(Buffer.Str[Buffer.Count], u'\0');
  PrefixedRender Out{Narrow(std::u16string_view(Buffer.Str, Buffer.Count)), Buffer.Lost != 0};
  gBS->FreePool(Buffer.Str);
  return Out;
}

// Refusing the first or the second allocation must leave the prefix alone and set Lost. Refusing
// the third changes nothing, which shows that the renderer makes no more than two.
TEST_F(UsbRenderTest, UsbWwidCopyFailureAppendsNothing) {
  // The copy is the first allocation; the buffer growth the second.
  const PrefixedRender Refused = {"Pre/", true};
  EXPECT_EQ(RenderAfterPrefix(Fw, RenderUsbWwid, UsbWwidNode(u"ABCDEFGH"), 1), Refused);
  EXPECT_EQ(RenderAfterPrefix(Fw, RenderUsbWwid, UsbWwidNode(u"ABCDEFGH"), 2), Refused);
  EXPECT_EQ(RenderAfterPrefix(Fw, RenderUsbWwid, UsbWwidNode(u"ABCDEFGH"), 3),
            (PrefixedRender{"Pre/UsbWwid(0x1234,0x5678,0x1,\"ABCDEFGH\")", false}));
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);

  // From an empty buffer nothing is allocated for the text either.
  Fw.FailAllocationNumber(1);
  TextBuffer Buffer = {nullptr, 0, 0, 0};
  PlacedNode Placed(UsbWwidNode(u"ABC"));
  RenderUsbWwid(&Buffer, Placed.Get(), false, false);
  EXPECT_EQ(Buffer.Str, nullptr);
  EXPECT_EQ(Buffer.Count, 0u);
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
}

// Vendor and product are fixed; the three bytes after them choose the keyword and the values it
// shows.
Bytes UsbClassNode(UINT8 Class, UINT8 SubClass, UINT8 Protocol) {
  return Node(Msg, MSG_USB_CLASS_DP,
              {U16(0x1234), U16(0x5678), U8(Class), U8(SubClass), U8(Protocol)});
}

TEST_F(UsbRenderTest, UsbClassKeywords) {
  const std::string Values = "(0x1234,0x5678,0x1,0x2)";
  // A class with its own keyword leaves the class out and prints subclass and protocol. Under
  // class 0xFE the subclasses 1 to 3 have their own keywords and print the protocol alone, so
  // (0xFE, 1, 7) ends in 0x7. Anything else falls back to UsbClass with all five values, as
  // subclass 4 does. The last row keeps the subclass keywords tied to 0xFE: subclass 1 of class
  // 0xE0 is still UsbWireless. Fields of all ones are printed like other values.
  const RenderCase Cases[] = {
      {"audio", UsbClassNode(0x01, 1, 2), false, false, "UsbAudio" + Values},
      {"cdc control", UsbClassNode(0x02, 1, 2), false, false, "UsbCDCControl" + Values},
      {"hid", UsbClassNode(0x03, 1, 2), false, false, "UsbHID" + Values},
      {"image", UsbClassNode(0x06, 1, 2), false, false, "UsbImage" + Values},
      {"printer", UsbClassNode(0x07, 1, 2), false, false, "UsbPrinter" + Values},
      {"mass storage", UsbClassNode(0x08, 1, 2), false, false, "UsbMassStorage" + Values},
      {"hub", UsbClassNode(0x09, 1, 2), false, false, "UsbHub" + Values},
      {"cdc data", UsbClassNode(0x0A, 1, 2), false, false, "UsbCDCData" + Values},
      {"smart card", UsbClassNode(0x0B, 1, 2), false, false, "UsbSmartCard" + Values},
      {"video", UsbClassNode(0x0E, 1, 2), false, false, "UsbVideo" + Values},
      {"diagnostic", UsbClassNode(0xDC, 1, 2), false, false, "UsbDiagnostic" + Values},
      {"wireless", UsbClassNode(0xE0, 1, 2), false, false, "UsbWireless" + Values},
      {"firmware update drops class and subclass", UsbClassNode(0xFE, 1, 7), false, false,
       "UsbDeviceFirmwareUpdate(0x1234,0x5678,0x7)"},
      {"irda bridge", UsbClassNode(0xFE, 2, 0xFF), false, false,
       "UsbIrdaBridge(0x1234,0x5678,0xFF)"},
      {"test and measurement", UsbClassNode(0xFE, 3, 0), false, false,
       "UsbTestAndMeasurement(0x1234,0x5678,0x0)"},
      {"application class, other subclass", UsbClassNode(0xFE, 4, 1), false, false,
       "UsbClass(0x1234,0x5678,0xFE,0x4,0x1)"},
      {"application class, subclass 0", UsbClassNode(0xFE, 0, 1), false, false,
       "UsbClass(0x1234,0x5678,0xFE,0x0,0x1)"},
      {"class without a keyword", UsbClassNode(0x05, 1, 2), false, false,
       "UsbClass(0x1234,0x5678,0x5,0x1,0x2)"},
      {"class 0", UsbClassNode(0x00, 0, 0), false, false, "UsbClass(0x1234,0x5678,0x0,0x0,0x0)"},
      {"everything omitted",
       Node(Msg, MSG_USB_CLASS_DP, {U16(0xFFFF), U16(0xFFFF), Repeat(0xFF, 3)}), false, false,
       "UsbClass(0xFFFF,0xFFFF,0xFF,0xFF,0xFF)"},
      {"a subclass code of 1 outside class 0xFE", UsbClassNode(0xE0, 1, 0), false, false,
       "UsbWireless(0x1234,0x5678,0x1,0x0)"},
  };
  CheckMessagingCases(Cases);
}

} // namespace
