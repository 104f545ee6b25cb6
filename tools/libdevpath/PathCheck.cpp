// SPDX-License-Identifier: MIT
#include "tools/libdevpath/PathCheck.h"

namespace nsgdp {

namespace {

struct ToTextFaultStatus {
  PathToTextFault Fault;
  nsgdp_status Status;
};

constexpr ToTextFaultStatus ToTextStatuses[] = {
    {PathToTextOk, NSGDP_OK},
    {PathToTextMissingEnd, NSGDP_ERR_MISSING_END},
    {PathToTextShortHeader, NSGDP_ERR_SHORT_HEADER},
    {PathToTextLengthTooSmall, NSGDP_ERR_LENGTH_TOO_SMALL},
    {PathToTextLengthPastEnd, NSGDP_ERR_LENGTH_PAST_END},
    {PathToTextTrailingBytes, NSGDP_ERR_TRAILING_BYTES},
    {PathToTextOutOfResources, NSGDP_ERR_NO_MEMORY},
};

} // namespace

nsgdp_status StatusOf(PathToTextFault Fault) {
  for (const ToTextFaultStatus &S : ToTextStatuses)
    if (S.Fault == Fault)
      return S.Status;
  return NSGDP_ERR_SHORT_HEADER; // no other fault exists; a structural one is the safe reading
}

} // namespace nsgdp
