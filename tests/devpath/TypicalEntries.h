// SPDX-License-Identifier: MIT
// Five boot entries a Linux machine typically holds, as device path text,
// shared by the boot-entry tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devpath_test {

struct TypicalEntry {
  const char *Name;        // test name
  const char *Description; // the load option's description
  const char *Path;        // device path text
  std::vector<std::uint8_t> OptionalData;
};

// What Windows Boot Manager puts in its optional data: "WINDOWS", a small
// header, and the BCD object in UCS-2.
inline std::vector<std::uint8_t> WindowsOptionalData() {
  std::vector<std::uint8_t> Data = {'W', 'I', 'N',  'D', 'O', 'W', 'S',  0, 1, 0,
                                    0,   0,   0x88, 0,   0,   0,   0x78, 0, 0, 0};
  for (char C : std::string("BCDOBJECT={9dea862c-5cdd-4e70-acc1-f32b344d4795}")) {
    Data.push_back(static_cast<std::uint8_t>(C));
    Data.push_back(0);
  }
  Data.insert(Data.end(), {0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0});
  return Data;
}

inline const std::vector<TypicalEntry> &TypicalEntries() {
  static const std::vector<TypicalEntry> Entries = {
      {"ShimOnNvme",
       "debian",
       "PciRoot(0x0)/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-B5-71-B2-5C-D1)/"
       "HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x100000)/\\EFI\\debian\\shimx64.efi",
       {}},
      {"PxeIpv4",
       "UEFI PXEv4 (MAC:525400123456)",
       "PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1)/"
       "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
       {}},
      {"HttpBoot",
       "UEFI HTTPv4 (MAC:525400123456)",
       "PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1)/"
       "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)/Uri(http://192.168.1.1/boot/grubx64.efi)",
       {}},
      {"UsbStick",
       "USB stick",
       "PciRoot(0x0)/Pci(0x14,0x0)/USB(0x3,0x0)/HD(1,MBR,0x12345678,0x800,0x1000000)",
       {}},
      {"WindowsBootManager", "Windows Boot Manager",
       "HD(1,GPT,C12A7328-F81F-11D2-BA4B-00A0C93EC93B,0x800,0x32000)/"
       "\\EFI\\Microsoft\\Boot\\bootmgfw.efi",
       WindowsOptionalData()},
  };
  return Entries;
}

} // namespace devpath_test
