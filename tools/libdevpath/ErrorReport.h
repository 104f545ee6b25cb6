// SPDX-License-Identifier: MIT
// Filling the caller's nsgdp_error.
#pragma once

#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"

#include <nsg/devpath.h>

#include <cstddef>

namespace nsgdp {

// Stores Status, Offset and the printf-formatted reason in *Error (when not
// NULL), os_error 0, and returns Status; NSGDP_ERR_NO_MEMORY instead when an
// allocation of this call failed (LibraryPool.h).
nsgdp_status Fail(nsgdp_error *Error, nsgdp_status Status, std::size_t Offset, const char *Format,
                  ...) __attribute__((format(printf, 4, 5)));

// NSGDP_ERR_VARIABLE_IO with the system call's errno value in os_error and
// in errno (set last: formatting may change it).
nsgdp_status FailSystemCall(nsgdp_error *Error, int OsError, const char *Reason);

// The binary-to-text walker's fault at byte Offset: its status and "<fault>
// at byte offset <Offset>".
nsgdp_status FailToText(nsgdp_error *Error, PathToTextFault Fault, std::size_t Offset);

// The text-to-binary walker's fault at character index Position: its status
// and "<fault> at character <Position + 1>".
nsgdp_status FailFromText(nsgdp_error *Error, PathFromTextFault Fault, std::size_t Position);

// NSGDP_ERR_TOO_LARGE, naming what did not fit.
nsgdp_status FailTooLarge(nsgdp_error *Error, const char *What);

// Clears *Error (when not NULL) to NSGDP_OK and returns NSGDP_OK.
nsgdp_status Succeed(nsgdp_error *Error);

// NSGDP_OK, with Status, Offset and the reason in *Error: a success that
// passed over what a flag allowed (the header's warning).
nsgdp_status SucceedWithWarning(nsgdp_error *Error, nsgdp_status Status, std::size_t Offset,
                                const char *Format, ...) __attribute__((format(printf, 4, 5)));

} // namespace nsgdp
