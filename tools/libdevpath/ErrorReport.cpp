// SPDX-License-Identifier: MIT
#include "tools/libdevpath/ErrorReport.h"

#include "tools/libdevpath/LibraryPool.h"

#include <cstdarg>
#include <cstdio>

namespace nsgdp {

nsgdp_status Fail(nsgdp_error *Error, nsgdp_status Status, std::size_t Offset, const char *Format,
                  ...) {
  // A fault that follows a failed allocation is put down to the allocation.
  if (AllocationFailed() && Status != NSGDP_ERR_NO_MEMORY)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  if (Error != nullptr) {
    Error->status = Status;
    Error->offset = Offset;
    std::va_list Args;
    va_start(Args, Format);
    std::vsnprintf(Error->reason, sizeof(Error->reason), Format, Args);
    va_end(Args);
  }
  return Status;
}

nsgdp_status Succeed(nsgdp_error *Error) {
  if (Error != nullptr) {
    Error->status = NSGDP_OK;
    Error->offset = 0;
    Error->reason[0] = '\0';
  }
  return NSGDP_OK;
}

} // namespace nsgdp
