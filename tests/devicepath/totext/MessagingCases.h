// SPDX-License-Identifier: MIT
// Messaging renderer cases: each case is rendered through the dispatch table
// with the flags it names and again with every flag the node kind ignores
// flipped, and must give the same exact text each time. Only Ata, IPv4 and
// IPv6 read DisplayOnly; no messaging renderer reads AllowShortcuts.
#pragma once

#include "tests/devicepath/totext/RenderCase.h"

namespace msgtest {

using namespace nodetest;

constexpr UINT8 Msg = MESSAGING_DEVICE_PATH;

// A 16-byte Dns entry holding an IPv4 address.
inline Bytes Ip4Entry(UINT8 A, UINT8 B, UINT8 C, UINT8 D) {
  // Sized up front: growing a four-byte vector trips GCC 12's -O3 array-bounds check.
  Bytes Entry(16, 0);
  Entry[0] = A;
  Entry[1] = B;
  Entry[2] = C;
  Entry[3] = D;
  return Entry;
}

inline bool ReadsDisplayOnly(UINT8 SubType) {
  return SubType == MSG_ATAPI_DP || SubType == MSG_IPv4_DP || SubType == MSG_IPv6_DP;
}

inline void CheckMessagingCases(const RenderCase *Cases, std::size_t Count) {
  for (std::size_t I = 0; I < Count; ++I) {
    const RenderCase &Case = Cases[I];
    SCOPED_TRACE(Case.Name);
    ASSERT_EQ(Case.Node[0], Msg);
    const NodeRenderer Renderer = FindRenderer(Case.Node[0], Case.Node[1]);
    ASSERT_NE(Renderer, nullptr) << "no table entry for the node";
    for (int Variant = 0; Variant < 4; ++Variant) {
      const bool FlipShortcuts = (Variant & 1) != 0;
      const bool FlipDisplay = (Variant & 2) != 0;
      if (FlipDisplay && ReadsDisplayOnly(Case.Node[1])) {
        continue;
      }
      const bool DisplayOnly = Case.DisplayOnly != FlipDisplay;
      const bool AllowShortcuts = Case.AllowShortcuts != FlipShortcuts;
      EXPECT_EQ(RenderWith(Renderer, Case.Node, DisplayOnly, AllowShortcuts), Case.Expected)
          << "DisplayOnly " << DisplayOnly << ", AllowShortcuts " << AllowShortcuts;
    }
  }
}

template <std::size_t N>
void CheckMessagingCases(const RenderCase (&Cases)[N]) {
  CheckMessagingCases(Cases, N);
}

} // namespace msgtest
