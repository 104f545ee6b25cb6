// SPDX-License-Identifier: MIT
// Filling the caller's nsgdp_error.
#pragma once

#include <nsg/devpath.h>

#include <cstddef>

namespace nsgdp {

// Stores Status, Offset and the printf-formatted reason in *Error (when not
// NULL) and returns Status; NSGDP_ERR_NO_MEMORY instead when an allocation
// of this call failed (LibraryPool.h).
nsgdp_status Fail(nsgdp_error *Error, nsgdp_status Status, std::size_t Offset, const char *Format,
                  ...) __attribute__((format(printf, 4, 5)));

// Clears *Error (when not NULL) to NSGDP_OK and returns NSGDP_OK.
nsgdp_status Succeed(nsgdp_error *Error);

} // namespace nsgdp
