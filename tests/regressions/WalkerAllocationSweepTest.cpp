// SPDX-License-Identifier: MIT
// Allocation-failure sweep over both path walkers and, through the
// binary-to-text walker, every renderer. For every k the k-th allocation is
// refused: the text-to-binary walker must return no path and name the
// failure; the binary-to-text walker must return no text and
// PathToTextOutOfResources (every allocation it makes is one the text needs,
// and a text lacking a piece is never handed out). No pool block may be left
// behind.
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"
#include "tests/corpus/PathCorpus.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/FirmwareFixture.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct SweepInput {
  std::string Text;
  bool SingleNode;
};

// Generated multi-node paths, and one node of every renderer's kind.
std::vector<SweepInput> Inputs() {
  std::vector<SweepInput> All;
  for (const std::string &P : corpus::GeneratePaths(40, 0xA110C))
    All.push_back({P, false});
  std::mt19937_64 Rng(0x5EE9);
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates())
    All.push_back({corpus::Instantiate(T.Template, Rng), true});
  return All;
}

std::u16string Widen(const std::string &Text) {
  return std::u16string(Text.begin(), Text.end());
}

class WalkerAllocationSweep : public FirmwareTestWithParam<SweepInput> {
protected:
  PathFromTextResult FromText(const std::u16string &Text) {
    const SweepInput &In = GetParam();
    return In.SingleNode ? TextToDeviceNode(Text.c_str()) : TextToDevicePath(Text.c_str());
  }
  PathToTextResult ToText(const Bytes &Path, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts) {
    const SweepInput &In = GetParam();
    return In.SingleNode ? DeviceNodeToText(Path.data(), Path.size(), DisplayOnly, AllowShortcuts)
                         : DevicePathToText(Path.data(), Path.size(), DisplayOnly, AllowShortcuts);
  }
};

TEST_P(WalkerAllocationSweep, TextToBinary) {
  const std::u16string Text = Widen(GetParam().Text);
  const std::size_t Count = SweepAllocations(
      Fw,
      [&] {
        PathFromTextResult Reference = FromText(Text);
        ASSERT_NE(Reference.Path, nullptr) << PathFromTextFaultText(Reference.Fault);
        gBS->FreePool(Reference.Path);
      },
      [&] {
        PathFromTextResult R = FromText(Text);
        EXPECT_EQ(R.Path, nullptr);
        EXPECT_TRUE(R.Fault == PathFromTextOutOfResources || R.Fault == PathFromTextParserFailed)
            << PathFromTextFaultText(R.Fault);
        if (R.Path != nullptr)
          gBS->FreePool(R.Path);
      });
  EXPECT_GE(Count, 1u);
}

TEST_P(WalkerAllocationSweep, BinaryToTextAndEveryRenderer) {
  PathFromTextResult Parsed = FromText(Widen(GetParam().Text));
  ASSERT_NE(Parsed.Path, nullptr) << PathFromTextFaultText(Parsed.Fault);
  const Bytes Path(Parsed.Path, Parsed.Path + Parsed.Size);
  gBS->FreePool(Parsed.Path);

  for (int Flags = 0; Flags < 4; ++Flags) {
    const BOOLEAN DisplayOnly = (Flags & 1) != 0;
    const BOOLEAN AllowShortcuts = (Flags & 2) != 0;
    SCOPED_TRACE("DisplayOnly " + std::to_string(DisplayOnly) + ", AllowShortcuts " +
                 std::to_string(AllowShortcuts));
    std::u16string Full;
    const std::size_t Count = SweepAllocations(
        Fw,
        [&] {
          PathToTextResult Reference = ToText(Path, DisplayOnly, AllowShortcuts);
          ASSERT_NE(Reference.Text, nullptr);
          Full.assign(Reference.Text, Reference.Length);
          gBS->FreePool(Reference.Text);
        },
        [&] {
          PathToTextResult R = ToText(Path, DisplayOnly, AllowShortcuts);
          EXPECT_EQ(R.Fault, PathToTextOutOfResources);
          if (R.Text != nullptr) {
            ADD_FAILURE() << "a text came back: " << std::string(R.Text, R.Text + R.Length)
                          << (std::u16string(R.Text, R.Length) == Full ? " (the whole text)" : "");
            gBS->FreePool(R.Text);
          }
        });
    ASSERT_GE(Count, 1u);
    // One allocation more than the render needs: nothing is refused.
    Fw.FailAllocationNumber(Count + 1);
    PathToTextResult Whole = ToText(Path, DisplayOnly, AllowShortcuts);
    ASSERT_NE(Whole.Text, nullptr);
    EXPECT_EQ(std::u16string(Whole.Text, Whole.Length), Full);
    gBS->FreePool(Whole.Text);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, WalkerAllocationSweep, ::testing::ValuesIn(Inputs()),
                         [](const ::testing::TestParamInfo<SweepInput> &Info) {
                           return (Info.param.SingleNode ? "Node" : "Path") +
                                  std::to_string(Info.index);
                         });

} // namespace
