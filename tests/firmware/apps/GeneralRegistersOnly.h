// SPDX-License-Identifier: MIT
// U-Boot's x86-64 UEFI starts images with SSE disabled (CR4.OSFXSR clear):
// the first SSE instruction, such as the compiler's 16-byte zero fill of a
// local, raises an invalid-opcode fault and the machine resets. The test
// applications keep every function to general registers with
//   NSG_GENERAL_REGISTERS_BEGIN ... NSG_GENERAL_REGISTERS_END
// around their definitions.
// UEFI on AArch64 runs images with the FP/SIMD unit enabled, so there the
// pair expands to nothing.
#pragma once

#if defined(__x86_64__)
#define NSG_GENERAL_REGISTERS_BEGIN                                                                \
  _Pragma("clang attribute push(__attribute__((target(\"no-sse,no-mmx\"))), apply_to = function)")
#define NSG_GENERAL_REGISTERS_END _Pragma("clang attribute pop")
#else
#define NSG_GENERAL_REGISTERS_BEGIN
#define NSG_GENERAL_REGISTERS_END
#endif
