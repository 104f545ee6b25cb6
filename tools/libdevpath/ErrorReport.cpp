// SPDX-License-Identifier: MIT
#include "tools/libdevpath/ErrorReport.h"

#include "tools/common/Utf8Codec.h"
#include "tools/libdevpath/LibraryPool.h"
#include "tools/libdevpath/StatusTable.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace nsgdp {

namespace {

// The reason is UTF-8 whatever it quotes (a file name of any bytes) and
// wherever it was cut: each byte that is not part of a whole UTF-8 sequence
// becomes "?".
void KeepUtf8(char *Reason) {
  // Large enough for any reason: UTF-8 never decodes to more UTF-16 units than it has bytes. The
  // units are discarded; the decoding serves to find faults.
  char16_t Units[sizeof(nsgdp_error::reason)];
  std::size_t Count = 0;
  tool::Utf8Fault Fault{};
  // Each failed pass turns one byte into ASCII and decodes again from the start, so the loop ends.
  while (!tool::DecodeUtf8(Reason, tool::AboveFFFF::Pairs, Units, &Count, &Fault))
    Reason[Fault.Byte] = '?';
}

void Store(nsgdp_error *Error, nsgdp_status Status, std::size_t Offset, const char *Format,
           std::va_list Args) {
  if (Error == nullptr)
    return;
  Error->status = Status;
  Error->os_error = 0;
  Error->offset = Offset;
  // Cuts a long reason to the buffer and terminates it. No argument may point into Error->reason,
  // which is being written here; Encode copies the old reason out first.
  std::vsnprintf(Error->reason, sizeof(Error->reason), Format, Args);
  KeepUtf8(Error->reason);
}

} // namespace

// The inner call passes NSGDP_ERR_NO_MEMORY, which skips the allocation test, so it recurses at
// most once. The status is returned even when Error is null.
nsgdp_status Fail(nsgdp_error *Error, nsgdp_status Status, std::size_t Offset, const char *Format,
                  ...) {
  // A fault that follows a failed allocation is put down to the allocation.
  if (AllocationFailed() && Status != NSGDP_ERR_NO_MEMORY)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  std::va_list Args;
  va_start(Args, Format);
  Store(Error, Status, Offset, Format, Args);
  va_end(Args);
  return Status;
}

nsgdp_status FailSystemCall(nsgdp_error *Error, int OsError, const char *Reason) {
  // Passed through "%s" so that a percent sign in Reason stays text.
  const nsgdp_status Status = Fail(Error, NSGDP_ERR_VARIABLE_IO, 0, "%s", Reason);
  // Must follow Fail, whose Store sets os_error to 0.
  if (Error != nullptr)
    Error->os_error = OsError;
  errno = OsError;
  return Status;
}

nsgdp_status FailToText(nsgdp_error *Error, PathToTextFault Fault, std::size_t Offset) {
  return Fail(Error, StatusOf(Fault), Offset, "%s at byte offset %zu", PathToTextFaultText(Fault),
              Offset);
}

nsgdp_status FailFromText(nsgdp_error *Error, PathFromTextFault Fault, std::size_t Position) {
  // The offset field keeps the index from 0 while the text counts from 1: Position 0 reads "at
  // character 1".
  return Fail(Error, StatusOf(Fault), Position, "%s at character %zu", PathFromTextFaultText(Fault),
              Position + 1);
}

nsgdp_status FailTooLarge(nsgdp_error *Error, const char *What) {
  return Fail(Error, NSGDP_ERR_TOO_LARGE, 0, "%s: too large for a size", What);
}

nsgdp_status Succeed(nsgdp_error *Error) {
  if (Error != nullptr) {
    Error->status = NSGDP_OK;
    Error->os_error = 0;
    Error->offset = 0;
    Error->reason[0] = '\0';
  }
  return NSGDP_OK;
}

// Calls Store directly, so an earlier failed allocation does not replace the warning as it would
// in Fail. Callers see the warning in Error->status, not in the return value.
nsgdp_status SucceedWithWarning(nsgdp_error *Error, nsgdp_status Status, std::size_t Offset,
                                const char *Format, ...) {
  std::va_list Args;
  va_start(Args, Format);
  Store(Error, Status, Offset, Format, Args);
  va_end(Args);
  return NSGDP_OK;
}

} // namespace nsgdp
