// SPDX-License-Identifier: MIT
// Byte copy and zero fill for image code, which has no C runtime to call.
#pragma once

#include "platform/EfiTypes.h"

// Copies Length bytes from Source to Destination and returns Destination.
// Overlapping regions are handled: the copy runs forwards in eight-byte words
// with a byte tail, or backwards byte by byte when Destination lies inside the
// source region above its start. A Length of 0 touches no memory.
VOID *CopyBytes(VOID *Destination, const VOID *Source, UINTN Length);

// Writes Length zero bytes at Buffer and returns Buffer.
VOID *ZeroBytes(VOID *Buffer, UINTN Length);
