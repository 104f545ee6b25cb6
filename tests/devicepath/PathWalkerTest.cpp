// SPDX-License-Identifier: MIT
// The binary walker's structural checks, the kind-length fallback to the
// generic form, instances, and the text walker's errors.
#include "tests/devicepath/PathTextSupport.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/FirmwareFixture.h"

namespace {

class PathWalker : public FirmwareTest {
protected:
  // PciRoot(0x0)/Pci(0x2,0x1)/\A plus the end node; node starts 0, 12, 18, 28.
  Bytes Sample() {
    BytesOutcome P = ParsePath("PciRoot(0x0)/Pci(0x2,0x1)/\\A");
    EXPECT_TRUE(P.Path);
    return P.Path.value_or(Bytes{});
  }
  const std::vector<std::size_t> Starts = {0, 12, 18, 28, 32};
};

TEST_F(PathWalker, SampleLayout) {
  Bytes P = Sample();
  ASSERT_EQ(P.size(), 32u);
  EXPECT_EQ(RenderPath(P).Text, "PciRoot(0x0)/Pci(0x2,0x1)/\\A");
}

// The walker sizes the text from the node headers before rendering: paths of
// the usual kinds, MAC's byte-by-byte appends included, take one allocation,
// and when that allocation is refused there is no text at all.
TEST_F(PathWalker, OneAllocationPerPath) {
  const char *Texts[] = {
      "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/"
      "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)/\\EFI\\BOOT\\BOOTX64.EFI",
      "PciRoot(0x0)/Pci(0x1C,0x0)/Pci(0x0,0x0)/MAC(001122334455,0x1)/"
      "IPv4(192.168.0.1,TCP,Static,192.168.0.2,192.168.0.254,255.255.255.0)",
      "PciRoot(0x0)/Pci(0x2,0x0)/NVMe(0x1,01-02-03-04-05-06-07-08),"
      "PciRoot(0x0)/Pci(0x14,0x0)/USB(0x1,0x0)/UsbMassStorage(0x1,0x2,0x3,0x4)",
  };
  for (const char *Text : Texts) {
    SCOPED_TRACE(Text);
    BytesOutcome P = ParsePath(Text);
    ASSERT_TRUE(P.Path);
    Fw.ClearAllocationFaults();
    TextOutcome Full = RenderPath(*P.Path);
    EXPECT_EQ(Full.Text, Text);
    EXPECT_EQ(Fw.AllocationsSinceFaultPlan(), 1u);
    Fw.FailAllocationNumber(1);
    TextOutcome Refused = RenderPath(*P.Path);
    EXPECT_FALSE(Refused.Text);
    EXPECT_EQ(Refused.Fault, PathToTextOutOfResources);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
  }
}

TEST_F(PathWalker, TruncationAtEveryOffset) {
  const Bytes Full = Sample();
  for (std::size_t Size = 0; Size < Full.size(); ++Size) {
    SCOPED_TRACE(Size);
    Bytes Cut(Full.begin(), Full.begin() + Size);
    TextOutcome R = RenderPath(Cut);
    // The node that the cut falls into, or the one that would start there.
    std::size_t Node = 0;
    while (Node + 1 < Starts.size() && Starts[Node + 1] <= Size)
      ++Node;
    if (Size == Starts[Node]) {
      EXPECT_EQ(R.Fault, PathToTextMissingEnd);
      ASSERT_TRUE(R.Text);
    } else {
      EXPECT_FALSE(R.Text);
      EXPECT_EQ(R.FaultOffset, Starts[Node]);
      EXPECT_EQ(R.Fault, Size - Starts[Node] < 4 ? PathToTextShortHeader : PathToTextLengthPastEnd);
    }
  }
}

TEST_F(PathWalker, BadLengthAtEveryNode) {
  const Bytes Full = Sample();
  for (std::size_t Node = 0; Node + 2 < Starts.size(); ++Node) { // the end node aside
    for (unsigned Length : {0u, 1u, 2u, 3u, 0xFFFFu, 33u}) {
      SCOPED_TRACE(testing::Message() << "node at " << Starts[Node] << " Length " << Length);
      Bytes P = Full;
      P[Starts[Node] + 2] = Length & 0xFF;
      P[Starts[Node] + 3] = Length >> 8;
      TextOutcome R = RenderPath(P);
      EXPECT_FALSE(R.Text);
      EXPECT_EQ(R.FaultOffset, Starts[Node]);
      EXPECT_EQ(R.Fault, Length < 4 ? PathToTextLengthTooSmall : PathToTextLengthPastEnd);
    }
  }
}

TEST_F(PathWalker, EndNodeStopsTheWalk) {
  Bytes P = Sample();
  P.insert(P.end(), {0xFF, 0xFF, 0x00, 0x00, 0x01}); // garbage after the end node
  TextOutcome R = RenderPath(P);
  EXPECT_EQ(R.Fault, PathToTextOk);
  EXPECT_EQ(R.Text, "PciRoot(0x0)/Pci(0x2,0x1)/\\A");
  EXPECT_EQ(RenderPath(Bytes{0x7F, 0xFF, 0x04, 0x00}).Text, "");
}

struct MisfitCase {
  const char *Name;
  Bytes Node; // without the end node
  const char *Text;
  bool AllowShortcuts = false;
};

// Nodes whose Length does not fit their kind, and nodes whose renderer writes
// nothing: generic form, which parses back to the same bytes.
const MisfitCase MisfitCases[] = {
    {"Pci one byte long", {0x01, 0x01, 0x07, 0x00, 0x01, 0x02, 0xAB}, "HardwarePath(0x1,0102AB)"},
    {"Acpi short", {0x02, 0x01, 0x08, 0x00, 0xD0, 0x41, 0x03, 0x0A}, "AcpiPath(0x1,D041030A)"},
    {"IPv4 of 20 bytes",
     {0x03, 0x0C, 0x14, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 6, 0, 1, 9},
     "Msg(0xC,0102030405060708000000000600"
     "0109)"},
    {"vendor shorter than its GUID", {0x04, 0x03, 0x05, 0x00, 0xEE}, "MediaPath(0x3,EE)"},
    {"file path without NUL", {0x04, 0x04, 0x06, 0x00, 0x41, 0x00}, "MediaPath(0x4,4100)"},
    // The terminator is a whole zero unit: U+0100 and U+3000 have a zero low
    // byte and do not end the name.
    {"file path of U+0100 without NUL",
     {0x04, 0x04, 0x06, 0x00, 0x00, 0x01},
     "MediaPath(0x4,0001)"},
    {"file path ending in U+3000 without NUL",
     {0x04, 0x04, 0x08, 0x00, 0x41, 0x00, 0x00, 0x30},
     "MediaPath(0x4,41000030)"},
    {"file path of odd Length",
     {0x04, 0x04, 0x07, 0x00, 0x41, 0x00, 0x00},
     "MediaPath(0x4,410000)"},
    {"AcpiEx strings unterminated",
     {0x02, 0x02, 0x13, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x42, 0x43},
     "AcpiPath(0x2,000000000000000000000000414243)"},
    {"BBS description unterminated",
     {0x05, 0x01, 0x09, 0x00, 1, 0, 0, 0, 0x58},
     "BbsPath(0x1,0100000058)"},
    {"AcpiAdr partial entry",
     {0x02, 0x03, 0x0A, 0x00, 1, 0, 0, 0, 2, 0},
     "AcpiPath(0x3,010000000200)"},
    {"Dns partial entry", {0x03, 0x1F, 0x06, 0x00, 0x00, 0x0A}, "Msg(0x1F,000A)"},
    {"UsbWwid odd", {0x03, 0x10, 0x0B, 0x00, 0, 0, 0, 0, 0, 0, 0x41}, "Msg(0x10,00000000000041)"},
    {"end of instance with data", {0x7F, 0x01, 0x05, 0x00, 0x00}, "Path(0x7F,0x1,00)"},
    {"Type 0xFF end node", {0xFF, 0xFF, 0x04, 0x00}, "Path(0xFF,0xFF,)"},
    {"unknown messaging subtype", {0x03, 0x07, 0x06, 0x00, 0x12, 0x34}, "Msg(0x7,1234)"},
    {"unknown type", {0x42, 0x01, 0x05, 0x00, 0x99}, "Path(0x42,0x1,99)"},
    // Renderers that write nothing for these nodes.
    {"file path with an empty name", {0x04, 0x04, 0x06, 0x00, 0x00, 0x00}, "MediaPath(0x4,0000)"},
    {"UART flow control of map 3",
     {0x03, 0x0A, 0x18, 0x00, 0x9D, 0x9A, 0x49, 0x37, 0x2F, 0x54, 0x89, 0x4C,
      0xA0, 0x26, 0x35, 0xDA, 0x14, 0x20, 0x94, 0xE4, 0x03, 0x00, 0x00, 0x00},
     "Msg(0xA,9D9A49372F54894CA02635DA142094E403000000)",
     true},
};

class PathMisfit : public FirmwareTestWithParam<MisfitCase> {};

TEST_P(PathMisfit, GenericFormAndBack) {
  const MisfitCase &C = GetParam();
  Bytes P = C.Node;
  P.insert(P.end(), {0x7F, 0xFF, 0x04, 0x00});
  TextOutcome R = RenderPath(P, false, C.AllowShortcuts);
  ASSERT_TRUE(R.Text);
  EXPECT_EQ(R.Fault, PathToTextOk);
  EXPECT_EQ(*R.Text, C.Text);
  // The same text between two other nodes: nothing vanishes around it.
  Bytes Between = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F};
  Between.insert(Between.end(), C.Node.begin(), C.Node.end());
  Between.insert(Between.end(), {0x01, 0x01, 0x06, 0x00, 0x03, 0x1F, 0x7F, 0xFF, 0x04, 0x00});
  EXPECT_EQ(RenderPath(Between, false, C.AllowShortcuts).Text,
            std::string("Pci(0x1F,0x2)/") + C.Text + "/Pci(0x1F,0x3)");
  BytesOutcome Back = ParsePath(C.Text);
  ASSERT_TRUE(Back.Path) << PathFromTextFaultText(Back.Fault);
  EXPECT_EQ(*Back.Path, P);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PathMisfit, testing::ValuesIn(MisfitCases), [](const auto &Info) {
  std::string Name;
  for (const char *C = Info.param.Name; *C; ++C)
    Name += isalnum(static_cast<unsigned char>(*C)) ? *C : '_';
  return Name;
});

TEST_F(PathWalker, VendorShortcutNeedsItsFields) {
  // A UART flow-control vendor node cut to its GUID: with AllowShortcuts the
  // shortcut would read past it, so the generic form stands in.
  BytesOutcome P = ParsePath("UartFlowCtrl(Hardware)");
  ASSERT_TRUE(P.Path);
  Bytes Node(P.Path->begin(), P.Path->begin() + 20);
  Node[2] = 20;
  Node.insert(Node.end(), {0x7F, 0xFF, 0x04, 0x00});
  TextOutcome With = RenderPath(Node, false, true);
  ASSERT_TRUE(With.Text);
  EXPECT_EQ(With.Text->rfind("Msg(0xA,", 0), 0u) << *With.Text;
  TextOutcome Without = RenderPath(Node, false, false);
  EXPECT_EQ(Without.Text, "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4)");
}

TEST_F(PathWalker, Instances) {
  const std::string Text = "PciRoot(0x0)/Pci(0x1,0x0),PciRoot(0x1),\\X";
  BytesOutcome P = ParsePath(Text);
  ASSERT_TRUE(P.Path);
  const Bytes &B = *P.Path;
  // Two end-of-instance nodes, then the end of the path.
  EXPECT_EQ(Bytes(B.begin() + 18, B.begin() + 22), (Bytes{0x7F, 0x01, 0x04, 0x00}));
  EXPECT_EQ(Bytes(B.end() - 4, B.end()), (Bytes{0x7F, 0xFF, 0x04, 0x00}));
  EXPECT_EQ(RenderPath(B).Text, Text);
}

TEST_F(PathWalker, MissingEndStillRenders) {
  Bytes P = Sample();
  P.resize(P.size() - 4);
  TextOutcome R = RenderPath(P);
  EXPECT_EQ(R.Fault, PathToTextMissingEnd);
  EXPECT_EQ(R.Text, "PciRoot(0x0)/Pci(0x2,0x1)/\\A");
}

TEST_F(PathWalker, SingleNodes) {
  const Bytes Pci = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F};
  PathToTextResult R = DeviceNodeToText(Pci.data(), Pci.size(), false, false);
  ASSERT_NE(R.Text, nullptr);
  EXPECT_EQ(Narrow(R.Text, R.Length), "Pci(0x1F,0x2)");
  gBS->FreePool(R.Text);

  Bytes Longer = Pci;
  Longer.push_back(0);
  R = DeviceNodeToText(Longer.data(), Longer.size(), false, false);
  EXPECT_EQ(R.Text, nullptr);
  EXPECT_EQ(R.Fault, PathToTextTrailingBytes);
  EXPECT_EQ(R.FaultOffset, 6u);

  std::u16string One = u"Pci(0x1F,0x2)";
  PathFromTextResult N = TextToDeviceNode(One.c_str());
  ASSERT_NE(N.Path, nullptr);
  EXPECT_EQ(Bytes(N.Path, N.Path + N.Size), Pci);
  gBS->FreePool(N.Path);

  for (const char16_t *Bad : {u"", u"Pci(1,2)/Pci(3,4)"}) {
    N = TextToDeviceNode(Bad);
    EXPECT_EQ(N.Path, nullptr);
  }
}

struct TextErrorCase {
  const char *Text;
  PathFromTextFault Fault;
  UINTN Position;
  bool SingleNode = false; // TextToDeviceNode instead of TextToDevicePath
};

const TextErrorCase TextErrors[] = {
    {"Foo(1)", PathFromTextUnknownKeyword, 0},
    {"PciRoot(0)/pci(1,2)", PathFromTextUnknownKeyword, 11},
    {"PciRoot(0)/Pci(1,2", PathFromTextUnbalanced, 14},
    {"PciRoot(0))", PathFromTextUnbalanced, 10},
    {"PciRoot(0)x/Pci(1,2)", PathFromTextTrailingText, 10},
    {"Pci(1,2)(3)", PathFromTextTrailingText, 8},
    {"Dns()", PathFromTextParserFailed, 0},
    {"Pci (1,2)", PathFromTextUnknownKeyword, 0},
    // A single node: a second node, or an instance, is no trailing text.
    {"Pci(1,2)/Pci(3,4)", PathFromTextNotOneNode, 8, true},
    {"Pci(1,2),Pci(3,4)", PathFromTextNotOneNode, 8, true},
    {"\\EFI/BOOT", PathFromTextNotOneNode, 4, true},
    {"", PathFromTextNotOneNode, 0, true},
    {"Pci(1,2)x", PathFromTextTrailingText, 8, true},
};

class PathTextErrors : public FirmwareTestWithParam<TextErrorCase> {};

TEST_P(PathTextErrors, FaultAndPosition) {
  const TextErrorCase &C = GetParam();
  const std::u16string Text = Wide(C.Text);
  PathFromTextResult R =
      C.SingleNode ? TextToDeviceNode(Text.c_str()) : TextToDevicePath(Text.c_str());
  EXPECT_EQ(R.Path, nullptr);
  if (R.Path != nullptr)
    gBS->FreePool(R.Path);
  EXPECT_EQ(R.Fault, C.Fault);
  EXPECT_EQ(R.FaultPosition, C.Position);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathTextErrors, testing::ValuesIn(TextErrors));

TEST_F(PathWalker, TextForms) {
  EXPECT_EQ(ParsePath("").Path, (Bytes{0x7F, 0xFF, 0x04, 0x00}));
  // Keywords that begin others are matched whole.
  EXPECT_EQ(RenderPath(*ParsePath("PciRoot(0x3)/Pci(0x1,0x2)").Path).Text,
            "PciRoot(0x3)/Pci(0x1,0x2)");
  // Separators inside parentheses belong to the node.
  EXPECT_EQ(RenderPath(*ParsePath("Uri(http://a/b)/Dns(1.2.3.4,5.6.7.8)").Path).Text,
            "Uri(http://a/b)/Dns(1.2.3.4,5.6.7.8)");
}

// The length limit of every conversion bounds each node text, not the
// whole path: a path of many nodes is as long as they make it.
TEST_F(PathWalker, TextLengthLimit) {
  const std::u16string Over(1000001, u'A');
  const std::u16string At(1000000, u'A');
  std::u16string ManyNodes = u"Pci(0x1,0x0)";
  for (int I = 1; I < 100000; ++I)
    ManyNodes += u"/Pci(0x1,0x0)";
  struct Case {
    const char *Name;
    std::u16string Text;
    bool WholePath;
    PathFromTextFault Fault;
    UINTN Position;
    UINTN Size;
  } const Cases[] = {
      {"one node text over the limit", Over, true, PathFromTextTooLong, 0, 0},
      {"second node text over the limit", u"Pci(0x0,0x0)/" + Over, true, PathFromTextTooLong, 13,
       0},
      {"single node over the limit", Over, false, PathFromTextTooLong, 0, 0},
      // A file path node of a million characters does not fit its Length.
      {"node text at the limit", At, true, PathFromTextParserFailed, 0, 0},
      {"100,000 nodes, 1.3 million characters", ManyNodes, true, PathFromTextOk, 0, 6 * 100000 + 4},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    PathFromTextResult R =
        C.WholePath ? TextToDevicePath(C.Text.c_str()) : TextToDeviceNode(C.Text.c_str());
    EXPECT_EQ(R.Fault, C.Fault);
    EXPECT_EQ(R.FaultPosition, C.Position);
    EXPECT_EQ(R.Size, C.Size);
    EXPECT_EQ(R.Path == nullptr, C.Fault != PathFromTextOk);
    if (R.Path != nullptr)
      gBS->FreePool(R.Path);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
  }
}

std::string PciChain(std::size_t Nodes) {
  std::string Text = "PciRoot(0x0)";
  for (std::size_t I = 0; I < Nodes; ++I)
    Text += "/Pci(0x" + std::to_string(I % 8) + ",0x0)";
  return Text;
}

// AcpiAdr nodes of eight ADRs with ten-digit texts: about 2.8 characters a
// byte, more than the walker expects of a fixed layout, so that the text
// outgrows the buffer sized from the node headers.
std::string AdrChain(std::size_t Nodes) {
  std::string Text = "PciRoot(0x0)";
  for (std::size_t I = 0; I < Nodes; ++I) {
    Text += "/AcpiAdr(0x" + std::to_string(80000000 + I);
    for (int Adr = 1; Adr < 8; ++Adr)
      Text += ",0xFFFFFFFF";
    Text += ")";
  }
  return Text;
}

struct RefusedAllocationCase {
  const char *Name;
  std::string Text;
  bool DisplayOnly;
  bool AllowShortcuts;
  bool SweepParse = true; // off where parsing the text thousands of times is too slow
};

// Paths whose rendering allocates in every way the walker and the renderers
// do: the presized text, growth by the appends, the walker's own growth on a
// long path, and the renderers' temporary copies (UsbWwid, Uri).
const RefusedAllocationCase RefusedAllocationCases[] = {
    {"UsbWwid copy between fixed nodes",
     "PciRoot(0x0)/Pci(0x1,0x0)/UsbWwid(0x1,0x2,0x3,\"AB\")/"
     "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)",
     false, false},
    {"Dns, instances and a file path",
     "PciRoot(0x0)/Pci(0x1,0x0)/Dns(1.2.3.4,5.6.7.8),UsbWwid(0x1,0x2,0x3,\"AB\")/\\EFI\\X", false,
     false},
    {"Uri copy, shown only", "PciRoot(0x0)/Pci(0x2,0x0)/MAC(001122334455,0x1)/Uri(http://a/b)",
     true, false},
    {"UART flow control of map 3 in the generic form",
     "PciRoot(0x0)/Pci(0x1F,0x2)/Msg(0xA,9D9A49372F54894CA02635DA142094E403000000)", false, true},
    {"text longer than the buffer sized from the headers", AdrChain(300), false, false, false},
    {"parameters longer than the text walker's own scratch, then shorter and longer ones",
     "VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C," + std::string(600, 'A') +
         ")/Pci(0x0,0x0)/VenMsg(8BE4DF61-93CA-11D2-AA0D-00E098032B8C," + std::string(300, 'B') +
         ")/VenMedia(8BE4DF61-93CA-11D2-AA0D-00E098032B8C," + std::string(2000, 'C') + ")",
     false, false},
};

// The walker sizes its buffer once from the node headers; a text that
// outgrows that size doubles it. Either way a handful of allocations however
// long the path (growing by each node's text copied the whole text again
// every other node), and a buffer within twice the text and one node's room.
TEST_F(PathWalker, LongPathGrowsByAFactor) {
  struct Case {
    const char *Name;
    Bytes (*Node)(std::size_t I); // the I-th node
    std::size_t MaxAllocations;
  };
  const Case Cases[] = {
      {"Pci nodes: sized once",
       [](std::size_t I) {
         return Bytes{0x01, 0x01, 0x06, 0x00, static_cast<std::uint8_t>(I % 8), 0x1F};
       },
       1},
      {"AcpiAdr nodes of eight ten-digit ADRs: outgrow the size",
       [](std::size_t I) {
         Bytes N = {0x02, 0x03, 36, 0x00};
         for (int Adr = 0; Adr < 8; ++Adr)
           N.insert(N.end(), {static_cast<std::uint8_t>(I), 0xFF, 0xFF, 0xFF});
         return N;
       },
       16},
  };
  for (const Case &C : Cases) {
    for (std::size_t Nodes : {6000u, 24000u, 60000u}) {
      SCOPED_TRACE(std::string(C.Name) + ", " + std::to_string(Nodes) + " nodes");
      // Two instances of the nodes.
      Bytes P;
      for (std::size_t I = 0; I < Nodes; ++I) {
        const Bytes N = C.Node(I);
        P.insert(P.end(), N.begin(), N.end());
      }
      P.insert(P.end(), {0x7F, 0x01, 0x04, 0x00});
      P.insert(P.end(), P.begin(), P.end() - 4);
      P.insert(P.end(), {0x7F, 0xFF, 0x04, 0x00});
      Fw.ClearAllocationFaults();
      PathToTextResult R = DevicePathToText(P.data(), P.size(), false, false);
      ASSERT_NE(R.Text, nullptr);
      const std::size_t Allocations = Fw.AllocationsSinceFaultPlan();
      const std::size_t TextBytes = 2 * (R.Length + 1);
      EXPECT_LE(Allocations, C.MaxAllocations) << "text of " << R.Length << " characters";
      EXPECT_LE(Fw.BlockSize(R.Text), 2 * TextBytes + 256);
      gBS->FreePool(R.Text);
    }
  }
}

// Each allocation of a rendering refused in turn: never a text that lacks a
// piece, only no text and the fault, with no block left; every allocation is
// one the text needs. Parsing the same text fails cleanly too.
TEST_F(PathWalker, RefusedAllocationOutcomes) {
  for (const RefusedAllocationCase &C : RefusedAllocationCases) {
    SCOPED_TRACE(C.Name);
    BytesOutcome Good;
    if (C.SweepParse) {
      SweepAllocations(
          Fw, [&] { Good = ParsePath(C.Text); },
          [&] {
            BytesOutcome R = ParsePath(C.Text);
            EXPECT_FALSE(R.Path);
            EXPECT_TRUE(R.Fault == PathFromTextOutOfResources ||
                        R.Fault == PathFromTextParserFailed);
          });
    } else {
      Fw.ClearAllocationFaults();
      Good = ParsePath(C.Text);
    }
    ASSERT_TRUE(Good.Path) << PathFromTextFaultText(Good.Fault);

    TextOutcome Full;
    const std::size_t RenderAllocations = SweepAllocations(
        Fw, [&] { Full = RenderPath(*Good.Path, C.DisplayOnly, C.AllowShortcuts); },
        [&] {
          TextOutcome R = RenderPath(*Good.Path, C.DisplayOnly, C.AllowShortcuts);
          EXPECT_EQ(R.Text, std::nullopt);
          EXPECT_EQ(R.Fault, PathToTextOutOfResources);
        });
    ASSERT_TRUE(Full.Text);
    EXPECT_EQ(Full.Fault, PathToTextOk);
    // One allocation more than the render needs: nothing is refused.
    Fw.FailAllocationNumber(RenderAllocations + 1);
    TextOutcome Whole = RenderPath(*Good.Path, C.DisplayOnly, C.AllowShortcuts);
    EXPECT_EQ(Whole.Text, Full.Text) << "nothing refused";
    EXPECT_EQ(Whole.Fault, PathToTextOk);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
  }
  Fw.ClearAllocationFaults();
}

// Reading text, the walker allocates the path it returns (doubling when
// short) and, only for parameters longer than its own array, a scratch copy
// that doubles too; every other allocation is a parser's node. File path
// nodes are written into the path itself.
// The parsers write their nodes into the path: a whole-path parse allocates
// the path buffer and its growth from 256 bytes, and a pool scratch for
// the parameters only when a node's parameters outgrow the walk's own 256
// characters (and its doublings after that); no node of its own.
TEST_F(PathWalker, TextToPathAllocations) {
  const std::string Guid = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C";
  const std::string Boot = "PciRoot(0x0)/Pci(0x1,0x0)/Sata(0x0,0xFFFF,0x0)/HD(1,GPT," + Guid +
                           ",0x800,0x100000)/\\EFI\\BOOT\\BOOTX64.EFI";
  struct Case {
    const char *Name;
    std::string Text;
    std::size_t ScratchBuffers; // pool buffers the parameters took
    bool RendersBack;           // the text is in the renderer's form
  } const Cases[] = {
      {"file path alone", "\\EFI\\BOOT\\BOOTX64.EFI", 0, true},
      {"boot entry", Boot, 0, true},
      {"two instances", Boot + "," + Boot, 0, true},
      {"network boot",
       "PciRoot(0x0)/Pci(0x2,0x0)/MAC(001122334455,0x1)/IPv4(0.0.0.0)/Uri(http://a/b)", 0, false},
      {"parameters of 650 characters", "VenHw(" + Guid + "," + std::string(612, 'A') + ")", 1,
       true},
      {"parameters longer than the scratch, shorter, then longer again",
       "VenHw(" + Guid + "," + std::string(600, 'A') + ")/Pci(0x0,0x0)/VenMsg(" + Guid + "," +
           std::string(300, 'B') + ")/VenMedia(" + Guid + "," + std::string(2000, 'C') + ")",
       2, true},
      {"1,000 nodes", PciChain(999), 0, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Fw.ClearAllocationFaults();
    BytesOutcome R = ParsePath(C.Text);
    ASSERT_TRUE(R.Path) << PathFromTextFaultText(R.Fault);
    // At most one path buffer per doubling from 256 bytes to the path's
    // size (a node that needs several takes them in one growth).
    std::size_t MostPathBuffers = 1;
    for (std::size_t Capacity = 256; Capacity < R.Path->size(); Capacity *= 2)
      ++MostPathBuffers;
    EXPECT_GE(Fw.AllocationsSinceFaultPlan(), 1 + C.ScratchBuffers);
    EXPECT_LE(Fw.AllocationsSinceFaultPlan(), MostPathBuffers + C.ScratchBuffers);
    if (C.RendersBack) {
      EXPECT_EQ(RenderPath(*R.Path).Text, C.Text);
    }
  }
}

// A node that cannot be reserved in the path is a memory fault, not a
// parser's: the path buffer's growth is refused while a parser creates its
// node.
TEST_F(PathWalker, NodeWithoutRoomInThePathIsOutOfResources) {
  const std::string Grows =
      "Pci(0x0,0x0)/VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C," + std::string(600, 'A') + ")";
  struct Case {
    const char *Name;
    std::string Text;
    std::size_t Refused; // the allocation refused
  } const Cases[] = {
      {"the first node's buffer", "Pci(0x0,0x0)", 1},
      {"the growth for a later node", Grows, 3}, // path, scratch, then the growth
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Fw.FailAllocationNumber(C.Refused);
    const BytesOutcome R = ParsePath(C.Text);
    Fw.ClearAllocationFaults();
    EXPECT_FALSE(R.Path);
    EXPECT_EQ(R.Fault, PathFromTextOutOfResources) << PathFromTextFaultText(R.Fault);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
  }
}

} // namespace
