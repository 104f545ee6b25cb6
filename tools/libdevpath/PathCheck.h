// SPDX-License-Identifier: MIT
// The library status for a fault of the binary-to-text walker.
#pragma once

#include "devicepath/PathToText.h"

#include <nsg/devpath.h>

namespace nsgdp {

nsgdp_status StatusOf(PathToTextFault Fault);

} // namespace nsgdp
