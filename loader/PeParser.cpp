// SPDX-License-Identifier: MIT
// Header checks of the image loader. Every field is read through a bounds
// checked little-endian accessor, and every offset and size is checked
// against the file and SizeOfImage in 64-bit arithmetic, so neither a short
// file nor a corrupt field can make the loader read outside the file.
#include "base/ByteOrder.h"
#include "loader/HexNumber.h"
#include "loader/ImageLoader.h"
#include "loader/PeFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace loader {
namespace {

// Images larger than this are refused rather than mapped.
constexpr std::uint64_t MaxImageSize = 256u << 20;
constexpr std::uint32_t MaxSections = 96;

// Being noreturn, it lets the checks below carry on after a refusal without an else or a return.
[[noreturn]] void Fail(const std::string &Message) {
  throw ImageError(Message);
}

// A view that does not own the bytes, so the file must outlive it. The accessors call Require
// before they touch memory.
class FileBytes {
public:
  explicit FileBytes(std::span<const std::uint8_t> Bytes) : Bytes(Bytes) {}

  std::uint64_t Size() const { return Bytes.size(); }

  void Require(std::uint64_t Offset, std::uint64_t Length, const char *What) const {
    // Offset is tested first so that the subtraction cannot wrap, whereas Offset + Length could.
    // In a 100-byte file, 8 bytes at offset 96 are refused because 8 > 4.
    if (Offset > Bytes.size() || Length > Bytes.size() - Offset)
      Fail(std::string("truncated image: ") + What + " at file offset " + HexNumber(Offset) +
           " needs " + std::to_string(Length) + " bytes, the file has " +
           std::to_string(Bytes.size()));
  }

  std::uint16_t U16(std::uint64_t Offset, const char *What) const {
    Require(Offset, 2, What);
    return ReadUnaligned16(Bytes.data() + Offset);
  }
  std::uint32_t U32(std::uint64_t Offset, const char *What) const {
    Require(Offset, 4, What);
    return ReadUnaligned32(Bytes.data() + Offset);
  }
  std::uint64_t U64(std::uint64_t Offset, const char *What) const {
    Require(Offset, 8, What);
    return ReadUnaligned64(Bytes.data() + Offset);
  }

  // The field has no terminator when all 8 bytes are used, so the loop ends at the first zero or
  // after 8 characters.
  std::string Name(std::uint64_t Offset) const {
    Require(Offset, 8, "section name");
    std::string N;
    for (unsigned I = 0; I < 8 && Bytes[Offset + I] != 0; ++I)
      N.push_back(static_cast<char>(Bytes[Offset + I]));
    return N;
  }

private:
  std::span<const std::uint8_t> Bytes;
};

// V & (V - 1) clears the lowest set bit: 0x1000 gives 0, 0x1800 gives 0x1000. Zero needs its own
// test, as it would otherwise pass and later be a divisor in ParseSections.
bool IsPowerOfTwo(std::uint32_t V) {
  return V != 0 && (V & (V - 1)) == 0;
}

const char *SubsystemName(std::uint16_t Subsystem) {
  switch (Subsystem) {
  case 1:
    return "native";
  case 2:
    return "Windows GUI";
  case 3:
    return "Windows console";
  default:
    return "non-EFI";
  }
}

// Needs SizeOfHeaders, SectionAlignment and SizeOfImage already set and checked in L. Sections are
// appended in ascending address order without overlap, which CheckEntryPoint and the copying in
// LoadedImage build on.
void ParseSections(const FileBytes &F, std::uint64_t TableOffset, std::uint32_t Count,
                   ImageLayout &L) {
  // Starting at the end of the headers lets one comparison cover both the headers and the previous
  // section.
  std::uint64_t PreviousEnd = L.SizeOfHeaders;
  for (std::uint32_t I = 0; I < Count; ++I) {
    const std::uint64_t H = TableOffset + std::uint64_t{I} * pe::SectionHeaderSize;
    ImageSection S;
    S.Name = F.Name(H);
    const std::uint32_t VirtualSize = F.U32(H + pe::SecVirtualSize, "section header");
    S.VirtualAddress = F.U32(H + pe::SecVirtualAddress, "section header");
    S.RawSize = F.U32(H + pe::SecSizeOfRawData, "section header");
    S.FileOffset = F.U32(H + pe::SecPointerToRawData, "section header");
    S.Characteristics = F.U32(H + pe::SecCharacteristics, "section header");
    // A zero virtual size falls back to the raw size. Otherwise the two may differ either way:
    // LoadedImage copies the smaller amount, and the rest of a larger virtual size stays zero from
    // the fresh mapping.
    S.VirtualSize = VirtualSize != 0 ? VirtualSize : S.RawSize;
    const std::string Which = "section " + std::to_string(I + 1) + " (" + S.Name + ")";

    if (S.VirtualAddress % L.SectionAlignment != 0)
      Fail(Which + " at RVA " + HexNumber(S.VirtualAddress) +
           " is not aligned to SectionAlignment " + HexNumber(L.SectionAlignment));
    if (S.VirtualAddress < PreviousEnd)
      Fail(Which + " at RVA " + HexNumber(S.VirtualAddress) +
           " overlaps the headers or the previous section");
    // Widened before adding: 0xFFFFF000 + 0x2000 would wrap to 0x1000 in 32 bits and pass the
    // check.
    const std::uint64_t End = std::uint64_t{S.VirtualAddress} + S.VirtualSize;
    if (End > L.SizeOfImage)
      Fail(Which + " ends at RVA " + HexNumber(End) + ", beyond SizeOfImage " +
           HexNumber(L.SizeOfImage));
    // Without raw data the file offset is never used, so it may hold any value.
    if (S.RawSize != 0) {
      if (std::uint64_t{S.FileOffset} + S.RawSize > F.Size())
        Fail("truncated image: " + Which + " raw data at file offset " + HexNumber(S.FileOffset) +
             " needs " + std::to_string(S.RawSize) + " bytes, the file has " +
             std::to_string(F.Size()));
    }
    PreviousEnd = End;
    L.Sections.push_back(std::move(S));
  }
}

// Sections do not overlap, so the first one that contains the entry point decides the outcome.
// Must run after ParseSections has filled L.Sections.
void CheckEntryPoint(const ImageLayout &L) {
  for (const ImageSection &S : L.Sections) {
    const bool Inside =
        L.EntryPoint >= S.VirtualAddress && L.EntryPoint - S.VirtualAddress < S.VirtualSize;
    if (!Inside)
      continue;
    if ((S.Characteristics & pe::SectionExecute) == 0)
      Fail("entry point RVA " + HexNumber(L.EntryPoint) + " lies in non-executable section " +
           S.Name);
    // Bytes past the raw data are zero fill, not code from the file. With a section at 0x1000,
    // VirtualSize 0x2000 and RawSize 0x800, entry 0x1900 is inside the section but refused, since
    // 0x900 >= 0x800.
    if (L.EntryPoint - S.VirtualAddress >= S.RawSize)
      Fail("entry point RVA " + HexNumber(L.EntryPoint) + " lies past the file data of section " +
           S.Name);
    return;
  }
  Fail("entry point RVA " + HexNumber(L.EntryPoint) + " is not inside any section");
}

} // namespace

// Fields are checked before later steps depend on them, so the order matters. LoadedImage copies
// and relocates by the returned layout without repeating these bounds checks.
ImageLayout ParseImage(std::span<const std::uint8_t> File) {
  const FileBytes F(File);
  ImageLayout L;

  F.Require(0, pe::DosHeaderSize, "DOS header");
  if (F.U16(0, "DOS header") != pe::DosMagic)
    Fail("not an EFI image: no \"MZ\" DOS signature");
  // Kept in 64 bits so that offsets built on this 32-bit field cannot wrap.
  const std::uint64_t Pe = F.U32(pe::DosNewHeaderOffset, "DOS header");
  if (F.U32(Pe, "PE signature") != pe::PeSignature)
    Fail("not a PE image: no \"PE\\0\\0\" signature at file offset " + HexNumber(Pe));

  const std::uint64_t Coff = Pe + 4;
  F.Require(Coff, pe::CoffHeaderSize, "COFF file header");
  L.Machine = F.U16(Coff + pe::CoffMachine, "COFF file header");
  if (L.Machine != pe::HostMachine)
    Fail("unsupported machine " + HexNumber(L.Machine) + ": only " + pe::HostMachineName + " (" +
         HexNumber(pe::HostMachine) + ") images are loaded on this host");
  const std::uint32_t SectionCount = F.U16(Coff + pe::CoffNumberOfSections, "COFF file header");
  const std::uint32_t OptSize = F.U16(Coff + pe::CoffSizeOfOptionalHeader, "COFF file header");
  const std::uint16_t FileFlags = F.U16(Coff + pe::CoffCharacteristics, "COFF file header");
  if ((FileFlags & pe::FileExecutableImage) == 0)
    Fail("not an executable image (COFF characteristics " + HexNumber(FileFlags) + ")");
  // The mapping address is chosen by the system, so an image that can only run at its preferred
  // base is of no use here.
  if ((FileFlags & pe::FileRelocsStripped) != 0)
    Fail("the image has its relocations stripped and cannot be loaded at another address");

  const std::uint64_t Opt = Coff + pe::CoffHeaderSize;
  // This minimum covers all the fixed fields read below and keeps OptSize - OptDataDirectories
  // from wrapping in the directory count check.
  if (OptSize < pe::OptDataDirectories)
    Fail("optional header of " + std::to_string(OptSize) + " bytes is too small for PE32+");
  F.Require(Opt, OptSize, "optional header");
  const std::uint16_t Magic = F.U16(Opt + pe::OptMagic, "optional header");
  if (Magic == pe::Pe32Magic)
    Fail("PE32 (32-bit) image: only PE32+ images are loaded");
  if (Magic != pe::Pe32PlusMagic)
    Fail("unknown optional header magic " + HexNumber(Magic) +
         ": only PE32+ (0x20B) images are loaded");

  L.Subsystem = F.U16(Opt + pe::OptSubsystem, "optional header");
  if (L.Subsystem < pe::SubsystemEfiApplication || L.Subsystem > pe::SubsystemEfiRuntimeDriver)
    Fail("subsystem " + std::to_string(L.Subsystem) + " (" + SubsystemName(L.Subsystem) +
         ") is not an EFI subsystem (10, 11 or 12)");

  L.EntryPoint = F.U32(Opt + pe::OptAddressOfEntryPoint, "optional header");
  L.PreferredBase = F.U64(Opt + pe::OptImageBase, "optional header");
  L.SectionAlignment = F.U32(Opt + pe::OptSectionAlignment, "optional header");
  const std::uint32_t FileAlignment = F.U32(Opt + pe::OptFileAlignment, "optional header");
  L.SizeOfImage = F.U32(Opt + pe::OptSizeOfImage, "optional header");
  L.SizeOfHeaders = F.U32(Opt + pe::OptSizeOfHeaders, "optional header");
  const std::uint32_t DirCount = F.U32(Opt + pe::OptNumberOfRvaAndSizes, "optional header");

  if (!IsPowerOfTwo(L.SectionAlignment) || !IsPowerOfTwo(FileAlignment) ||
      FileAlignment > L.SectionAlignment)
    Fail("bad alignment: SectionAlignment " + HexNumber(L.SectionAlignment) + ", FileAlignment " +
         HexNumber(FileAlignment));
  if (L.SizeOfImage == 0 || L.SizeOfImage > MaxImageSize)
    Fail("SizeOfImage " + HexNumber(L.SizeOfImage) + " is out of range");
  // An optional header of 240 bytes leaves 128 for directories, which is room for 16; a count of
  // 17 needs 136 and is refused.
  if (std::uint64_t{DirCount} * pe::DataDirectorySize > OptSize - pe::OptDataDirectories)
    Fail(std::to_string(DirCount) + " data directories do not fit the optional header");

  if (SectionCount == 0 || SectionCount > MaxSections)
    Fail("section count " + std::to_string(SectionCount) + " is out of range");
  // The section table follows the optional header at its declared size, which may be larger than
  // the fields read here.
  const std::uint64_t TableOffset = Opt + OptSize;
  const std::uint64_t HeadersEnd = TableOffset + SectionCount * pe::SectionHeaderSize;
  F.Require(TableOffset, HeadersEnd - TableOffset, "section table");
  if (L.SizeOfHeaders < HeadersEnd || L.SizeOfHeaders > L.SizeOfImage)
    Fail("SizeOfHeaders " + HexNumber(L.SizeOfHeaders) + " does not cover the headers (" +
         HexNumber(HeadersEnd) + ") within SizeOfImage " + HexNumber(L.SizeOfImage));
  // LoadedImage copies SizeOfHeaders bytes from the file, so they must exist there as well as fit
  // in the image.
  F.Require(0, L.SizeOfHeaders, "headers (SizeOfHeaders)");

  ParseSections(F, TableOffset, SectionCount, L);
  CheckEntryPoint(L);

  // An index at or beyond DirCount yields zeros, so an absent directory is treated like an empty
  // one. The count check above keeps the reads for present entries inside the optional header.
  auto Directory = [&](std::uint32_t Index, std::uint32_t &Rva, std::uint32_t &Size) {
    Rva = Size = 0;
    if (Index >= DirCount)
      return;
    const std::uint64_t D = Opt + pe::OptDataDirectories + Index * pe::DataDirectorySize;
    Rva = F.U32(D, "data directory");
    Size = F.U32(D + 4, "data directory");
  };
  std::uint32_t ImportRva, ImportSize;
  Directory(pe::DirectoryImport, ImportRva, ImportSize);
  if (ImportSize != 0)
    Fail("the image imports from other modules; EFI images are self-contained");
  Directory(pe::DirectoryBaseRelocation, L.RelocationRva, L.RelocationSize);
  // Relocate reads blocks straight from the mapping up to the directory's end and relies on this
  // bound. A zero size skips both checks, since LoadedImage then does not call Relocate.
  if (L.RelocationSize != 0 && std::uint64_t{L.RelocationRva} + L.RelocationSize > L.SizeOfImage)
    Fail("base relocation directory at RVA " + HexNumber(L.RelocationRva) + " (" +
         std::to_string(L.RelocationSize) + " bytes) extends beyond SizeOfImage " +
         HexNumber(L.SizeOfImage));
  if (L.RelocationSize != 0 && L.RelocationRva < L.SizeOfHeaders)
    Fail("base relocation directory at RVA " + HexNumber(L.RelocationRva) +
         " overlaps the headers");
  return L;
}

// An empty file is returned as an empty vector, which ParseImage then refuses at the DOS header.
std::vector<std::uint8_t> ReadImageFile(const std::string &Path) {
  std::error_code Ec;
  // The overload with an error code does not throw filesystem_error, so a missing path is reported
  // as an ImageError like the other failures.
  if (!std::filesystem::is_regular_file(Path, Ec))
    throw ImageError("cannot open image " + Path + ": not a regular file");
  std::ifstream In(Path, std::ios::binary);
  if (!In)
    throw ImageError("cannot open image " + Path);
  // The stream buffer iterators take raw characters without skipping whitespace. The extra
  // parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(In)),
                                  std::istreambuf_iterator<char>());
  if (In.bad())
    throw ImageError("cannot read image " + Path);
  return Bytes;
}

} // namespace loader
