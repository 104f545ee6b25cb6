// SPDX-License-Identifier: MIT
// The path inventory's measure of a firmware path and its line layout, on
// the firmware simulator with a stand-in for the firmware's to-text protocol.
#include "tests/firmware/apps/InventoryLines.h"
#include "platform/ServiceTables.h"
#include "sim/FirmwareSimulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks how far a raw device path is measured, and the tab-separated lines made from it. The
// emitters hand each finished line to Collect, which stores it in a vector, and Fields cuts it up
// again for comparison. FakeProtocol takes the place of the firmware's text conversion and is
// steered through the global Fake, which must point at a live FakeFirmware before a call. The
// simulator's pool counters then show whether every buffer was given back.
const Bytes EndNode = {0x7F, 0xFF, 0x04, 0x00};
// A node is type, subtype and a 16-bit little-endian Length that includes this 4-byte header: 06
// 00 is 6, the header plus two bytes. The function byte comes before the device byte, the reverse
// of the text.
const Bytes PciNode = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F}; // Pci(0x1F,0x2)

Bytes Join(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes &Part : Parts)
    All.insert(All.end(), Part.begin(), Part.end());
  return All;
}

struct MeasureCase {
  const char *Name;
  Bytes Path;
  std::size_t Limit; // 0: the path's own size
  std::size_t Expected;
};

// The result is the sum of the node lengths, where the node that stops the walk adds only its
// 4-byte header. With an end-of-instance node in the middle that is 6 + 4 + 6 + 4 = 20. The node
// past the limit claims 0x0100 = 256 bytes where 194 of the 200 are left, so the result is 6 + 4 =
// 10.
TEST(InventoryLines, MeasureStopsAtTheEndOrAtTheFirstNodeItCannotTrust) {
  const MeasureCase Cases[] = {
      {"end node alone", EndNode, 0, 4},
      {"one node and the end", Join({PciNode, EndNode}), 0, 10},
      {"bytes after the end are not measured", Join({PciNode, EndNode, PciNode}), 0, 10},
      {"an end-of-instance node does not end the path",
       Join({PciNode, {0x7F, 0x01, 0x04, 0x00}, PciNode, EndNode}), 0, 20},
      {"the end node counts 4 bytes whatever its Length",
       {0x7F, 0xFF, 0x08, 0x00, 0, 0, 0, 0},
       0,
       4},
      {"Length below 4: its header only", Join({PciNode, {0x01, 0x01, 0x02, 0x00}, EndNode}), 0,
       10},
      {"Length 0: its header only, no endless walk",
       {0x01, 0x01, 0x00, 0x00, 0x7F, 0xFF, 4, 0},
       0,
       4},
      {"a node past the limit: its header only",
       Join({PciNode, {0x04, 0x04, 0x00, 0x01}, Bytes(252, 0)}), 200, 10},
      {"no end within the limit: all of it", Join({PciNode, PciNode, EndNode}), 12, 12},
      {"a limit below one header reads nothing", EndNode, 3, 0},
  };
  for (const MeasureCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A Limit of 0 selects the whole buffer, so the table cannot express a real limit of zero.
    EXPECT_EQ(MeasureFirmwarePath(C.Path.data(), C.Limit ? C.Limit : C.Path.size()), C.Expected);
  }
}

// The stand-in for the firmware's protocol: records the flags of each call
// and answers with Answer (NULL when Answer is empty and ReturnNull is set).
struct FakeFirmware {
  std::vector<std::pair<BOOLEAN, BOOLEAN>> Calls;
  std::u16string Answer = u"/Fw(1)";
  bool ReturnNull = false;
};
// The protocol function has no context parameter, so its state has to be reached through a global.
FakeFirmware *Fake;

CHAR16 *EFIAPI FakePathToText(const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN DisplayOnly,
                              BOOLEAN AllowShortcuts) {
  Fake->Calls.push_back({DisplayOnly, AllowShortcuts});
  if (Fake->ReturnNull)
    return nullptr;
  VOID *Text = nullptr;
  // In bytes, with the terminator: the six units of "/Fw(1)" need 14.
  const UINTN Size = 2 * (Fake->Answer.size() + 1);
  // The text comes from the boot services pool because the caller has to release it there, and the
  // pool counters then cover it too.
  if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, Size, &Text)))
    return nullptr;
  std::copy(Fake->Answer.c_str(), Fake->Answer.c_str() + Fake->Answer.size() + 1,
            static_cast<CHAR16 *>(Text));
  return static_cast<CHAR16 *>(Text);
}

// The first member, the conversion of a single node, is null, so the code under test may call only
// the path conversion.
const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL FakeProtocol = {nullptr, FakePathToText};

// Copies the line into a string of its own, so the emitter can release its buffer once this
// returns.
VOID Collect(const CHAR16 *Line, VOID *Context) {
  static_cast<std::vector<std::u16string> *>(Context)->push_back(Line);
}

// Keeps empty fields and always returns one field more than there are tabs. This recovers the
// layout only because tabs inside values are escaped.
std::vector<std::u16string> Fields(const std::u16string &Line) {
  std::vector<std::u16string> Out;
  std::size_t Start = 0;
  for (std::size_t Tab; (Tab = Line.find(u'\t', Start)) != std::u16string::npos; Start = Tab + 1)
    Out.push_back(Line.substr(Start, Tab - Start));
  Out.push_back(Line.substr(Start));
  return Out;
}

struct LineCase {
  const char *Name;
  Bytes Path;
  bool WithProtocol;
  std::u16string Answer;
  bool ReturnNull;
  // In order: record kind, label, bytes in hex, result of the walk, our two texts, the firmware's
  // two texts. A text starts with "=", a reason for its absence with "!", so the empty text of a
  // lone end node is "=" and stays distinct from a failure.
  std::vector<std::u16string> Expected; // the eight fields
  std::size_t FirmwareCalls;
};

TEST(InventoryLines, LineHoldsBytesWalkOurTextsAndTheFirmwareTexts) {
  const LineCase Cases[] = {
      {"well formed, both texts",
       Join({PciNode, EndNode}),
       true,
       u"/Fw(1)",
       false,
       {u"path", u"o", u"01010600021F7FFF0400", u"ok", u"=Pci(0x1F,0x2)", u"=Pci(0x1F,0x2)",
        u"=/Fw(1)", u"=/Fw(1)"},
       2},
      {"no protocol",
       Join({PciNode, EndNode}),
       false,
       u"",
       false,
       {u"path", u"o", u"01010600021F7FFF0400", u"ok", u"=Pci(0x1F,0x2)", u"=Pci(0x1F,0x2)",
        u"!no to-text protocol", u"!no to-text protocol"},
       0},
      {"the firmware answers NULL",
       Join({PciNode, EndNode}),
       true,
       u"",
       true,
       {u"path", u"o", u"01010600021F7FFF0400", u"ok", u"=Pci(0x1F,0x2)", u"=Pci(0x1F,0x2)",
        u"!NULL", u"!NULL"},
       2},
      {"malformed: the firmware is not asked",
       {0x01, 0x01, 0x02, 0x00},
       true,
       u"/Fw(1)",
       false,
       {u"path", u"o", u"01010200", u"node Length below 4 at 0", u"!node Length below 4",
        u"!node Length below 4", u"!not asked: malformed path", u"!not asked: malformed path"},
       0},
      {"no end node: rendered, reported, not trusted",
       PciNode,
       true,
       u"/Fw(1)",
       false,
       {u"path", u"o", u"01010600021F", u"the path has no end-of-path node at 6", u"=Pci(0x1F,0x2)",
        u"=Pci(0x1F,0x2)", u"!not asked: malformed path", u"!not asked: malformed path"},
       0},
      {"tab, caret, control and non-ASCII units escaped",
       EndNode,
       true,
       u"a\tb^c\r\u00E9\U0001F600",
       false,
       {u"path", u"o", u"7FFF0400", u"ok", u"=", u"=", u"=a^0009b^005Ec^000D^00E9^D83D^DE00",
        u"=a^0009b^005Ec^000D^00E9^D83D^DE00"},
       2},
  };
  for (const LineCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new simulator for each case, so the pool counters below belong to that case alone.
    sim::Firmware Firmware;
    FakeFirmware State;
    State.Answer = C.Answer;
    State.ReturnNull = C.ReturnNull;
    Fake = &State;
    std::vector<std::u16string> Lines;
    EmitInventoryLine(u"o", C.Path.data(), C.Path.size(), C.WithProtocol ? &FakeProtocol : nullptr,
                      Collect, &Lines);
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Fields(Lines[0]), C.Expected);
    EXPECT_EQ(State.Calls.size(), C.FirmwareCalls);
    if (C.FirmwareCalls == 2) {
      // The plain text is asked for first, then the one with both flags set, matching the order of
      // the last two fields.
      EXPECT_EQ(State.Calls[0], std::make_pair(BOOLEAN{0}, BOOLEAN{0}));
      EXPECT_EQ(State.Calls[1], std::make_pair(BOOLEAN{1}, BOOLEAN{1}));
    }
    // Our texts, the line and the firmware's answers are all released.
    EXPECT_EQ(Firmware.Pool().LiveBlocks, 0u);
    // Live blocks alone would not reveal a buffer that was released wrongly.
    EXPECT_EQ(Firmware.Pool().BadFrees, 0u);
  }
}

TEST(InventoryLines, EmptyPathAndNotesKeepTheLayout) {
  sim::Firmware Firmware;
  std::vector<std::u16string> Lines;
  EmitInventoryLine(u"handle\t1", nullptr, 0, nullptr, Collect, &Lines);
  EmitInventoryNote(u"loaded-image", u"no file path", Collect, &Lines);
  ASSERT_EQ(Lines.size(), 2u);
  const auto Empty = Fields(Lines[0]);
  ASSERT_EQ(Empty.size(), 8u);
  // The tab becomes "^0009" and the label's own "1" follows. Unescaped, it would have made a ninth
  // field.
  EXPECT_EQ(Empty[1], u"handle^00091");
  EXPECT_EQ(Empty[2], u"-");
  EXPECT_EQ(Empty[3], u"the path has no end-of-path node at 0");
  EXPECT_EQ(Lines[1], u"note\tloaded-image\tno file path");
  EXPECT_EQ(Firmware.Pool().LiveBlocks, 0u);
}

TEST(InventoryLines, OptionsLineShowsTheBytesUpToTheLimit) {
  sim::Firmware Firmware;
  const Bytes Options = {0x61, 0x00, 0x00, 0x00};
  // One byte over the limit, to show where the output is cut.
  const Bytes Long(InventoryPathLimit + 1, 0xAB);
  std::vector<std::u16string> Lines;
  EmitInventoryOptions(Options.data(), static_cast<UINT32>(Options.size()), Collect, &Lines);
  EmitInventoryOptions(nullptr, 8, Collect, &Lines);
  EmitInventoryOptions(Options.data(), 0, Collect, &Lines);
  EmitInventoryOptions(Long.data(), static_cast<UINT32>(Long.size()), Collect, &Lines);
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0], u"options\t61000000");
  EXPECT_EQ(Lines[1], u"options\t-");
  EXPECT_EQ(Lines[2], u"options\t-");
  // "options" and the tab are 8 units, then two digits for each byte up to the limit; the extra
  // byte would have added two more.
  EXPECT_EQ(Lines[3].size(), 8 + 2 * InventoryPathLimit);
  EXPECT_EQ(Firmware.Pool().LiveBlocks, 0u);
}

} // namespace
