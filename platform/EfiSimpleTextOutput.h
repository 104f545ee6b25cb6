// SPDX-License-Identifier: MIT
// EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL: only OutputString is called.
#pragma once

#include "platform/EfiTypes.h"

// Types the firmware's console output interface, whose functions take the interface itself as
// This. Declared ahead because EFI_TEXT_STRING names the struct that in turn holds it.
struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

typedef EFI_STATUS(EFIAPI *EFI_TEXT_STRING)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This,
                                            const CHAR16 *String);

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  VOID *Reset;
  EFI_TEXT_STRING OutputString;
  VOID *TestString;
  VOID *QueryMode;
  VOID *SetMode;
  VOID *SetAttribute;
  VOID *ClearScreen;
  VOID *SetCursorPosition;
  VOID *EnableCursor;
  VOID *Mode;
};

static_assert(__builtin_offsetof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, OutputString) == 8,
              "OutputString");
// There is no table header here, so the size is just ten pointers of 8 bytes.
static_assert(sizeof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL) == 80, "text output protocol size");
