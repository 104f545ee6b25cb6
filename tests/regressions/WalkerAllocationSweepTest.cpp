// Allocation-failure sweep over both path walkers and, through the
// binary-to-text walker, every renderer. For every k the k-th allocation is
// refused: the text-to-binary walker must return no path and name the
// failure; the binary-to-text walker must return either no text and
// PathToTextOutOfResources or a text that only lacks pieces of the full one.
// No pool block may be left behind.
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"
#include "tests/corpus/PathCorpus.h"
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

bool IsSubsequence(const std::u16string &Part, const std::u16string &Whole) {
  std::size_t W = 0;
  for (char16_t C : Part) {
    while (W < Whole.size() && Whole[W] != C)
      ++W;
    if (W == Whole.size())
      return false;
    ++W;
  }
  return true;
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
  Fw.ClearAllocationFaults();
  PathFromTextResult Reference = FromText(Text);
  const std::size_t Count = Fw.AllocationsSinceFaultPlan();
  ASSERT_NE(Reference.Path, nullptr) << PathFromTextFaultText(Reference.Fault);
  gBS->FreePool(Reference.Path);
  ASSERT_GE(Count, 1u);
  for (std::size_t K = 1; K <= Count; ++K) {
    Fw.FailAllocationNumber(K);
    PathFromTextResult R = FromText(Text);
    EXPECT_EQ(R.Path, nullptr) << "allocation " << K << " of " << Count << " refused";
    EXPECT_TRUE(R.Fault == PathFromTextOutOfResources || R.Fault == PathFromTextParserFailed)
        << PathFromTextFaultText(R.Fault) << ", allocation " << K << " refused";
    if (R.Path != nullptr)
      gBS->FreePool(R.Path);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 0u) << "allocation " << K << " of " << Count << " refused";
  }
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
    Fw.ClearAllocationFaults();
    PathToTextResult Reference = ToText(Path, DisplayOnly, AllowShortcuts);
    const std::size_t Count = Fw.AllocationsSinceFaultPlan();
    ASSERT_NE(Reference.Text, nullptr);
    const std::u16string Full(Reference.Text, Reference.Length);
    gBS->FreePool(Reference.Text);
    ASSERT_GE(Count, 1u);
    for (std::size_t K = 1; K <= Count; ++K) {
      Fw.FailAllocationNumber(K);
      PathToTextResult R = ToText(Path, DisplayOnly, AllowShortcuts);
      if (R.Text == nullptr) {
        EXPECT_EQ(R.Fault, PathToTextOutOfResources) << "allocation " << K << " refused";
      } else {
        const std::u16string Partial(R.Text, R.Length);
        gBS->FreePool(R.Text);
        EXPECT_EQ(R.Fault, PathToTextOk);
        EXPECT_TRUE(IsSubsequence(Partial, Full))
            << "allocation " << K << " refused: text is not the full text with pieces left out";
      }
      EXPECT_EQ(Fw.Pool().LiveBlocks, 0u) << "allocation " << K << " of " << Count << " refused";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, WalkerAllocationSweep, ::testing::ValuesIn(Inputs()),
                         [](const ::testing::TestParamInfo<SweepInput> &Info) {
                           return (Info.param.SingleNode ? "Node" : "Path") +
                                  std::to_string(Info.index);
                         });

} // namespace
