// SPDX-License-Identifier: MIT
// devpath's load option encoder and the C library's (libnsgdevpath) give the
// same bytes for the five typical entries, so either can stand in for the
// other.
#include "nsg/devpath.h"
#include "tests/devpath/BootFixture.h"
#include "tests/devpath/TypicalEntries.h"

namespace {

using namespace devpath_test;

class LibraryEncoder : public BootDirectory {};

TEST_F(LibraryEncoder, SameBytesAsDevpath) {
  for (const auto &Entry : TypicalEntries()) {
    SCOPED_TRACE(Entry.Name);
    // Two paths, the entry's and a short one, to cover a list of several.
    const char *Texts[] = {Entry.Path, "PciRoot(0x0)/Pci(0x1F,0x2)"};
    std::vector<nsgdp_path> Paths;
    for (const char *Text : Texts) {
      void *Bytes = nullptr;
      std::size_t Size = 0;
      nsgdp_error Error{};
      ASSERT_EQ(nsgdp_path_from_text(Text, 0, &Bytes, &Size, &Error), NSGDP_OK) << Text;
      Paths.push_back({static_cast<const std::uint8_t *>(Bytes), Size, nullptr});
    }
    void *Data = nullptr;
    std::size_t Size = 0;
    nsgdp_error Error{};
    const nsgdp_status Status = nsgdp_load_option_encode(
        0x109, Entry.Description, Paths.data(), Paths.size(), Entry.OptionalData.data(),
        Entry.OptionalData.size(), &Data, &Size, &Error);
    const Bytes Library = Status == NSGDP_OK ? Bytes(static_cast<std::uint8_t *>(Data),
                                                     static_cast<std::uint8_t *>(Data) + Size)
                                             : Bytes{};
    for (const nsgdp_path &P : Paths)
      nsgdp_free(const_cast<std::uint8_t *>(P.bytes));
    nsgdp_free(Data);
    ASSERT_EQ(Status, NSGDP_OK);

    std::string Why;
    auto Description = tool::Utf8ToUcs2(Entry.Description, &Why);
    ASSERT_TRUE(Description) << Why;
    EXPECT_EQ(Library, Option(0x109, *Description, {Texts[0], Texts[1]}, Entry.OptionalData));
  }
}

} // namespace
