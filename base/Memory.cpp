// SPDX-License-Identifier: MIT
// Overlap-safe byte copy and zero fill. The forward copy and the fill move
// eight-byte words and finish with a byte tail; the word accesses go through
// an unaligned, may_alias record so any byte address and any object type is
// well defined. The image is compiled with -fno-builtin, so none of these
// loops can be turned into a call to memcpy or memset.
#include "base/Memory.h"

namespace {

// Words of eight, four and two bytes at any byte address, allowed to alias
// any object.
template <typename T>
struct __attribute__((packed, may_alias)) Unaligned {
  T Value;
};
using UnalignedWord = Unaligned<UINT64>;
static_assert(sizeof(UnalignedWord) == 8 && alignof(UnalignedWord) == 1, "unaligned word");

// The last Length % 8 bytes after the words: one step for each of the
// four, two and one byte pieces instead of a loop over bytes.
template <typename Piece>
VOID CopyPiece(UINT8 *Destination, const UINT8 *Source) {
  reinterpret_cast<Unaligned<Piece> *>(Destination)->Value =
      reinterpret_cast<const Unaligned<Piece> *>(Source)->Value;
}

VOID CopyTail(UINT8 *Destination, const UINT8 *Source, UINTN Length) {
  UINTN B = Length & ~static_cast<UINTN>(7);
  if ((Length & 4) != 0) {
    CopyPiece<UINT32>(Destination + B, Source + B);
    B += 4;
  }
  if ((Length & 2) != 0) {
    CopyPiece<UINT16>(Destination + B, Source + B);
    B += 2;
  }
  if ((Length & 1) != 0)
    Destination[B] = Source[B];
}

// Ascending word copy, then the byte tail. Correct whenever Destination does
// not lie inside the source region above its start: each word is read before
// any later store can reach it. Four words per step let the compiler keep
// several loads in flight (and pair them into wider moves).
void CopyForward(UINT8 *Destination, const UINT8 *Source, UINTN Length) {
  auto *D = reinterpret_cast<UnalignedWord *>(Destination);
  auto *S = reinterpret_cast<const UnalignedWord *>(Source);
  UINTN Words = Length / 8;
  UINTN I = 0;
  for (; I + 4 <= Words; I += 4) {
    UINT64 W0 = S[I].Value;
    UINT64 W1 = S[I + 1].Value;
    UINT64 W2 = S[I + 2].Value;
    UINT64 W3 = S[I + 3].Value;
    D[I].Value = W0;
    D[I + 1].Value = W1;
    D[I + 2].Value = W2;
    D[I + 3].Value = W3;
  }
  for (; I < Words; ++I)
    D[I].Value = S[I].Value;
  CopyTail(Destination, Source, Length);
}

// Descending byte copy for a Destination inside the source region above its
// start: every source byte is read before it is overwritten.
void CopyBackward(UINT8 *Destination, const UINT8 *Source, UINTN Length) {
  while (Length != 0) {
    --Length;
    Destination[Length] = Source[Length];
  }
}

} // namespace

VOID *CopyBytes(VOID *Destination, const VOID *Source, UINTN Length) {
  auto *D = static_cast<UINT8 *>(Destination);
  auto *S = static_cast<const UINT8 *>(Source);
  // Addresses are compared as integers; the last source byte wraps like the
  // address arithmetic of the hardware.
  UINTN DestAddr = reinterpret_cast<UINTN>(D);
  UINTN SrcAddr = reinterpret_cast<UINTN>(S);
  UINTN SrcLast = SrcAddr + Length - 1;
  if (SrcAddr >= DestAddr || SrcLast < DestAddr)
    CopyForward(D, S, Length);
  else
    CopyBackward(D, S, Length);
  return Destination;
}

VOID *ZeroBytes(VOID *Buffer, UINTN Length) {
  auto *B = static_cast<UINT8 *>(Buffer);
  auto *W = reinterpret_cast<UnalignedWord *>(B);
  UINTN Words = Length / 8;
  UINTN I = 0;
  for (; I + 4 <= Words; I += 4) {
    W[I].Value = 0;
    W[I + 1].Value = 0;
    W[I + 2].Value = 0;
    W[I + 3].Value = 0;
  }
  for (; I < Words; ++I)
    W[I].Value = 0;
  I = Words * 8;
  if ((Length & 4) != 0) {
    reinterpret_cast<Unaligned<UINT32> *>(B + I)->Value = 0;
    I += 4;
  }
  if ((Length & 2) != 0) {
    reinterpret_cast<Unaligned<UINT16> *>(B + I)->Value = 0;
    I += 2;
  }
  if ((Length & 1) != 0)
    B[I] = 0;
  return Buffer;
}
