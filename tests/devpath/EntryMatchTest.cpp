// SPDX-License-Identifier: MIT
// Which device paths name the same loader (boot create --ensure, boot find).
#include "tools/devpath/boot/EntryMatch.h"
#include "tools/devpath/PathConversion.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> Bytes(const std::string &Text) {
  devpath::FromTextResult R = devpath::TextToBytes(Text, devpath::Scope::Path);
  EXPECT_TRUE(R.Bytes) << Text << ": " << R.Error;
  return R.Bytes.value_or(std::vector<std::uint8_t>{});
}

TEST(EntryMatch, SameLoaderAsFirmwareMatches) {
  const std::string Gpt = "HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x100000)";
  const std::string Mbr = "HD(1,MBR,0x12AB34CD,0x800,0x100000)";
  struct Case {
    std::string A, B;
    bool Same;
  } Cases[] = {
      {Gpt + "/\\EFI\\debian\\shimx64.efi", Gpt + "/\\EFI\\debian\\shimx64.efi", true},
      {Gpt + "/\\EFI\\debian\\shimx64.efi", Gpt + "/\\efi\\DEBIAN\\ShimX64.EFI", true},
      {Gpt + "/\\EFI\\debian\\shimx64.efi", Gpt + "/\\EFI\\debian\\grubx64.efi", false},
      // The file split over two nodes is the same file.
      {Gpt + "/\\EFI\\debian/\\shimx64.efi", Gpt + "/\\EFI\\debian\\shimx64.efi", true},
      // Start and size differ: the partition grew; its GUID is the same.
      {Gpt + "/\\x.efi", "HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x200000)/\\x.efi",
       true},
      {Gpt + "/\\x.efi", "HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3302,0x800,0x100000)/\\x.efi",
       false},
      // A short form and the whole path of the same partition.
      {Gpt + "/\\x.efi",
       "PciRoot(0x0)/Pci(0x1D,0x0)/NVMe(0x1,00-00-00-00-00-00-00-00)/" + Gpt + "/\\x.efi", true},
      {Mbr + "/\\x.efi", Mbr + "/\\X.EFI", true},
      // One MBR signature for the disk: another partition is another loader.
      {Mbr + "/\\x.efi", "HD(2,MBR,0x12AB34CD,0x800,0x100000)/\\x.efi", false},
      {Mbr + "/\\x.efi", "HD(1,MBR,0x12AB34CE,0x800,0x100000)/\\x.efi", false},
      {Gpt, Gpt + "/\\x.efi", false},
      {Gpt + "/\\x.efi", Gpt, false},
      // Other kinds: the whole path, byte for byte.
      {"PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)",
       "PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)", true},
      {"PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)",
       "PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)", false},
      {"VenMedia(11111111-2222-3333-4444-555555555555)/\\a.efi",
       "VenMedia(11111111-2222-3333-4444-555555555555)/\\A.EFI", false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.A + " vs " + C.B);
    EXPECT_EQ(devpath::SameLoader(Bytes(C.A), Bytes(C.B)), C.Same);
    EXPECT_EQ(devpath::SameLoader(Bytes(C.B), Bytes(C.A)), C.Same);
  }
}

} // namespace
