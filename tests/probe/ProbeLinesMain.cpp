// SPDX-License-Identifier: MIT
// Prints the probe's lines as the host build produces them (UTF-8, one per
// line), for comparison with what DevicePathProbe.efi prints on firmware.
#include "sim/FirmwareSimulator.h"
#include "tests/probe/ProbeLines.h"

#include <cstdio>

namespace {

VOID PrintLine(const CHAR16 *Line, VOID *) {
  for (; *Line != 0; ++Line)
    std::putchar(*Line < 0x80 ? static_cast<char>(*Line) : '?');
  std::putchar('\n');
}

} // namespace

int main() {
  sim::Firmware Firmware;
  RunDevicePathProbe(PrintLine, nullptr);
  return 0;
}
