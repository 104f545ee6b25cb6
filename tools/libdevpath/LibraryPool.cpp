// SPDX-License-Identifier: MIT
// The firmware tables of the library. The image libraries allocate through
// gBS->AllocatePool and gBS->FreePool; here gBS points at a constant table
// whose two pool slots call malloc and free, and every other slot is NULL
// (the libraries call no other service). These definitions take the place of
// platform/ServiceTables.cpp, whose archive member is then never linked; all
// three are hidden inside the shared library and never written, so calls
// from several threads share nothing but constants.
#include "tools/libdevpath/LibraryPool.h"

#include "platform/ServiceTables.h"

#include <nsg/devpath-testing.h>

#include <cstdlib>

namespace nsgdp {

namespace {

// Successful allocations left before the one that fails; negative: none
// fails.
thread_local long AllocationsBeforeFailure = -1;
thread_local bool Failed = false;

// The pool slots are EFIAPI (ms_abi on x86-64). Allocate stays out of line:
// inlined, its thread-local read becomes a __tls_get_addr call inside the
// ms_abi body, and GCC 12 keeps Size in %rdi across that SysV call, which
// clobbers it.
EFI_STATUS EFIAPI PoolAllocate(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  if (Buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  *Buffer = Allocate(Size);
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI PoolFree(VOID *Buffer) {
  Release(Buffer);
  return EFI_SUCCESS;
}

constexpr EFI_BOOT_SERVICES MallocBootServices = [] {
  EFI_BOOT_SERVICES Table{};
  Table.AllocatePool = PoolAllocate;
  Table.FreePool = PoolFree;
  return Table;
}();

} // namespace

__attribute__((noinline)) void *Allocate(std::size_t Size) {
  if (AllocationsBeforeFailure == 0) {
    AllocationsBeforeFailure = -1;
    Failed = true;
    return nullptr;
  }
  if (AllocationsBeforeFailure > 0)
    --AllocationsBeforeFailure;
  void *Block = std::malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr)
    Failed = true;
  return Block;
}

void StartCall() {
  Failed = false;
}

bool AllocationFailed() {
  return Failed;
}

void Release(void *Pointer) {
  std::free(Pointer);
}

} // namespace nsgdp

EFI_SYSTEM_TABLE *gST = nullptr;
EFI_BOOT_SERVICES *gBS = const_cast<EFI_BOOT_SERVICES *>(&nsgdp::MallocBootServices);
EFI_RUNTIME_SERVICES *gRT = nullptr;

// Compiled into every build; only the test build's version script exports it.
extern "C" void nsgdp_fail_allocation_after(long count) {
  nsgdp::AllocationsBeforeFailure = count < 0 ? -1 : count;
}
