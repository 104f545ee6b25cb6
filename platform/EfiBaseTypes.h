// SPDX-License-Identifier: MIT
// The UEFI integer and character types, and the target facts they rest on.
#pragma once

static_assert(sizeof(void *) == 8, "the image targets 64-bit UEFI only");
static_assert(sizeof(char16_t) == 2, "CHAR16 must be 16 bits");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "UEFI is little-endian");

typedef unsigned char UINT8;
typedef unsigned short UINT16;
typedef unsigned int UINT32;
typedef unsigned long long UINT64;
typedef signed char INT8;
typedef short INT16;
typedef int INT32;
typedef long long INT64;
typedef UINT64 UINTN;
typedef INT64 INTN;
typedef char CHAR8;
typedef char16_t CHAR16;
typedef UINT8 BOOLEAN;
typedef void VOID;

static_assert(sizeof(UINT16) == 2 && sizeof(UINT32) == 4 && sizeof(UINT64) == 8, "integer widths");
