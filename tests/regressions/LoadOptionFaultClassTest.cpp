// SPDX-License-Identifier: MIT
// Load options whose declared FilePathListLength and device paths do not fit
// the variable: the decoder must refuse them with a reason, reading nothing
// past the data it was given. The tool decodes through libnsgdevpath, on its
// own malloc pool: no simulator here (ASan sees every block).
#include "tools/devpath/LoadOption.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Attributes 1, FilePathListLength, description "A", then Tail.
Bytes Option(std::uint16_t FilePathListLength, const Bytes &Tail) {
  // Built by index: GCC 12 at -O2 reports a false array-bounds fault when
  // an empty tail is inserted into the ten-byte head.
  Bytes Data(10 + Tail.size(), 0);
  Data[0] = 0x01;
  Data[4] = static_cast<std::uint8_t>(FilePathListLength);
  Data[5] = static_cast<std::uint8_t>(FilePathListLength >> 8);
  Data[6] = 'A';
  for (std::size_t I = 0; I < Tail.size(); ++I)
    Data[10 + I] = Tail[I];
  return Data;
}

const Bytes PciAndEnd = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F, 0x7F, 0xFF, 0x04, 0x00};

struct RefusedOption {
  const char *Name;
  Bytes Data;
  const char *Reason; // part of the error message
};

const RefusedOption Refused[] = {
    {"ListLengthOneByteOver", Option(11, PciAndEnd), "exceeds"},
    {"ListLengthFFFF", Option(0xFFFF, PciAndEnd), "exceeds"},
    {"ListLengthWithNoListAtAll", Option(4, {}), "exceeds"},
    {"NodeLengthPastTheList", Option(6, {0x01, 0x01, 0x08, 0x00, 0x02, 0x1F}), "past the end"},
    {"NodeLengthZeroInTheList", Option(8, {0x01, 0x01, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00}),
     "below 4"},
    {"DescriptionWithoutNul",
     {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 'A', 0x00, 'B'},
     "no terminating NUL"},
    {"ShorterThanFixedPart", {0x01, 0x00, 0x00, 0x00, 0x00}, "shorter"},
};

class LoadOptionFaultClass : public testing::TestWithParam<RefusedOption> {};

TEST_P(LoadOptionFaultClass, RefusedWithReason) {
  const RefusedOption &C = GetParam();
  std::string Error;
  EXPECT_FALSE(devpath::DecodeLoadOption(C.Data, &Error).has_value());
  EXPECT_NE(Error.find(C.Reason), std::string::npos) << Error;
}

INSTANTIATE_TEST_SUITE_P(Regression, LoadOptionFaultClass, ::testing::ValuesIn(Refused),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// The list length fitting exactly is the boundary the refusals above sit on.
TEST(LoadOption, ListLengthExactlyFits) {
  std::string Error;
  auto Decoded = devpath::DecodeLoadOption(Option(10, PciAndEnd), &Error);
  ASSERT_TRUE(Decoded.has_value()) << Error;
  ASSERT_EQ(Decoded->Paths.size(), 1u);
  EXPECT_EQ(Decoded->Paths[0].Text, "Pci(0x1F,0x2)");
  EXPECT_TRUE(Decoded->OptionalData.empty());
}

} // namespace
