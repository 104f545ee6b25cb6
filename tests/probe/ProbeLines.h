// SPDX-License-Identifier: MIT
// The device path probe: parses a built-in list of texts, renders every
// result with both flag settings and emits one line per step. The same code
// runs host-compiled and inside DevicePathProbe.efi, so the two outputs can
// be compared line by line.
#pragma once

#include "platform/EfiTypes.h"

extern const CHAR16 *const ProbeTexts[];
extern const UINTN ProbeTextCount;

// Receives each line, without a line end. Line is only valid during the call.
typedef VOID (*ProbeLineSink)(const CHAR16 *Line, VOID *Context);

// Emits, for every text: "text: <text>", then either "error: <fault> at <n>"
// or "bytes: <HEX>", one "strict: <reason> at <n>" for each of the strict
// reading's first findings, "plain: <text>" (both flags clear) and
// "short: <text>" (DisplayOnly and AllowShortcuts set). Returns the number
// of lines.
UINTN RunDevicePathProbe(ProbeLineSink Sink, VOID *Context);
