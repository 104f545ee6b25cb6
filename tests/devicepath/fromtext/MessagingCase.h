// SPDX-License-Identifier: MIT
// Shared pieces of the messaging parser tests: the (keyword, text, node)
// rows and their checker come from the parser test support; added here are
// the expected messaging node, stored GUID bytes computed from a GUID's text
// and a suite-name helper.
#pragma once

#include "tests/devicepath/fromtext/ParseCase.h"

#include "tests/support/FirmwareFixture.h"

#include <cstdlib>
#include <string>

// An expected messaging (Type 0x03) node of SubType and Length.
inline ExpectedNode Msg(std::uint8_t SubType, std::size_t Length) {
  return ExpectedNode(0x03, SubType, Length);
}

// Stored bytes of a registry-format GUID text: Data1, Data2, Data3
// little-endian, then the last eight bytes in text order.
inline Bytes GuidBytes(const std::string &Text) {
  auto Hex = [&](std::size_t At, std::size_t Digits) {
    return std::strtoull(Text.substr(At, Digits).c_str(), nullptr, 16);
  };
  Bytes Out;
  const unsigned long long Data1 = Hex(0, 8), Data2 = Hex(9, 4), Data3 = Hex(14, 4);
  for (int I = 0; I < 4; ++I)
    Out.push_back(static_cast<std::uint8_t>(Data1 >> (8 * I)));
  for (unsigned long long Word : {Data2, Data3})
    for (int I = 0; I < 2; ++I)
      Out.push_back(static_cast<std::uint8_t>(Word >> (8 * I)));
  for (std::size_t At : {19u, 21u, 24u, 26u, 28u, 30u, 32u, 34u})
    Out.push_back(static_cast<std::uint8_t>(Hex(At, 2)));
  return Out;
}

inline std::string ParseCaseName(const ::testing::TestParamInfo<ParseCase> &Info) {
  return CaseName(Info.param.Name);
}

// One parameterised suite over a table of rows.
#define MESSAGING_PARSE_SUITE(Suite, Cases)                                                        \
  class Suite : public FirmwareTestWithParam<ParseCase> {};                                        \
  TEST_P(Suite, BuildsExactNode) {                                                                 \
    CheckParseCase(GetParam());                                                                    \
  }                                                                                                \
  INSTANTIATE_TEST_SUITE_P(Keywords, Suite, ::testing::ValuesIn(Cases), ParseCaseName)
