// SPDX-License-Identifier: MIT
// The libraries compiled for the EFI target behave like the host build: the
// probe image, run through the host loader, prints exactly the lines the
// host-compiled probe produces.
#include "loader/ImageLoader.h"
#include "sim/FirmwareSimulator.h"
#include "tests/probe/ProbeLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the same probe twice, once compiled into the host program and once as a loaded image, and
// compares the lines. The host run hands each line to Collect through an untyped context pointer
// to the vector, while the image run writes to the simulated console, whose text SplitLines cuts
// back into lines.
VOID Collect(const CHAR16 *Line, VOID *Context) {
  static_cast<std::vector<std::u16string> *>(Context)->push_back(Line);
}

std::vector<std::u16string> SplitLines(const std::u16string &Text) {
  std::vector<std::u16string> Lines;
  std::size_t Start = 0;
  // For "a\r\nb\r\n" Start moves from 0 to 3 to 6, which is the text size; a tail without a line
  // end leaves it smaller.
  for (std::size_t End; (End = Text.find(u"\r\n", Start)) != std::u16string::npos; Start = End + 2)
    Lines.push_back(Text.substr(Start, End - Start));
  EXPECT_EQ(Start, Text.size()) << "output does not end with a line end";
  return Lines;
}

std::string Printable(const std::u16string &Text) {
  std::string Out;
  for (char16_t C : Text)
    Out += C < 0x80 ? static_cast<char>(C) : '?';
  return Out;
}

TEST(DevicePathProbe, ImagePrintsTheHostLines) {
  std::vector<std::u16string> HostLines;
  {
    sim::Firmware Host;
    RunDevicePathProbe(Collect, &HostLines);
    EXPECT_EQ(Host.Pool().LiveBlocks, 0u);
  }
  // Guards against two empty or very short outputs that would compare equal.
  ASSERT_GT(HostLines.size(), ProbeTextCount * 2);

  sim::Firmware Fw;
  loader::LoadedImage Image(loader::ReadImageFile(NSG_PROBE_IMAGE));
  EXPECT_GT(Image.RelocationsApplied(), 0u);
  EXPECT_EQ(Image.Start(Fw.ImageHandle(), Fw.SystemTable()), EFI_SUCCESS);
  std::vector<std::u16string> ImageLines = SplitLines(Fw.ConsoleOutput());
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
  EXPECT_EQ(Fw.Pool().BadFrees, 0u);

  ASSERT_EQ(ImageLines.size(), HostLines.size());
  for (std::size_t I = 0; I < HostLines.size(); ++I)
    EXPECT_EQ(Printable(ImageLines[I]), Printable(HostLines[I])) << "line " << I + 1;
}

} // namespace
