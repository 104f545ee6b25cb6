// SPDX-License-Identifier: MIT
// Pool routines against the simulator's pool: sizes, contents and ownership
// of every buffer, and what an allocation failure leaves behind. The fixture
// fails a test that leaves a block live, frees a bad pointer or allocates
// another pool type than EfiBootServicesData.
#include "base/Pool.h"

#include "platform/ServiceTables.h"
#include "tests/support/FirmwareFixture.h"

#include <cstring>
#include <vector>

namespace {

// Fixture whose helpers build a block with known contents and take snapshots of memory. The tests
// call the pool routines, then ask Fw whether a block is live, how large it is and how many
// allocations were made or failed. A test owns each block it gets back and must release it through
// gBS->FreePool before it ends.
class Pool : public FirmwareTest {
protected:
  // A pool block of Size bytes holding 1, 2, 3, ...
  UINT8 *PatternBlock(UINTN Size) {
    auto *Block = static_cast<UINT8 *>(PoolAllocate(Size));
    EXPECT_NE(Block, nullptr);
    // The values start at 1, and the largest block asked for here is 100 bytes, so no pattern byte
    // is 0 and a kept byte cannot be mistaken for a zeroed one.
    for (UINTN I = 0; I < Size; ++I)
      Block[I] = static_cast<UINT8>(I + 1);
    return Block;
  }

  // Copies the bytes out, so a snapshot stays usable after the block has been changed or released.
  static std::vector<UINT8> Bytes(const VOID *Buffer, UINTN Size) {
    auto *B = static_cast<const UINT8 *>(Buffer);
    return std::vector<UINT8>(B, B + Size);
  }
};

// Size 0 must also give a live block that has to be freed, which leaves NULL to mean failure
// alone.
TEST_F(Pool, AllocateGivesALiveBlockOfTheSize) {
  for (UINTN Size : {0u, 1u, 8u, 4096u}) {
    SCOPED_TRACE(Size);
    VOID *Block = PoolAllocate(Size);
    ASSERT_NE(Block, nullptr);
    EXPECT_TRUE(Fw.IsLiveBlock(Block));
    EXPECT_EQ(Fw.BlockSize(Block), Size);
    gBS->FreePool(Block);
  }
}

TEST_F(Pool, AllocateFailureGivesNull) {
  Fw.FailAllocationNumber(1);
  EXPECT_EQ(PoolAllocate(16), nullptr);
  // Shows that the NULL came from the armed failure and not from a refusal before the pool was
  // asked.
  EXPECT_EQ(Fw.Pool().FailedAllocations, 1u);
}

TEST_F(Pool, AllocateCopyHoldsExactlyTheSourceBytes) {
  std::vector<UINT8> Source(100);
  for (std::size_t I = 0; I < Source.size(); ++I)
    Source[I] = static_cast<UINT8>(0x30 + I);
  // 7, 8 and 9 lie on both sides of an eight-byte word, so the copy is checked with a tail only, a
  // whole word, and a word plus a tail.
  for (UINTN Size : {1u, 7u, 8u, 9u, 100u}) {
    SCOPED_TRACE(Size);
    VOID *Copy = PoolAllocateCopy(Size, Source.data());
    ASSERT_NE(Copy, nullptr);
    EXPECT_NE(Copy, Source.data());
    EXPECT_EQ(Fw.BlockSize(Copy), Size);
    EXPECT_EQ(Bytes(Copy, Size), std::vector<UINT8>(Source.begin(), Source.begin() + Size));
    gBS->FreePool(Copy);
  }
}

TEST_F(Pool, AllocateCopyOfNothingDoesNotReadTheSource) {
  // A NULL source would fault on any read.
  VOID *Copy = PoolAllocateCopy(0, nullptr);
  ASSERT_NE(Copy, nullptr);
  EXPECT_TRUE(Fw.IsLiveBlock(Copy));
  gBS->FreePool(Copy);
}

TEST_F(Pool, AllocateCopyFailureGivesNull) {
  UINT8 Source[4] = {1, 2, 3, 4};
  Fw.FailAllocationNumber(1);
  EXPECT_EQ(PoolAllocateCopy(sizeof(Source), Source), nullptr);
}

// The six bytes from Source + 1 are "abc" in little-endian UTF-16. The 0xEE in front of them would
// show up in a copy that started one byte early. With a terminator of 1 the block is 7 bytes, with
// 2 it is 8.
TEST_F(Pool, TerminatedCopyHoldsTheSourceBytesThenZeros) {
  // The source sits at an odd address, as a string inside a node can.
  const UINT8 Source[] = {0xEE, 'a', 0, 'b', 0, 'c', 0};
  for (UINTN Terminator : {1u, 2u}) {
    SCOPED_TRACE(Terminator);
    auto *Copy = static_cast<UINT8 *>(PoolAllocateTerminatedCopy(6, Source + 1, Terminator));
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Fw.BlockSize(Copy), 6 + Terminator);
    std::vector<UINT8> Expected(Source + 1, Source + 7);
    Expected.resize(6 + Terminator, 0);
    EXPECT_EQ(Bytes(Copy, 6 + Terminator), Expected);
    gBS->FreePool(Copy);
  }
  // An empty source may be NULL. The result is still a block of its own, holding just the
  // terminator, so it can be used as an empty string.
  auto *Empty = static_cast<CHAR16 *>(PoolAllocateTerminatedCopy(0, nullptr, sizeof(CHAR16)));
  ASSERT_NE(Empty, nullptr);
  EXPECT_EQ(Empty[0], 0);
  gBS->FreePool(Empty);

  Fw.FailAllocationNumber(1);
  EXPECT_EQ(PoolAllocateTerminatedCopy(6, Source + 1, 2), nullptr);
}

// A size and terminator whose sum wraps would allocate a few bytes and copy
// almost 2^64: refused before any allocation and before the source is read.
TEST_F(Pool, TerminatedCopyRefusesASizeThatWraps) {
  const UINT8 Source[] = {'a', 0};
  struct Case {
    const char *Name;
    UINTN Size, TerminatorSize;
  } const Cases[] = {
      {"sum is exactly 2^64", ~static_cast<UINTN>(0) - 1, 2},
      {"sum is 2^64 + 1", ~static_cast<UINTN>(0), 2},
      {"terminator wraps alone", 1, ~static_cast<UINTN>(0)},
  };
  // In the last row Size is only 1, and 1 + (2^64 - 1) wraps to 0, so a check that looked at Size
  // alone would miss it. The unchanged allocation count proves that the refusal comes before the
  // pool is called.
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::size_t Before = Fw.Pool().Allocations;
    EXPECT_EQ(PoolAllocateTerminatedCopy(C.Size, Source, C.TerminatorSize), nullptr);
    EXPECT_EQ(Fw.Pool().Allocations, Before);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
  }
}

TEST_F(Pool, ReallocateKeepsThePrefixZeroesTheRestAndReleasesTheOld) {
  struct Case {
    const char *Name;
    UINTN OldSize, NewSize;
    bool WithOld;
  } const Cases[] = {
      {"grow 6 to 10", 6, 10, true},         {"shrink 10 to 6", 10, 6, true},
      {"same size", 12, 12, true},           {"grow from empty", 0, 9, true},
      {"shrink to empty", 5, 0, true},       {"grow past several words", 17, 100, true},
      {"shrink across words", 100, 3, true}, {"no old buffer", 6, 10, false},
      {"no old buffer, empty", 0, 0, false},
  };
  // The new block must hold the first min(OldSize, NewSize) pattern bytes and zeros after them:
  // growing 6 to 10 gives 1 to 6 and four zeros. Without an old buffer OldSize is ignored, so the
  // row with 6 and 10 expects ten zeros. The old block must be gone even when the size stays the
  // same, so a caller may not go on using its old pointer.
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    UINT8 *Old = C.WithOld ? PatternBlock(C.OldSize) : nullptr;
    VOID *New = PoolReallocate(C.OldSize, C.NewSize, Old);
    ASSERT_NE(New, nullptr);
    EXPECT_TRUE(Fw.IsLiveBlock(New));
    EXPECT_EQ(Fw.BlockSize(New), C.NewSize);
    if (Old != nullptr) {
      EXPECT_FALSE(Fw.IsLiveBlock(Old)) << "old buffer not released";
    }
    std::vector<UINT8> Expected(C.NewSize, 0);
    for (UINTN I = 0; C.WithOld && I < C.OldSize && I < C.NewSize; ++I)
      Expected[I] = static_cast<UINT8>(I + 1);
    EXPECT_EQ(Bytes(New, C.NewSize), Expected);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 1u);
    gBS->FreePool(New);
  }
}

// A NULL result does not take the old buffer: the caller still owns it and must free it.
TEST_F(Pool, ReallocateFailureLeavesTheOldBufferIntactAndOwned) {
  UINT8 *Old = PatternBlock(6);
  const std::vector<UINT8> Before = Bytes(Old, 6);
  // Armed after PatternBlock, because the count starts at this call: number 1 is the allocation
  // made inside PoolReallocate.
  Fw.FailAllocationNumber(1);
  EXPECT_EQ(PoolReallocate(6, 10, Old), nullptr);
  EXPECT_TRUE(Fw.IsLiveBlock(Old));
  EXPECT_EQ(Fw.BlockSize(Old), 6u);
  EXPECT_EQ(Bytes(Old, 6), Before);
  EXPECT_EQ(Fw.Pool().LiveBlocks, 1u);
  gBS->FreePool(Old);
}

TEST_F(Pool, ReallocateFailureWithoutOldBufferLeavesNothing) {
  Fw.FailAllocationNumber(1);
  EXPECT_EQ(PoolReallocate(0, 10, nullptr), nullptr);
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
}

TEST_F(Pool, GrowKeepsThePrefixLeavesTheRestUnfilledAndReleasesTheOld) {
  // What a new block holds before anyone writes it: the bytes a grow past
  // Keep must leave as they are.
  VOID *Fresh = PoolAllocate(100);
  ASSERT_NE(Fresh, nullptr);
  // Taken from a block of 100 bytes, the largest NewSize in the table, so its first NewSize bytes
  // serve as the background for each row. This relies on the simulator giving new blocks the same
  // initial contents each time.
  const std::vector<UINT8> Unwritten = Bytes(Fresh, 100);
  gBS->FreePool(Fresh);

  // OldSize only sizes the pattern block. PoolGrow is never told it, so a caller must not pass a
  // Keep larger than the old block.
  struct Case {
    const char *Name;
    UINTN OldSize, Keep, NewSize;
    bool WithOld;
  } const Cases[] = {
      {"grow 6 to 10, keep all", 6, 6, 10, true}, {"keep part of the old", 6, 3, 10, true},
      {"keep nothing", 6, 0, 10, true},           {"same size", 12, 12, 12, true},
      {"past several words", 17, 17, 100, true},  {"shrink, keep what fits", 10, 6, 6, true},
      {"no old buffer", 0, 0, 9, false},          {"no old buffer, empty", 0, 0, 0, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    UINT8 *Old = C.WithOld ? PatternBlock(C.OldSize) : nullptr;
    auto *New = static_cast<UINT8 *>(PoolGrow(Old, C.Keep, C.NewSize));
    ASSERT_NE(New, nullptr);
    EXPECT_TRUE(Fw.IsLiveBlock(New));
    EXPECT_EQ(Fw.BlockSize(New), C.NewSize);
    if (Old != nullptr) {
      EXPECT_FALSE(Fw.IsLiveBlock(Old)) << "old buffer not released";
    }
    // Starts from the unwritten contents, not from zeros as for PoolReallocate. For sizes 6 and 10
    // with Keep 3 the block must read 1, 2, 3 and then seven bytes nobody wrote, even though the
    // old block held six.
    std::vector<UINT8> Expected(Unwritten.begin(), Unwritten.begin() + C.NewSize);
    for (UINTN I = 0; I < C.Keep; ++I)
      Expected[I] = static_cast<UINT8>(I + 1);
    EXPECT_EQ(Bytes(New, C.NewSize), Expected);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 1u);
    gBS->FreePool(New);
  }
}

TEST_F(Pool, GrowThatCannotBeDoneLeavesTheOldBufferIntactAndOwned) {
  struct Case {
    const char *Name;
    UINTN Keep, NewSize;
    bool FailAllocation;
  } const Cases[] = {
      {"allocation refused", 6, 10, true},
      {"keep more than the new size", 7, 6, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Eight bytes, so a Keep of 7 lies within the old block and the refusal can only come from the
    // new size of 6.
    UINT8 *Old = PatternBlock(8);
    const std::vector<UINT8> Before = Bytes(Old, 8);
    // The failure counter runs on across the rows, so each row compares against its own starting
    // value. It must rise by one for the refused allocation and stay put when Keep exceeds
    // NewSize.
    const UINTN Failed = Fw.Pool().FailedAllocations;
    if (C.FailAllocation)
      Fw.FailAllocationNumber(1);
    EXPECT_EQ(PoolGrow(Old, C.Keep, C.NewSize), nullptr);
    EXPECT_EQ(Fw.Pool().FailedAllocations, Failed + (C.FailAllocation ? 1 : 0));
    EXPECT_TRUE(Fw.IsLiveBlock(Old));
    EXPECT_EQ(Bytes(Old, 8), Before);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 1u);
    gBS->FreePool(Old);
  }
}

} // namespace
