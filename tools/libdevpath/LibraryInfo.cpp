// SPDX-License-Identifier: MIT
// Version and status texts.
#include "tools/libdevpath/StatusTable.h"

#include <nsg/devpath.h>

extern "C" {

// Returns the version constants this library was built with, and a fixed text for each status.
unsigned nsgdp_version_major(void) {
  return NSGDP_VERSION_MAJOR;
}

unsigned nsgdp_version_minor(void) {
  return NSGDP_VERSION_MINOR;
}

unsigned nsgdp_version_patch(void) {
  return NSGDP_VERSION_PATCH;
}

const char *nsgdp_version_string(void) {
  return NSGDP_VERSION_STRING;
}

const char *nsgdp_status_text(nsgdp_status status) {
  // A status without a text yields "unknown status", so callers never get null.
  const char *Text = nsgdp::StatusText(status);
  return Text != nullptr ? Text : "unknown status";
}

} // extern "C"
