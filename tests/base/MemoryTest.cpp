// SPDX-License-Identifier: MIT
// CopyBytes and ZeroBytes against a reference (memmove / plain fill) over a
// sweep of source and destination offsets and lengths inside one arena, so
// every overlap direction, alignment and word/tail split is exercised and any
// byte written outside the target range shows up.
#include "base/Memory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t ArenaSize = 192;
using Arena = std::array<UINT8, ArenaSize>;

Arena Pattern() {
  Arena A;
  for (std::size_t I = 0; I < ArenaSize; ++I)
    A[I] = static_cast<UINT8>(I * 7 + 1); // distinct values across the arena
  return A;
}

TEST(CopyBytes, MatchesMemmoveForEveryOverlapAndSplit) {
  const Arena Initial = Pattern();
  for (std::size_t Src = 0; Src <= 40; ++Src) {
    for (std::size_t Dst = 0; Dst <= 40; ++Dst) {
      for (std::size_t Len = 0; Len <= 100; ++Len) {
        Arena Actual = Initial;
        Arena Expected = Initial;
        std::memmove(Expected.data() + Dst, Expected.data() + Src, Len);
        VOID *Result = CopyBytes(Actual.data() + Dst, Actual.data() + Src, Len);
        ASSERT_EQ(Result, Actual.data() + Dst);
        ASSERT_EQ(Actual, Expected) << "src " << Src << " dst " << Dst << " len " << Len;
      }
    }
  }
}

TEST(CopyBytes, LargeDisjointAndOverlappingBlocks) {
  // Several thousand bytes run the word loop many times in both directions.
  constexpr std::size_t Size = 9000;
  struct Case {
    const char *Name;
    std::size_t Src, Dst, Len;
  } const Cases[] = {
      {"disjoint, destination above", 0, 4500, 4099},
      {"disjoint, destination below", 4500, 3, 4096},
      {"overlap, destination one above", 100, 101, 8000},
      {"overlap, destination one below", 101, 100, 8000},
      {"overlap, destination a word above", 0, 8, 8991},
      {"overlap, destination a word below", 8, 0, 8991},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<UINT8> Actual(Size), Expected(Size);
    for (std::size_t I = 0; I < Size; ++I)
      Actual[I] = Expected[I] = static_cast<UINT8>(I * 131 + I / 256);
    std::memmove(Expected.data() + C.Dst, Expected.data() + C.Src, C.Len);
    CopyBytes(Actual.data() + C.Dst, Actual.data() + C.Src, C.Len);
    EXPECT_EQ(Actual, Expected);
  }
}

TEST(CopyBytes, ZeroLengthTouchesNothing) {
  // Source and destination one byte past the end of real objects: any access
  // would be reported by AddressSanitizer.
  auto Src = std::make_unique<UINT8[]>(1);
  auto Dst = std::make_unique<UINT8[]>(1);
  EXPECT_EQ(CopyBytes(Dst.get() + 1, Src.get() + 1, 0), Dst.get() + 1);
  EXPECT_EQ(CopyBytes(Src.get() + 1, Src.get() + 1, 0), Src.get() + 1);
}

TEST(ZeroBytes, ClearsExactlyTheRange) {
  const Arena Initial = Pattern();
  for (std::size_t Off = 0; Off <= 16; ++Off) {
    for (std::size_t Len = 0; Len <= 120; ++Len) {
      Arena Actual = Initial;
      Arena Expected = Initial;
      std::memset(Expected.data() + Off, 0, Len);
      ASSERT_EQ(ZeroBytes(Actual.data() + Off, Len), Actual.data() + Off);
      ASSERT_EQ(Actual, Expected) << "offset " << Off << " len " << Len;
    }
  }
}

TEST(ZeroBytes, ZeroLengthTouchesNothing) {
  auto Buffer = std::make_unique<UINT8[]>(1);
  EXPECT_EQ(ZeroBytes(Buffer.get() + 1, 0), Buffer.get() + 1);
}

} // namespace
