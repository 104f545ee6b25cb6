// SPDX-License-Identifier: MIT
// Malformed images, made in the test from the bytes of the real images: each
// must be refused with a message that names the fault, never loaded and
// never read outside the file (the sanitizer build checks the last part).
#include "loader/ImageLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The function-local static reads the image on the first call and keeps it for the rest of the
// run. A read error is therefore thrown inside a test that asks for the file, and since a throwing
// initializer leaves the static unset, the next call tries again. The bytes are const and shared,
// so a test that wants to damage them must copy them first.
const Bytes &GateFile() {
  static const Bytes File = loader::ReadImageFile(NSG_GATE_IMAGE);
  return File;
}
const Bytes &ProbeFile() {
  static const Bytes File = loader::ReadImageFile(NSG_PROBE_IMAGE);
  return File;
}

// Reads little-endian. The top byte is widened to 32 bits before its shift, because a promoted int
// would overflow for values from 0x80 up. An offset past the end throws std::out_of_range instead
// of reading outside the vector.
std::uint32_t Get32(const Bytes &B, std::size_t At) {
  return B.at(At) | B.at(At + 1) << 8 | B.at(At + 2) << 16 | std::uint32_t{B.at(At + 3)} << 24;
}
void Put16(Bytes &B, std::size_t At, std::uint16_t V) {
  B.at(At) = V & 0xFF;
  B.at(At + 1) = V >> 8;
}
// Low half first, so 0x2FF8 is stored as F8 2F 00 00. Callers that pass a size_t, such as B.size()
// - 2, have it narrowed to 32 bits here.
void Put32(Bytes &B, std::size_t At, std::uint32_t V) {
  Put16(B, At, V & 0xFFFF);
  Put16(B, At + 2, V >> 16);
}

// Offsets of the headers inside a well-formed image.
struct Where {
  // Declaration order matters: Opt is computed from Coff, and Sections from both. The word at 0x3C
  // locates the 4-byte PE signature, the COFF header after it takes 20 bytes, and its field at +16
  // gives the optional header's size. With a PE offset of 0x80 and a size of 0xF0, Coff is 0x84,
  // Opt 0x98 and Sections 0x188.
  std::size_t Coff, Opt, Sections;
  explicit Where(const Bytes &B)
      : Coff(Get32(B, 0x3C) + 4), Opt(Coff + 20),
        Sections(Opt + (B.at(Coff + 16) | B.at(Coff + 17) << 8)) {}
  // In a 40-byte section header the cases use +8 for virtual size, +12 for virtual address, +16
  // for raw size and +20 for the file offset of the data.
  std::size_t Section(unsigned I) const { return Sections + 40 * I; }
  // The PE32+ directory array starts 112 bytes into the optional header. Each entry is an RVA
  // followed by a size at +4; index 1 is imports and 5 is base relocations.
  std::size_t Directory(unsigned I) const { return Opt + 112 + 8 * I; }
};

// File offset of the first base relocation block of the probe.
std::size_t FirstRelocBlock(const Bytes &B) {
  const Where W(B);
  const std::uint32_t Rva = Get32(B, W.Directory(5));
  // The section count is not consulted, so the image must have its relocation directory inside the
  // raw data of some section.
  for (unsigned I = 0;; ++I) {
    const std::uint32_t Va = Get32(B, W.Section(I) + 12);
    const std::uint32_t Raw = Get32(B, W.Section(I) + 16);
    // Testing against the raw size, not the virtual size, ensures the address has bytes in the
    // file. For example, Va 0x5000, Raw 0x200, data at 0x1200 and Rva 0x5010 give 0x1210.
    if (Rva >= Va && Rva < Va + Raw)
      return Get32(B, W.Section(I) + 20) + (Rva - Va);
  }
}

struct MalformedCase {
  // Becomes the suffix of the test's name, so it must be unique and free of spaces and
  // punctuation.
  const char *Name;
  bool Probe; // start from the probe (with relocations) instead of the gate
  std::function<void(Bytes &)> Break;
  const char *Message;
};

class MalformedImageTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedImageTest, IsRefusedWithAMessage) {
  const MalformedCase &C = GetParam();
  Bytes File = C.Probe ? ProbeFile() : GateFile();
  // Runs outside the try block, so an out_of_range from a bad offset in the case itself fails the
  // test and cannot pass for a refusal.
  C.Break(File);
  try {
    loader::LoadedImage Image(File);
    ADD_FAILURE() << "the image was loaded";
  } catch (const loader::ImageError &E) {
    EXPECT_THAT(E.what(), ::testing::HasSubstr(C.Message));
  }
}

// Each case must get past the loader's earlier checks to reach the message it expects, so the
// values depend on the layout of the built images. PeOffsetWraps, for instance, picks 0xFFFFFFFE
// because adding 4 in 32 bits gives 2, which would look in range.
const MalformedCase Cases[] = {
    {"Empty", false, [](Bytes &B) { B.clear(); }, "truncated image: DOS header"},
    {"NoDosSignature", false, [](Bytes &B) { B[0] = 'X'; }, "\"MZ\""},
    {"PeOffsetPastEnd", false, [](Bytes &B) { Put32(B, 0x3C, B.size() - 2); },
     "truncated image: PE signature"},
    {"PeOffsetWraps", false, [](Bytes &B) { Put32(B, 0x3C, 0xFFFFFFFE); },
     "truncated image: PE signature"},
    {"NoPeSignature", false, [](Bytes &B) { B[Get32(B, 0x3C) + 1] = 'X'; }, "PE\\0\\0"},
    {"MachineI386", false, [](Bytes &B) { Put16(B, Where(B).Coff, 0x014C); },
     "unsupported machine 0x14C"},
    {"MachineArm64", false, [](Bytes &B) { Put16(B, Where(B).Coff, 0xAA64); },
     "unsupported machine 0xAA64"},
    {"NotExecutable", false, [](Bytes &B) { Put16(B, Where(B).Coff + 18, 0x2020); },
     "not an executable image"},
    {"RelocationsStripped", false, [](Bytes &B) { Put16(B, Where(B).Coff + 18, 0x2023); },
     "relocations stripped"},
    {"Pe32", false, [](Bytes &B) { Put16(B, Where(B).Opt, 0x10B); }, "PE32 (32-bit)"},
    {"UnknownMagic", false, [](Bytes &B) { Put16(B, Where(B).Opt, 0x107); },
     "unknown optional header magic"},
    {"ConsoleSubsystem", false, [](Bytes &B) { Put16(B, Where(B).Opt + 68, 3); },
     "not an EFI subsystem"},
    {"OptionalHeaderTooSmall", false, [](Bytes &B) { Put16(B, Where(B).Coff + 16, 100); },
     "too small for PE32+"},
    {"OptionalHeaderPastEnd", false, [](Bytes &B) { Put16(B, Where(B).Coff + 16, 0xFFFF); },
     "truncated image: optional header"},
    {"TooManyDirectories", false, [](Bytes &B) { Put32(B, Where(B).Opt + 108, 0x1000); },
     "data directories do not fit"},
    {"NoSections", false, [](Bytes &B) { Put16(B, Where(B).Coff + 2, 0); }, "section count 0"},
    {"SectionTablePastHeaders", false, [](Bytes &B) { Put16(B, Where(B).Coff + 2, 10); },
     "does not cover the headers"},
    {"SectionTablePastEnd", false, [](Bytes &B) { Put16(B, Where(B).Coff + 2, 90); },
     "truncated image: section table"},
    {"SizeOfImageZero", false, [](Bytes &B) { Put32(B, Where(B).Opt + 56, 0); },
     "SizeOfImage 0x0 is out of range"},
    {"SizeOfImageHuge", false, [](Bytes &B) { Put32(B, Where(B).Opt + 56, 0xFFFFF000); },
     "out of range"},
    {"SizeOfImageTooSmall", false, [](Bytes &B) { Put32(B, Where(B).Opt + 56, 0x1800); },
     "beyond SizeOfImage"},
    {"SizeOfHeadersPastFile", false, [](Bytes &B) { Put32(B, Where(B).Opt + 60, 0x2000); },
     "truncated image: headers"},
    {"BadSectionAlignment", false, [](Bytes &B) { Put32(B, Where(B).Opt + 32, 0x1001); },
     "bad alignment"},
    {"SectionDataPastEnd", false,
     [](Bytes &B) { Put32(B, Where(B).Section(0) + 20, B.size() - 16); },
     "truncated image: section 1 (.text) raw data"},
    {"SectionDataSizeWraps", false,
     [](Bytes &B) { Put32(B, Where(B).Section(0) + 16, 0xFFFFFF00); }, "truncated image"},
    {"SectionPastSizeOfImage", false, [](Bytes &B) { Put32(B, Where(B).Section(1) + 8, 0x10000); },
     "beyond SizeOfImage"},
    {"SectionUnaligned", false, [](Bytes &B) { Put32(B, Where(B).Section(0) + 12, 0x1004); },
     "not aligned"},
    {"SectionOverHeaders", false, [](Bytes &B) { Put32(B, Where(B).Section(0) + 12, 0); },
     "overlaps the headers"},
    {"SectionsOverlap", false,
     [](Bytes &B) { Put32(B, Where(B).Section(1) + 12, Get32(B, Where(B).Section(0) + 12)); },
     "overlaps the headers or the previous section"},
    {"EntryOutsideSections", false, [](Bytes &B) { Put32(B, Where(B).Opt + 16, 0x2800); },
     "not inside any section"},
    {"EntryInData", false, [](Bytes &B) { Put32(B, Where(B).Opt + 16, 0x2000); },
     "non-executable section"},
    {"Imports", false, [](Bytes &B) { Put32(B, Where(B).Directory(1) + 4, 40); },
     "imports from other modules"},
    {"RelocationDirectoryPastImage", false,
     [](Bytes &B) {
       // The range ends at 0x2FF8 + 16 = 0x3008, so the case needs a gate image whose SizeOfImage
       // is below that.
       Put32(B, Where(B).Directory(5), 0x2FF8);
       Put32(B, Where(B).Directory(5) + 4, 16);
     },
     "extends beyond SizeOfImage"},
    {"RelocationTypeHighLow", true,
     [](Bytes &B) {
       // Skips the block's 8-byte header, page RVA and block size, to reach the first 16-bit
       // entry.
       const std::size_t E = FirstRelocBlock(B) + 8;
       // Replaces the type in the top 4 bits and keeps the 12-bit page offset: 0xA018 becomes
       // 0x3018.
       Put16(B, E, (3 << 12) | (B[E] | (B[E + 1] & 0x0F) << 8));
     },
     "unsupported base relocation type 3"},
    {"RelocationTypeHigh", true, [](Bytes &B) { Put16(B, FirstRelocBlock(B) + 10, 1 << 12); },
     "unsupported base relocation type 1"},
    {"RelocationBlockTooShort", true, [](Bytes &B) { Put32(B, FirstRelocBlock(B) + 4, 4); },
     "has bad size 4"},
    {"RelocationBlockPastDirectory", true,
     [](Bytes &B) { Put32(B, FirstRelocBlock(B) + 4, 0x1000); }, "has bad size 4096"},
    {"RelocationTargetPastImage", true,
     [](Bytes &B) { Put32(B, FirstRelocBlock(B), Get32(B, Where(B).Opt + 56)); },
     "lies beyond SizeOfImage"},
    {"RelocationDirectoryCutsBlock", true, [](Bytes &B) { Put32(B, Where(B).Directory(5) + 4, 4); },
     "cut off by the end of the relocation directory"},
};

INSTANTIATE_TEST_SUITE_P(Images, MalformedImageTest, ::testing::ValuesIn(Cases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Every proper prefix of both images is refused as truncated.
TEST(TruncatedImageTest, EveryPrefixIsRefused) {
  // Pointers avoid copying both images into the initializer list.
  for (const Bytes *Whole : {&GateFile(), &ProbeFile()}) {
    // Stops one byte short, since the full length must load.
    for (std::size_t Length = 0; Length < Whole->size(); ++Length) {
      // A vector of exactly this length lets the sanitizer catch a read past the prefix.
      const Bytes Prefix(Whole->begin(), Whole->begin() + Length);
      try {
        loader::LoadedImage Image(Prefix);
        ADD_FAILURE() << "a prefix of " << Length << " bytes was loaded";
        // One failure ends the test, or a single fault could be reported for thousands of lengths.
        return;
      } catch (const loader::ImageError &E) {
        // The message must begin with these words; finding them later in the text, or not at all,
        // counts as a failure.
        if (std::string(E.what()).find("truncated image") != 0) {
          ADD_FAILURE() << Length << " bytes: " << E.what();
          return;
        }
      }
    }
  }
}

// The unmodified images load, so each refusal above comes from its fault.
TEST(TruncatedImageTest, WholeImagesLoad) {
  // The braces matter: with parentheses the statement would declare a function named GateFile and
  // load nothing.
  EXPECT_NO_THROW(loader::LoadedImage{GateFile()});
  EXPECT_NO_THROW(loader::LoadedImage{ProbeFile()});
}

} // namespace
