// SPDX-License-Identifier: MIT
// The library's one table of statuses: each status with its sentence and the
// faults of the image libraries' walkers that give it.
#pragma once

#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"

#include <nsg/devpath.h>

namespace nsgdp {

// The sentence of nsgdp_status_text; NULL for a value that is no status.
const char *StatusText(nsgdp_status Status);

// The status of a fault of the binary-to-text and the text-to-binary walker.
nsgdp_status StatusOf(PathToTextFault Fault);
nsgdp_status StatusOf(PathFromTextFault Fault);

} // namespace nsgdp
