// SPDX-License-Identifier: MIT
// Console output for the firmware test applications: CHAR16 text and numbers
// written with ConOut->OutputString, without any C library. Each line the
// applications print is one record the harness reads back from the serial log.
#pragma once

#include "platform/EfiSystemTable.h"

void PutText(const CHAR16 *Text);
// 0x followed by sixteen upper-case hexadecimal digits, so a status reads the
// same whatever its value.
void PutHex64(UINT64 Value);
// 0x followed by two upper-case hexadecimal digits.
void PutHex8(UINT8 Value);
void PutDecimal(UINT64 Value);
void PutLineEnd();
