// SPDX-License-Identifier: MIT
// memcpy and memset for the EFI image only: without a C runtime, the compiler
// may still lower aggregate copies and zero fills to calls of these two. They
// are written as plain byte loops and the image is built with -fno-builtin, so
// neither can be turned back into a call to itself.
#include "platform/EfiTypes.h"

extern "C" {

void *memcpy(void *Destination, const void *Source, UINTN Length) {
  auto *D = static_cast<volatile UINT8 *>(Destination);
  auto *S = static_cast<const UINT8 *>(Source);
  for (UINTN I = 0; I < Length; ++I)
    D[I] = S[I];
  return Destination;
}

void *memset(void *Buffer, int Value, UINTN Length) {
  auto *B = static_cast<volatile UINT8 *>(Buffer);
  for (UINTN I = 0; I < Length; ++I)
    B[I] = static_cast<UINT8>(Value);
  return Buffer;
}
}
