// SPDX-License-Identifier: MIT
// Where gate-run finds the driver image of this machine when --image is not
// given: NetworkStackGate.efi on x86-64, NetworkStackGate-aa64.efi on AArch64.
#pragma once

#include <string>

namespace gaterun {

// The installed image, found from this program's own directory by the
// relative path the build computed (so an installed tree can be moved), or
// else the image beside this program, as in the build tree. When neither
// exists, the installed location, for the error message.
std::string DefaultImagePath();

} // namespace gaterun
