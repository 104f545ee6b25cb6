// SPDX-License-Identifier: MIT
// The simulated pool: AllocatePool and FreePool with exact accounting and
// fault injection. New blocks are filled with a pattern so code that relies
// on pool memory being zero shows up; freed blocks are filled with another
// and held back for a while so a double free is still recognised.
#include "sim/SimulatorState.h"

#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

constexpr unsigned char FreshPattern = 0xA5;
constexpr unsigned char FreedPattern = 0xDD;
constexpr std::size_t QuarantineBlockLimit = 4096;
constexpr std::size_t QuarantineByteLimit = 16u << 20;

// Types a caller may ask AllocatePool for (EfiReservedMemoryType up to
// EfiPersistentMemory is 0..14; persistent memory cannot come from pool).
bool IsPoolType(EFI_MEMORY_TYPE Type) {
  return static_cast<UINT32>(Type) < 14;
}

} // namespace

VOID *Firmware::State::Allocate(std::size_t Size, EFI_MEMORY_TYPE Type) {
  ++AttemptsSincePlan;
  const bool Refused = (FailNumber != 0 && AttemptsSincePlan == FailNumber) ||
                       (FailAfterSet && AttemptsSincePlan > FailAfter);
  if (Refused) {
    ++Stats.FailedAllocations;
    return nullptr;
  }
  VOID *Block = std::malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr) {
    ++Stats.FailedAllocations;
    return nullptr;
  }
  std::memset(Block, FreshPattern, Size);
  LiveBlocks.emplace(Block, PoolBlock{Size, Type});
  ++Stats.Allocations;
  ++Stats.LiveBlocks;
  Stats.LiveBytes += Size;
  if (Type != EfiBootServicesData)
    ++Stats.OtherTypeAllocations;
  return Block;
}

void Firmware::State::ReleaseAll() {
  for (auto &[Block, Info] : LiveBlocks)
    std::free(Block);
  LiveBlocks.clear();
  for (auto &[Block, Size] : Quarantine)
    std::free(Block);
  Quarantine.clear();
  QuarantineBytes = 0;
}

EFI_STATUS EFIAPI Firmware::State::AllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size,
                                                VOID **Buffer) {
  State &St = Current();
  if (Buffer == nullptr || !IsPoolType(PoolType))
    return EFI_INVALID_PARAMETER;
  VOID *Block = St.Allocate(Size, PoolType);
  if (Block == nullptr)
    return EFI_OUT_OF_RESOURCES;
  *Buffer = Block;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Firmware::State::FreePool(VOID *Buffer) {
  State &St = Current();
  auto It = St.LiveBlocks.find(Buffer);
  if (It == St.LiveBlocks.end()) {
    ++St.Stats.BadFrees;
    return EFI_INVALID_PARAMETER;
  }
  const std::size_t Size = It->second.Size;
  St.LiveBlocks.erase(It);
  --St.Stats.LiveBlocks;
  St.Stats.LiveBytes -= Size;

  std::memset(Buffer, FreedPattern, Size);
  St.Quarantine.emplace_back(Buffer, Size);
  St.QuarantineBytes += Size;
  while (St.Quarantine.size() > QuarantineBlockLimit || St.QuarantineBytes > QuarantineByteLimit) {
    std::free(St.Quarantine.front().first);
    St.QuarantineBytes -= St.Quarantine.front().second;
    St.Quarantine.pop_front();
  }
  return EFI_SUCCESS;
}

PoolStats Firmware::Pool() const {
  return S->Stats;
}

void Firmware::FailAllocationNumber(std::size_t N) {
  S->AttemptsSincePlan = 0;
  S->FailNumber = N;
  S->FailAfterSet = false;
}

void Firmware::FailAllocationsAfter(std::size_t N) {
  S->AttemptsSincePlan = 0;
  S->FailNumber = 0;
  S->FailAfterSet = true;
  S->FailAfter = N;
}

void Firmware::ClearAllocationFaults() {
  S->AttemptsSincePlan = 0;
  S->FailNumber = 0;
  S->FailAfterSet = false;
}

std::size_t Firmware::AllocationsSinceFaultPlan() const {
  return S->AttemptsSincePlan;
}

bool Firmware::IsLiveBlock(const void *Buffer) const {
  return S->LiveBlocks.count(const_cast<VOID *>(Buffer)) != 0;
}

std::size_t Firmware::BlockSize(const void *Buffer) const {
  auto It = S->LiveBlocks.find(const_cast<VOID *>(Buffer));
  return It == S->LiveBlocks.end() ? 0 : It->second.Size;
}

} // namespace sim
